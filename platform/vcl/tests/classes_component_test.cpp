/*
 * Tests how components own, name, notify and leave one another. Probe records the notifications it
 * receives in heard and, on destruction, its name in g_freed, so a test can check the order of
 * events across a whole tree. g_freed outlives the single test, so a test that reads it has to
 * clear it first. Probes created with new and an owner are left for that owner to free.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vcl/Classes.h"

namespace {

std::vector<String> g_freed;

class Probe : public TComponent {
 public:
  explicit Probe(TComponent *owner, const String &name = "") : TComponent(owner) {
    if (!name.empty()) SetName(name);
  }
  // This destructor runs before the TComponent one, so Name() can still be read.
  ~Probe() override { g_freed.push_back(Name()); }
  std::vector<std::pair<TComponent *, TOperation>> heard;

 protected:
  // Records first and then calls the base, whose normal handling would otherwise be cut off.
  void Notification(TComponent *component, TOperation operation) override {
    heard.emplace_back(component, operation);
    TComponent::Notification(component, operation);
  }
};

// Form1 records itself, then frees Label1, the last one added, and then Button1, which in turn
// frees Inner.
TEST(TComponent, OwnerFreesOwnedComponentsLastFirst) {
  g_freed.clear();
  auto *form = new Probe(nullptr, "Form1");
  auto *a = new Probe(form, "Button1");
  new Probe(form, "Label1");
  new Probe(a, "Inner");
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(form->Components(0), a);
  EXPECT_EQ(a->Owner(), form);
  EXPECT_EQ(a->ComponentIndex(), 0);
  delete form;
  // Each destructor records before its base frees what it owns.
  EXPECT_EQ(g_freed, (std::vector<String>{"Form1", "Label1", "Button1", "Inner"}));
}

TEST(TComponent, FreeingAComponentTakesItOutOfItsOwner) {
  Probe form(nullptr, "Form1");
  auto *a = new Probe(&form, "A");
  auto *b = new Probe(&form, "B");
  // The form must drop a from its list, or its own destructor would free a second time.
  delete a;
  EXPECT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(form.Components(0), b);
  EXPECT_EQ(form.FindComponent("a"), nullptr);
  EXPECT_THROW(form.Components(1), EListError);
}

TEST(TComponent, NamesAreIdentifiersUniqueAmongSiblingsInAnyCase) {
  Probe form(nullptr, "Form1");
  auto *list = new Probe(&form, "KVZlists1");
  EXPECT_EQ(form.FindComponent("kvzLISTS1"), list);
  EXPECT_EQ(form.FindComponent(""), nullptr);
  struct Case {
    const char *name;
    const char *message;
  } bad[] = {
      {"KVZLISTS1", "A component named KVZLISTS1 already exists"},
      {"1abc", "'1abc' is not a valid component name"},
      {"a b", "'a b' is not a valid component name"},
  };
  auto *other = new Probe(&form);
  for (const auto &c : bad) {
    SCOPED_TRACE(c.name);
    try {
      other->SetName(c.name);
      ADD_FAILURE();
    } catch (const EComponentError &e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // A refused name must leave the old one in place, which is empty here.
    EXPECT_EQ(other->Name(), "");
  }
  // Unnamed siblings may be many; a rename that changes only the case is allowed.
  new Probe(&form);
  // The check for duplicates must not count the component's own present name as a clash.
  list->SetName("kvzlists1");
  EXPECT_EQ(list->Name(), "kvzlists1");
  // Components of different owners may share a name.
  Probe form2(nullptr, "Form2");
  new Probe(&form2, "KVZlists1");
  EXPECT_EQ(form2.ComponentCount(), 1);
  list->SetTag(2);
  EXPECT_EQ(list->Tag(), 2);
}

TEST(TComponent, OwnerAndSiblingsHearInsertAndRemove) {
  Probe form(nullptr, "Form1");
  auto *a = new Probe(&form, "A");
  auto *b = new Probe(&form, "B");
  ASSERT_FALSE(form.heard.empty());
  EXPECT_EQ(form.heard.back().first, b);
  EXPECT_EQ(form.heard.back().second, opInsert);
  EXPECT_EQ(a->heard.back().first, b);  // passed on to the owner's components
  delete b;
  EXPECT_EQ(form.heard.back().second, opRemove);
  // b has been freed by now; the pointer is compared but not followed.
  EXPECT_EQ(a->heard.back().first, b);
  EXPECT_EQ(a->heard.back().second, opRemove);
}

TEST(TComponent, FreeNotificationReachesAnotherOwner) {
  Probe form1(nullptr, "Form1"), form2(nullptr, "Form2");
  auto *menu = new Probe(&form1, "Popup");
  auto *user = new Probe(&form2, "User");
  // The two probes have different owners, so the message has to come from this registration and
  // not from a shared owner.
  user->FreeNotification(menu);
  // Drops what was heard during set-up, so a size of 1 below proves that exactly one message came.
  user->heard.clear();
  delete menu;
  ASSERT_EQ(user->heard.size(), 1u);
  EXPECT_EQ(user->heard[0].first, menu);
  EXPECT_EQ(user->heard[0].second, opRemove);
  // And the other way round leaves nothing dangling.
  auto *menu2 = new Probe(&form1, "Popup2");
  menu2->FreeNotification(user);
  // Here the registered side dies first, so deleting menu2 afterwards must not try to notify it.
  delete user;
  menu2->heard.clear();
  delete menu2;
  EXPECT_TRUE(form2.ComponentCount() == 0);
}

TEST(TComponent, ComponentsMoveBetweenOwners) {
  Probe a(nullptr, "A"), b(nullptr, "B");
  auto *c = new Probe(&a, "C");
  b.InsertComponent(c);
  EXPECT_EQ(a.ComponentCount(), 0);
  EXPECT_EQ(c->Owner(), &b);
  // The new "C" takes the name in a, so moving the first one back has to fail.
  new Probe(&a, "C");
  EXPECT_THROW(a.InsertComponent(c), EComponentError);
  EXPECT_EQ(c->Owner(), &b);  // refused: it stays where it was
  EXPECT_EQ(b.ComponentCount(), 1);
}

TEST(TComponent, DestroyingMarksTheTree) {
  Probe form(nullptr, "Form1");
  auto *a = new Probe(&form, "A");
  // Only marks the components; both still exist, so their state can be read, and the form is freed
  // at the end of the scope.
  form.Destroying();
  EXPECT_TRUE(form.ComponentState().Contains(csDestroying));
  EXPECT_TRUE(a->ComponentState().Contains(csDestroying));
}

}  // namespace
