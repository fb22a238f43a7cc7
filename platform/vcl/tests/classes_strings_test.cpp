/*
 * Checks a string list class and a pointer list class through their public calls, mostly by
 * building a small list, acting on it and comparing its entries in one joined string. Tables of
 * cases run the same steps with different inputs, and each row is traced so that a failure names
 * it. Two small subclasses check the extension points: one keeps its strings in its own vector and
 * gets the rest of the interface from the base, the other frees its items when told they are
 * deleted. Errors are checked by type and, in several places, by exact message text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "w9x/machine.h"
#include "vcl/Classes.h"

namespace {

// Puts a bar before every entry but the first. An empty list and a list holding one empty string
// both give "", so a test that must tell them apart has to check Count as well.
String Joined(const TStrings &list) {
  String r;
  for (int i = 0; i < list.Count(); ++i) r += (i ? "|" : "") + list[i];
  return r;
}

TEST(TStringList, IndexOutOfBoundsTextNamesTheIndex) {
  TStringList list;
  list.Add("a");
  // The list holds one entry, so 1 is already out of range for reading, deleting and exchanging.
  // Insert also takes the index equal to Count, which is why its row uses 2.
  struct Case {
    const char *what;
    std::function<void()> call;
    const char *message;
  } cases[] = {
      {"get -1", [&] { (void)list[-1]; }, "List index out of bounds (-1)"},
      {"get count", [&] { (void)list.Strings(1); }, "List index out of bounds (1)"},
      {"put", [&] { list.SetStrings(3, "x"); }, "List index out of bounds (3)"},
      {"delete", [&] { list.Delete(1); }, "List index out of bounds (1)"},
      {"insert past end", [&] { list.Insert(2, "x"); }, "List index out of bounds (2)"},
      {"object", [&] { (void)list.Objects(5); }, "List index out of bounds (5)"},
      {"exchange", [&] { list.Exchange(0, 1); }, "List index out of bounds (1)"},
  };
  // The rows share one list, so a call that wrongly succeeded would change what the later rows
  // see.
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const EStringListError &e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // A call that raises must leave the list as it was.
  EXPECT_EQ(Joined(list), "a");
  // Empty list: reading entry 0 fails the same way (random draw from nothing).
  TStringList empty;
  EXPECT_THROW((void)empty[0], EStringListError);
}

TEST(TStringList, IndexOfIgnoresCaseUnlessAsked) {
  TStringList list;
  list.Add("C:\\PICS\\Sunset.bmp");
  list.Add("c:\\pics\\sunset.BMP");
  EXPECT_EQ(list.IndexOf("C:\\pics\\SUNSET.bmp"), 0);
  EXPECT_EQ(list.IndexOf("missing"), -1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("c:\\pics\\sunset.BMP"), 1);
  EXPECT_EQ(list.IndexOf("C:\\pics\\SUNSET.bmp"), -1);
}

// The list compares without regard to case, so adding "b" after "B" is adding a duplicate. The
// three settings drop it, keep it or raise an error.
TEST(TStringList, SortedListsAndDuplicates) {
  struct Case {
    TDuplicates dup;
    const char *expected;
    bool raises;
  } cases[] = {
      {dupIgnore, "a|B|c", false},
      {dupAccept, "a|b|B|c", false},  // an equal string goes before the first of its kind
      {dupError, "a|B|c", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.dup);
    TStringList list;
    list.SetDuplicates(c.dup);
    list.SetSorted(true);
    list.Add("c");
    list.Add("B");
    list.Add("a");
    if (c.raises) {
      try {
        list.Add("b");
        ADD_FAILURE();
      } catch (const EStringListError &e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
      }
    } else {
      list.Add("b");
    }
    EXPECT_EQ(Joined(list), c.expected);
    // When Find fails it still sets the index, to the place where the string would be inserted.
    // "bb" belongs just before "c", so both searches give the last index: 2 in "a|B|c" and 3 in
    // "a|b|B|c".
    int at = -1;
    EXPECT_TRUE(list.Find("C", at));
    EXPECT_EQ(at, list.Count() - 1);
    EXPECT_FALSE(list.Find("bb", at));
    EXPECT_EQ(at, list.Count() - 1);
  }
  // A sorted list chooses positions itself, so writing at a position given by the caller is
  // refused even when the index is in range.
  TStringList sorted;
  sorted.SetSorted(true);
  sorted.Add("x");
  EXPECT_THROW(sorted.Insert(0, "y"), EStringListError);
  EXPECT_THROW(sorted.SetStrings(0, "y"), EStringListError);
}

TEST(TStringList, SortingAnUnsortedListAndTurningSortedOn) {
  TStringList list;
  for (const char *s : {"pear", "Apple", "fig", "apple"}) list.Add(s);
  list.SetSorted(true);
  EXPECT_EQ(Joined(list), "Apple|apple|fig|pear");  // equal strings keep their order
  // The entry is checked through the index Find returned and not against a fixed position, so the
  // test does not depend on how "Apple" and "apple" are ordered once case counts.
  list.SetCaseSensitive(true);
  int at;
  EXPECT_TRUE(list.Find("apple", at));
  EXPECT_EQ(list[at], "apple");
  TStringList custom;
  for (const char *s : {"aaa", "b", "cc"}) custom.Add(s);
  // The comparison gets two indexes into the list, not two strings. A negative result puts the
  // first one earlier, so lengths 3, 1, 2 end as 1, 2, 3.
  custom.CustomSort([](TStringList *l, int a, int b) { return Length(l->Strings(a)) - Length(l->Strings(b)); });
  EXPECT_EQ(Joined(custom), "b|cc|aaa");
}

TEST(TStringList, TextSplitsOnAnyLineBreakAndWritesCrLf) {
  // CR LF counts as one break, but LF CR is two, so "a\n\rb" has an empty line in the middle. A
  // break at the end closes the last line without starting another: "\r\n" is one empty line,
  // while "" is none, and only the count shows the difference.
  struct Case {
    const char *text;
    const char *joined;
    int count;
  } cases[] = {
      {"a\r\nb\r\n", "a|b", 2}, {"a\nb", "a|b", 2},   {"a\rb\r", "a|b", 2},
      {"a\r\n\r\nb", "a||b", 3}, {"", "", 0},           {"\r\n", "", 1},
      {"a\n\rb", "a||b", 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(list.Count(), c.count);
    EXPECT_EQ(Joined(list), c.joined);
  }
  TStringList list;
  list.Add("one");
  list.Add("");
  list.Add("three");
  EXPECT_EQ(list.Text(), "one\r\n\r\nthree\r\n");
}

TEST(TStringList, CommaTextQuotesWhereNeeded) {
  TStringList list;
  list.Add("plain");
  list.Add("with space");
  list.Add("say \"hi\"");
  list.Add("a,b");
  list.Add("");
  EXPECT_EQ(list.CommaText(), "plain,\"with space\",\"say \"\"hi\"\"\",\"a,b\",");
  TStringList back;
  back.SetCommaText(list.CommaText());
  // The fifth entry, an empty one, is lost on the way back: the written text ends in a comma, and
  // reading adds nothing for what follows it.
  EXPECT_EQ(Joined(back), "plain|with space|say \"hi\"|a,b");
  // Outside quotes a space separates entries just as a comma does, and spaces around a comma add
  // no empty entry.
  back.SetCommaText("a b, c ,\"d e\"");
  EXPECT_EQ(Joined(back), "a|b|c|d e");
  back.SetCommaText(",x");
  EXPECT_EQ(Joined(back), "|x");
  // A lone empty entry is written as a pair of quotes, because without them no text would be left
  // to stand for it.
  TStringList one;
  one.Add("");
  EXPECT_EQ(one.CommaText(), "\"\"");
}

TEST(TStringList, NamesAndValues) {
  TStringList list;
  list.Add("C:\\PICS\\SUNSET.BMP=wallpaper");
  // The name ends at the first equals sign, so the value here is "a=b".
  list.Add("Key=a=b");
  list.Add("novalue");
  EXPECT_EQ(list.Names(0), "C:\\PICS\\SUNSET.BMP");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.Values("key"), "a=b");
  EXPECT_EQ(list.Values("missing"), "");
  // The name is found whatever its case, and the whole entry is rewritten with the caller's
  // spelling. An unknown name is appended, and an empty value removes the entry, which takes the
  // count from 4 back to 3.
  list.SetValues("KEY", "c");
  EXPECT_EQ(list[1], "KEY=c");
  list.SetValues("new", "1");
  EXPECT_EQ(list[3], "new=1");
  list.SetValues("new", "");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOfName("c:\\pics\\sunset.bmp"), 0);
}

TEST(TStringList, ObjectsTravelWithTheirStrings) {
  TObject a, b;
  TStringList list;
  list.AddObject("a", &a);
  list.AddObject("b", &b);
  list.Exchange(0, 1);
  EXPECT_EQ(list.Objects(0), &b);
  list.Move(0, 1);
  EXPECT_EQ(list[1], "b");
  EXPECT_EQ(list.Objects(1), &b);
  // Replacing the text keeps the object stored with the entry.
  list.SetStrings(1, "bb");
  EXPECT_EQ(list.Objects(1), &b);
  EXPECT_EQ(list.IndexOfObject(&a), 0);
}

TEST(TStringList, ChangeEventsFollowUpdates) {
  TStringList list;
  int changes = 0, changing = 0;
  list.OnChange = [&](TObject *sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  };
  list.OnChanging = [&](TObject *) { ++changing; };
  list.Add("a");
  list.Add("b");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(changing, 2);
  // Updates nest: the inner EndUpdate stays silent and the outer one reports the add, the delete
  // and the clear as a single change.
  list.BeginUpdate();
  list.Add("c");
  list.Delete(0);
  list.BeginUpdate();
  list.Clear();
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
  list.EndUpdate();
  EXPECT_EQ(changes, 3);
  list.Clear();  // already empty: nothing changes
  EXPECT_EQ(changes, 3);
  // Replacing the whole text is one change, although two lines are added.
  list.SetText("x\r\ny");
  EXPECT_EQ(changes, 4);
}

TEST(TStringList, AssignAddStringsAndEquals) {
  TStringList a, b;
  a.SetText("1\r\n2");
  b.Add("old");
  b.Assign(&a);
  EXPECT_TRUE(b.Equals(&a));
  // Adding a list to itself must stop at the entries it had at the start, or the loop would chase
  // its own additions.
  b.AddStrings(&b);
  EXPECT_EQ(Joined(b), "1|2|1|2");
  EXPECT_FALSE(b.Equals(&a));
  // Assigning a list to itself must not clear it before copying, as the source would then be
  // empty.
  b.Assign(&b);
  EXPECT_EQ(b.Count(), 4);
  EXPECT_THROW(b.Assign(nullptr), EConvertError);
}

// A list whose storage lives elsewhere, as a list box keeps its items.
class ExternalStrings : public TStrings {
 public:
  std::vector<String> store;
  // Counts finished updates, not started ones.
  int updates = 0;

 protected:
  // The read after the check relies on Error raising and not returning.
  String Get(int index) const override {
    if (index < 0 || index >= static_cast<int>(store.size())) Error(vcl::texts::SListIndexError, index);
    return store[static_cast<size_t>(index)];
  }
  int GetCount() const override { return static_cast<int>(store.size()); }

 public:
  // An index equal to the size is allowed and appends.
  void Insert(int index, const String &s) override {
    if (index < 0 || index > static_cast<int>(store.size())) throw EStringListError(vcl::texts::SInsertLineError);
    store.insert(store.begin() + index, s);
  }
  // An index out of range is ignored here, so a write past the end gets its error from Insert.
  void Delete(int index) override {
    if (index >= 0 && index < static_cast<int>(store.size())) store.erase(store.begin() + index);
  }
  void Clear() override { store.clear(); }

 protected:
  void SetUpdateState(bool updating) override {
    if (!updating) ++updates;
  }
};

TEST(TStrings, SubclassGetsTheWholeInterfaceFromFiveMethods) {
  ExternalStrings s;
  s.SetText("b\r\na\r\nc");
  EXPECT_EQ(s.updates, 1);
  EXPECT_EQ(s.IndexOf("A"), 1);
  s.SetStrings(0, "B2");
  EXPECT_EQ(Joined(s), "B2|a|c");
  s.Move(2, 0);
  EXPECT_EQ(Joined(s), "c|B2|a");
  s.Exchange(0, 2);
  EXPECT_EQ(Joined(s), "a|B2|c");
  EXPECT_EQ(s.Text(), "a\r\nB2\r\nc\r\n");
  // Writing past the end of such a list fails in its insert.
  try {
    s.SetStrings(5, "x");
    FAIL();
  } catch (const EStringListError &e) {
    EXPECT_EQ(e.Message(), "Unable to insert a line");
  }
  // Insert checks the index before it touches the store, so the failed write changed nothing.
  EXPECT_EQ(Joined(s), "a|B2|c");
}

TEST(TList, PointerListBoundsAndOrder) {
  int a = 1, b = 2, c = 3;
  TList list;
  list.Add(&a);
  list.Add(&b);
  // The order goes c,a,b after this insert, a,b,c after the move and b,a,c after the exchange, so
  // "a" is removed from index 1.
  list.Insert(0, &c);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], &c);
  EXPECT_EQ(list.IndexOf(&b), 2);
  list.Move(0, 2);
  EXPECT_EQ(list.Last(), &c);
  list.Exchange(0, 1);
  EXPECT_EQ(list.First(), &b);
  EXPECT_EQ(list.Remove(&a), 1);
  EXPECT_EQ(list.Remove(&a), -1);
  list.Add(nullptr);
  list.Pack();
  EXPECT_EQ(list.Count(), 2);
  // The comparison gets the stored pointers and reads through them, so Pack has to drop the null
  // entry first.
  list.Sort([](void *x, void *y) { return *static_cast<int *>(x) - *static_cast<int *>(y); });
  EXPECT_EQ(list[0], &b);
  try {
    (void)list.Items(2);
    FAIL();
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (2)");
  }
  EXPECT_THROW(list.Insert(5, &a), EListError);
  TList empty;
  EXPECT_THROW(empty.First(), EListError);
}

class OwningList : public TList {
 public:
  // Clear must run here, while the object is still an OwningList. Once the base destructor runs, a
  // virtual call no longer reaches this class's Notify and the integers would leak.
  ~OwningList() override { Clear(); }
  static int freed;

 protected:
  // Acts on deletion alone, so an item taken out with Extract is not freed and belongs to the
  // caller again.
  void Notify(void *item, TListNotification action) override {
    if (action == lnDeleted) {
      delete static_cast<int *>(item);
      ++freed;
    }
  }
};
int OwningList::freed = 0;

TEST(TList, NotifyLetsSubclassesFreeWhatTheyOwn) {
  OwningList::freed = 0;
  {
    OwningList list;
    list.Add(new int(1));
    list.Add(new int(2));
    int *kept = new int(3);
    list.Add(kept);
    EXPECT_EQ(list.Extract(kept), kept);
    delete kept;
    list.Delete(0);
    EXPECT_EQ(OwningList::freed, 1);
  }
  // One item was freed by Delete and one by the destructor; the extracted one was deleted by hand
  // and is not counted.
  EXPECT_EQ(OwningList::freed, 2);
}

}  // namespace
