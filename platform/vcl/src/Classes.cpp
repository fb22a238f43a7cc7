// Persistent objects, components, string lists and pointer lists.
#include "vcl/Classes.h"

#include <algorithm>
#include <numeric>

using namespace vcl::texts;

// ---- TPersistent ----
void TPersistent::Assign(TPersistent *source) {
  if (source) {
    // The source decides how it can be copied, so Assign works in two steps: a class that doesn't
    // know the source's type falls back to here, and the source's AssignTo gets its turn.
    source->AssignTo(this);
    return;
  }
  throw EConvertError(SAssignError, {"nil", ClassName()});
}

// Reached when neither side knows the other. The error names this object's class first, then the
// target's, or "nil" without a target.
void TPersistent::AssignTo(TPersistent *dest) {
  throw EConvertError(SAssignError, {ClassName(), dest ? dest->ClassName() : String("nil")});
}

// ---- TComponent ----
TComponent::TComponent(TComponent *owner) {
  // Derived constructors haven't run yet at this point, so whatever the owner does on opInsert can
  // rely on no more than the TComponent part of this object.
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Marks the whole owned tree before any notification goes out, so handlers can already see
  // csDestroying.
  Destroying();
  // Tell those that asked; they drop their references to this one.
  while (!freeNotifies_.empty()) {
    // The last entry is read afresh on each pass and popped before the call, since a handler may
    // itself change freeNotifies_ and would invalidate an iterator.
    TComponent *other = freeNotifies_.back();
    freeNotifies_.pop_back();
    // The link is held on both sides. Without this erase, the other component would keep a pointer
    // to freed memory and follow it in its own destructor.
    auto &back = other->freeNotifies_;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  // Comes last, when the owned components are gone. The owner then passes on opRemove and drops
  // its pointer to this one.
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
  // A component already marked has marked its own components too, so the second call from each
  // child's destructor ends here.
  if (state_.Contains(csDestroying)) return;
  state_ << csDestroying;
  for (TComponent *c : components_) c->Destroying();
}

TComponent *TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(SListIndexError, {index});
  return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto &list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The comparison with the old name is exact, so a change of case alone is still stored. An empty
// name skips the identifier check and makes the component unnamed.
void TComponent::SetName(const String &name) {
  if (name == name_) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError(SInvalidName, {name});
  if (owner_) owner_->ValidateRename(this, name_, name);
  name_ = name;
}

void TComponent::ValidateRename(TComponent *component, const String &curName, const String &newName) {
  // Names are unique per owner without regard to case. Renaming "button1" to "Button1" must skip
  // the search, because FindComponent would find the component itself and report a duplicate. An
  // empty new name passes, as FindComponent returns null for it.
  if (component && CompareText(curName, newName) != 0 && component->owner_ == this &&
      FindComponent(newName) != nullptr)
    throw EComponentError(SDuplicateName, {newName});
}

TComponent *TComponent::FindComponent(const String &name) const {
  if (name.empty()) return nullptr;
  for (TComponent *c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent *component) {
  if (!component || component->owner_ == this) return;
  // Refuse before anything moves, so a refused component stays with its owner.
  if (!component->name_.empty() && FindComponent(component->name_))
    throw EComponentError(SDuplicateName, {component->name_});
  // Leaving the old owner comes before joining the new one, so a component is in one owner's list
  // at a time and the old owner sends opRemove first.
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  // Sent after the component is in the list, so it hears of its own insertion along with its
  // siblings.
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent *component) {
  if (!component || component->owner_ != this) return;
  // Sent while the component is still in the list and owner_ is still set, so handlers can look it
  // up and the leaving component is told as well.
  Notification(component, opRemove);
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
  // Tells a Notification loop still running on this component that its copied list may hold
  // pointers that are no longer owned.
  ++componentsLeft_;
  component->owner_ = nullptr;
}

// Frees from the back, so components go in reverse order of insertion. The loop rereads the list
// each time because a destructor may remove siblings.
void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent *c = components_.back();
    components_.pop_back();
    ++componentsLeft_;
    // With owner_ cleared, the child's destructor skips RemoveComponent on this list, which it has
    // already left.
    c->owner_ = nullptr;
    delete c;
  }
}

// Registers both ways: whichever of the two dies first tells the other. Repeated calls add
// nothing, since each side is searched before the push.
void TComponent::FreeNotification(TComponent *component) {
  if (!component || component == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
    freeNotifies_.push_back(component);
  if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
      component->freeNotifies_.end())
    component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent *component) {
  if (!component) return;
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
  auto &back = component->freeNotifies_;
  back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::Notification(TComponent *component, TOperation operation) {
  // Both halves of the free notification link go as soon as the component is reported removed. An
  // override that doesn't call this base version leaves the link in place and cuts off the owned
  // components.
  if (operation == opRemove && component) RemoveFreeNotification(component);
  if (components_.empty()) return;
  // A copy: a handler may free components of this one. Those still owned are looked for only
  // once one has left.
  std::vector<TComponent *> owned = components_;
  // While the counter stays equal, no component has left and the linear search is skipped. After
  // one leaves, each remaining pointer is looked up by address before it is used, so a freed one
  // isn't dereferenced.
  const uint64_t left = componentsLeft_;
  for (TComponent *c : owned)
    if (componentsLeft_ == left || std::find(components_.begin(), components_.end(), c) != components_.end())
      c->Notification(component, operation);
}

void TComponent::SetComponentStateFlag(TComponentStateItem item, bool on) {
  if (on) state_ << item;
  else state_ >> item;
}

// ---- TStrings ----
void TStrings::Error(const char *message, int data) const { throw EStringListError(message, {data}); }

int TStrings::Add(const String &s) {
  int index = GetCount();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const String &s, TObject *object) {
  int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::InsertObject(int index, const String &s, TObject *object) {
  Insert(index, s);
  PutObject(index, object);
}

// Generic replacement for lists without an in-place Put. The object is fetched first because
// Delete drops it with the string.
void TStrings::Put(int index, const String &s) {
  TObject *object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  try {
    // Both parts of the first entry are saved, as the next Put overwrites them before they reach
    // index2.
    String s = Get(index1);
    TObject *o = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s);
    PutObject(index2, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// newIndex counts in the list after the removal. With A, B, C, D, Move(0, 2) deletes A, leaving B,
// C, D, and inserts at 2, giving B, C, A, D.
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  try {
    String s = Get(curIndex);
    TObject *o = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, o);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::AddStrings(const TStrings *strings) {
  if (!strings) return;
  BeginUpdate();
  try {
    // Adding a list to itself adds its first Count entries once.
    const int n = strings->Count();
    for (int i = 0; i < n; ++i) AddObject(strings->Get(i), strings->GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(TPersistent *source) {
  if (auto *other = dynamic_cast<TStrings *>(source)) {
    // Must come before Clear, which would otherwise empty the source as well.
    if (other == this) return;
    BeginUpdate();
    try {
      Clear();
      AddStrings(other);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

// Compares exactly, by String's own operator, whatever CompareStrings says about case. Attached
// objects are not compared.
bool TStrings::Equals(const TStrings *strings) const {
  if (!strings || strings->Count() != Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != strings->Get(i)) return false;
  return true;
}

int TStrings::CompareStrings(const String &a, const String &b) const { return AnsiCompareText(a, b); }

int TStrings::IndexOf(const String &s) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfObject(const TObject *object) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

// The name ends at the first '=', so "a=b=c" has the name "a" and the value "b=c". Entries without
// '=' are skipped.
int TStrings::IndexOfName(const String &name) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i) {
    String s = Get(i);
    auto eq = s.find('=');
    if (eq != String::npos && CompareStrings(s.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

String TStrings::Names(int index) const {
  String s = Get(index);
  auto eq = s.find('=');
  return eq == String::npos ? String() : s.substr(0, eq);
}

// Returns an empty string both for an absent name and for an entry such as "name=". Use
// IndexOfName to tell them apart.
String TStrings::Values(const String &name) const {
  int i = IndexOfName(name);
  if (i < 0) return String();
  String s = Get(i);
  return s.substr(s.find('=') + 1);
}

// An empty value deletes the entry, so "name=" can't be stored this way. A new name first gets a
// blank entry, which Put then fills.
void TStrings::SetValues(const String &name, const String &value) {
  int i = IndexOfName(name);
  if (!value.empty()) {
    if (i < 0) i = Add(String());
    Put(i, name + "=" + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

// Each string gets a line break, the last one too. That lets SetText tell a list of one empty
// string ("\r\n") from an empty list ("").
String TStrings::Text() const {
  String r;
  const int n = GetCount();
  for (int i = 0; i < n; ++i) {
    r += Get(i);
    r += "\r\n";
  }
  return r;
}

void TStrings::SetText(const String &text) {
  BeginUpdate();
  try {
    Clear();
    size_t i = 0;
    while (i < text.size()) {
      size_t start = i;
      while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
      Add(text.substr(start, i - start));
      // Accepts CR, LF or CR LF as one break. "a\r\n\nb" gives "a", "" and "b", and a break at the
      // very end adds no extra empty string.
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TStrings::CommaText() const {
  const int n = GetCount();
  // A lone empty string would otherwise give the same empty result as an empty list.
  if (n == 1 && Get(0).empty()) return "\"\"";
  String r;
  for (int i = 0; i < n; ++i) {
    String s = Get(i);
    bool quote = false;
    // The cast keeps bytes above 127 from being negative where char is signed, which would quote
    // them as if they were blanks. Inner quotes are doubled: the strings a b and c"d become "a
    // b","c""d".
    for (char c : s)
      if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',') quote = true;
    if (quote) {
      String q = "\"";
      for (char c : s) {
        q += c;
        if (c == '"') q += '"';
      }
      s = q + "\"";
    }
    if (i) r += ',';
    r += s;
  }
  return r;
}

void TStrings::SetCommaText(const String &text) {
  BeginUpdate();
  try {
    Clear();
    size_t i = 0;
    const size_t n = text.size();
    // Returns false past the end, so the skipping loops stop there without a check of their own.
    auto blank = [&](size_t k) { return k < n && static_cast<unsigned char>(text[k]) <= ' '; };
    while (blank(i)) ++i;
    while (i < n) {
      String s;
      if (text[i] == '"') {
        ++i;
        while (i < n) {
          if (text[i] == '"') {
            // A doubled quote stands for one quote character, and a single one closes the item. If
            // the text ends first, the item holds everything read so far.
            if (i + 1 < n && text[i + 1] == '"') {
              s += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          s += text[i++];
        }
      } else {
        size_t start = i;
        while (i < n && static_cast<unsigned char>(text[i]) > ' ' && text[i] != ',') ++i;
        s = text.substr(start, i - start);
      }
      Add(s);
      while (blank(i)) ++i;
      // Blanks alone also separate items, so "a b, c" gives three. One comma is taken per pass: in
      // "a,,b" the second comma starts the next item, which comes out empty.
      if (i < n && text[i] == ',') {
        do ++i;
        while (blank(i));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The hook runs before the count rises and, in EndUpdate, after it falls back to zero. TStringList
// relies on this: its events fire at count zero, so a nested batch gives one OnChanging and one
// OnChange. Each call needs its EndUpdate, on exceptions too.
void TStrings::BeginUpdate() {
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  if (updateCount_ == 0) return;
  --updateCount_;
  if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::LoadFromFile(const String &fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TStrings::SaveToFile(const String &fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(&stream);
}

void TStrings::LoadFromStream(TStream *stream) {
  BeginUpdate();
  try {
    // Reads from the current position to the end, not the whole stream.
    int64_t size = stream->Size() - stream->Position();
    String data;
    if (size > 0) {
      data.resize(static_cast<size_t>(size));
      int64_t done = 0;
      while (done < size) {
        // The count passed is 32 bits wide, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes three reads.
        int32_t n = static_cast<int32_t>(std::min<int64_t>(size - done, int64_t{1} << 30));
        stream->ReadBuffer(data.data() + done, n);
        done += n;
      }
    }
    // The old strings are cleared in here, after reading has finished, so an exception during the
    // read leaves the list as it was.
    SetText(data);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::SaveToStream(TStream *stream) const {
  String data = Text();
  stream->WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
}

// ---- TStringList ----
void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) Error(SListIndexError, index);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) Changing();
  else Changed();
}

int TStringList::CompareStrings(const String &a, const String &b) const {
  return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

String TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

TObject *TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

void TStringList::Put(int index, const String &s) {
  // In a sorted list the text decides the position, so replacing it in place could break the order
  // that Find depends on.
  if (sorted_) Error(SSortedListError, 0);
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].text = s;
  Changed();
}

void TStringList::PutObject(int index, TObject *object) {
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].object = object;
  Changed();
}

// Doesn't check the index or the order. Callers must pass 0 to Count and, for a sorted list, the
// position found by Find.
void TStringList::InsertItem(int index, const String &s, TObject *object) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

int TStringList::Add(const String &s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const String &s, TObject *object) {
  int index = GetCount();
  // Find sets index to the insertion point even when it returns false; an unsorted list keeps
  // Count and appends. With dupIgnore the existing entry keeps its own object and the one passed
  // in is not stored.
  if (sorted_ && Find(s, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) Error(SDuplicateString, 0);
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Insert(int index, const String &s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const String &s, TObject *object) {
  if (sorted_) Error(SSortedListError, 0);
  if (index < 0 || index > GetCount()) Error(SListIndexError, index);
  InsertItem(index, s, object);
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
  Changed();
}

// Binary search that needs the list sorted by the current CompareStrings. When nothing matches,
// index is where s belongs: for "d" in a, c, e, lo goes to 2 and hi drops to 1, so index is 2.
bool TStringList::Find(const String &s, int &index) const {
  bool found = false;
  int lo = 0, hi = GetCount() - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(items_[static_cast<size_t>(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates one match is enough, and lo = mid with hi = mid - 1 ends the
        // loop. With dupAccept the search goes on to the left and ends at the first of the equal
        // strings.
        if (duplicates_ != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TStringList::IndexOf(const String &s) const {
  if (!sorted_) {
    // Straight over the items: no copy of each string as Get would make.
    for (size_t i = 0; i < items_.size(); ++i)
      if (CompareStrings(items_[i].text, s) == 0) return static_cast<int>(i);
    return -1;
  }
  int index;
  return Find(s, index) ? index : -1;
}

void TStringList::CustomSort(const TStringListSortCompare &compare) {
  if (sorted_ || GetCount() < 2 || !compare) return;
  Changing();
  // Sort a permutation so the comparer always sees the list as it was.
  std::vector<int> order(items_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
  std::vector<Item> sortedItems;
  sortedItems.reserve(items_.size());
  // Strings and objects move together. For c, a, b the order is 1, 2, 0, which builds a, b, c.
  for (int i : order) sortedItems.push_back(items_[static_cast<size_t>(i)]);
  items_.swap(sortedItems);
  Changed();
}

void TStringList::Sort() {
  CustomSort([](TStringList *list, int a, int b) {
    return list->CompareStrings(list->items_[static_cast<size_t>(a)].text, list->items_[static_cast<size_t>(b)].text);
  });
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // Must run before the flag is set, because CustomSort does nothing on a list already marked
  // sorted.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  caseSensitive_ = caseSensitive;
  if (sorted_) {
    // Order by the new rule so Find keeps working.
    sorted_ = false;
    Sort();
    sorted_ = true;
  }
}

// ---- TList ----
TList::~TList() { Clear(); }

void TList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(SListIndexError, {index});
}

void *TList::Items(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)];
}

void TList::SetItems(int index, void *item) {
  CheckIndex(index);
  void *old = items_[static_cast<size_t>(index)];
  // Storing the same pointer again must not send lnDeleted for an item that stays in the list.
  if (old == item) return;
  items_[static_cast<size_t>(index)] = item;
  if (old) Notify(old, lnDeleted);
  if (item) Notify(item, lnAdded);
}

int TList::Add(void *item) {
  items_.push_back(item);
  if (item) Notify(item, lnAdded);
  return Count() - 1;
}

void TList::Insert(int index, void *item) {
  if (index < 0 || index > Count()) throw EListError(SListIndexError, {index});
  items_.insert(items_.begin() + index, item);
  if (item) Notify(item, lnAdded);
}

void TList::Delete(int index) {
  CheckIndex(index);
  void *item = items_[static_cast<size_t>(index)];
  // The item leaves the list before the notification, so a handler that frees it doesn't leave a
  // dangling entry behind.
  items_.erase(items_.begin() + index);
  if (item) Notify(item, lnDeleted);
}

int TList::Remove(void *item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

// Takes out the first match and reports lnExtracted instead of lnDeleted, so a handler can tell an
// item handed back to the caller from one being dropped.
void *TList::Extract(void *item) {
  int index = IndexOf(item);
  if (index < 0) return nullptr;
  items_.erase(items_.begin() + index);
  Notify(item, lnExtracted);
  return item;
}

int TList::IndexOf(const void *item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  void *item = items_[static_cast<size_t>(curIndex)];
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, item);
}

// Null entries go without a notification, matching Add and Insert, which don't announce them
// either.
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(const TListSortCompare &compare) {
  if (!compare || items_.size() < 2) return;
  // Equal items keep their order. Null entries are passed to the comparer too, so it must cope
  // with them unless Pack ran first.
  std::stable_sort(items_.begin(), items_.end(), [&](void *a, void *b) { return compare(a, b) < 0; });
}

// Goes through Delete so each non-null item gets its lnDeleted, and works from the back so nothing
// has to shift.
void TList::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}
