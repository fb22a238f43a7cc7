// Persistent objects, components with owners, string lists, pointer lists and streams.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/SysUtils.h"
#include "vcl/System.h"

using TNotifyEvent = std::function<void(TObject *Sender)>;

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = Set<TShiftStateItem>;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TOperation { opInsert, opRemove };
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TPersistent : public TObject {
 public:
  // Copies source's content into this object; raises EConvertError when the kinds differ.
  virtual void Assign(TPersistent *source);

 protected:
  virtual void AssignTo(TPersistent *dest);
};

// ---- components ----
enum TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = Set<TComponentStateItem>;

class TComponent : public TPersistent {
 public:
  // The owner (may be null) frees this component when it is freed itself.
  explicit TComponent(TComponent *owner);
  ~TComponent() override;
  TComponent(const TComponent &) = delete;
  TComponent &operator=(const TComponent &) = delete;

  TComponent *Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0 .. ComponentCount - 1.
  TComponent *Components(int index) const;
  int ComponentIndex() const;
  const String &Name() const { return name_; }
  // A name is empty or a valid identifier, unique (any case) among the owner's components;
  // raises EComponentError otherwise.
  virtual void SetName(const String &name);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  const TComponentState &ComponentState() const { return state_; }

  // The owned component of that name (any case), or null.
  TComponent *FindComponent(const String &name) const;
  void InsertComponent(TComponent *component);
  void RemoveComponent(TComponent *component);
  // Frees every owned component, last first. A subclass whose parts its owned components
  // still use (a parent control) calls it first thing in its own destructor.
  void DestroyComponents();
  // Marks this component and everything it owns as being destroyed.
  void Destroying();
  // component will be told by Notification(this, opRemove) when this one is freed.
  void FreeNotification(TComponent *component);
  void RemoveFreeNotification(TComponent *component);

 protected:
  // Told when component is inserted into or removed from the owner, or when a component
  // this one asked to hear about is freed.
  virtual void Notification(TComponent *component, TOperation operation);
  // Called once the component is complete.
  virtual void Loaded() {}
  void SetComponentStateFlag(TComponentStateItem item, bool on);

 private:
  void ValidateRename(TComponent *component, const String &curName, const String &newName);

  TComponent *owner_ = nullptr;
  std::vector<TComponent *> components_;
  uint64_t componentsLeft_ = 0;  // counts the components that left components_
  std::vector<TComponent *> freeNotifies_;
  String name_;
  int tag_ = 0;
  TComponentState state_;
};

class TStream;

// ---- string lists ----
// The list of strings with an object per string. Storage belongs to the subclass:
// Get, GetCount, Insert, Delete and Clear are what a subclass must give (a list box's
// items keep their text in the control).
class TStrings : public TPersistent {
 public:
  TStrings() = default;
  ~TStrings() override = default;
  // Lists are objects with identity (handlers, owners); copy contents with Assign.
  TStrings(const TStrings &) = delete;
  TStrings &operator=(const TStrings &) = delete;

  int Count() const { return GetCount(); }
  // Raise "List index out of bounds (%d)" outside 0 .. Count - 1 (in the subclass's Get).
  String Strings(int index) const { return Get(index); }
  String operator[](int index) const { return Get(index); }
  void SetStrings(int index, const String &s) { Put(index, s); }
  TObject *Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject *object) { PutObject(index, object); }

  virtual int Add(const String &s);
  virtual int AddObject(const String &s, TObject *object);
  virtual void Insert(int index, const String &s) = 0;
  virtual void InsertObject(int index, const String &s, TObject *object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  void Append(const String &s) { Add(s); }
  virtual void AddStrings(const TStrings *strings);
  void Assign(TPersistent *source) override;
  bool Equals(const TStrings *strings) const;

  // First index whose string equals s (without regard to case unless the list says
  // otherwise), -1 when none.
  virtual int IndexOf(const String &s) const;
  int IndexOfObject(const TObject *object) const;
  // "name=value" entries.
  int IndexOfName(const String &name) const;
  String Names(int index) const;
  String Values(const String &name) const;
  // An empty value removes the entry.
  void SetValues(const String &name, const String &value);

  // Every string followed by CR LF.
  virtual String Text() const;
  // Lines split at CR LF, CR or LF; a final line break adds no empty line.
  virtual void SetText(const String &text);
  String CommaText() const;
  void SetCommaText(const String &text);

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Raise EFOpenError / EFCreateError when the file cannot be opened or created.
  virtual void LoadFromFile(const String &fileName);
  virtual void SaveToFile(const String &fileName) const;
  virtual void LoadFromStream(TStream *stream);
  virtual void SaveToStream(TStream *stream) const;

 protected:
  virtual String Get(int index) const = 0;
  virtual int GetCount() const = 0;
  virtual TObject *GetObject(int /*index*/) const { return nullptr; }
  // Default: replaces by Delete and InsertObject, keeping the object.
  virtual void Put(int index, const String &s);
  virtual void PutObject(int /*index*/, TObject * /*object*/) {}
  // Called with true when the first BeginUpdate starts and false when the last EndUpdate ends.
  virtual void SetUpdateState(bool /*updating*/) {}
  virtual int CompareStrings(const String &a, const String &b) const;
  [[noreturn]] void Error(const char *message, int data) const;

 private:
  int updateCount_ = 0;
};

class TStringList;
using TStringListSortCompare = std::function<int(TStringList *list, int index1, int index2)>;

class TStringList : public TStrings {
 public:
  TStringList() = default;
  ~TStringList() override = default;

  int Add(const String &s) override;
  int AddObject(const String &s, TObject *object) override;
  void Insert(int index, const String &s) override;
  void InsertObject(int index, const String &s, TObject *object) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const String &s) const override;
  // Binary search of a sorted list: true and the index when found, else false and
  // where s would go.
  virtual bool Find(const String &s, int &index) const;
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare &compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  String Get(int index) const override;
  int GetCount() const override { return static_cast<int>(items_.size()); }
  TObject *GetObject(int index) const override;
  void Put(int index, const String &s) override;
  void PutObject(int index, TObject *object) override;
  void SetUpdateState(bool updating) override;
  int CompareStrings(const String &a, const String &b) const override;
  virtual void Changed();
  virtual void Changing();

 private:
  struct Item {
    String text;
    TObject *object = nullptr;
  };
  void CheckIndex(int index) const;
  void InsertItem(int index, const String &s, TObject *object);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
};

// ---- pointer list ----
using TListSortCompare = std::function<int(void *item1, void *item2)>;

class TList : public TObject {
 public:
  TList() = default;
  // A subclass that frees items in Notify calls Clear in its own destructor.
  ~TList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  // Raise EListError "List index out of bounds (%d)".
  void *Items(int index) const;
  void *operator[](int index) const { return Items(index); }
  void SetItems(int index, void *item);
  int Add(void *item);
  void Insert(int index, void *item);
  void Delete(int index);
  int Remove(void *item);
  void *Extract(void *item);
  int IndexOf(const void *item) const;
  void *First() const { return Items(0); }
  void *Last() const { return Items(Count() - 1); }
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void Pack();
  void Sort(const TListSortCompare &compare);
  virtual void Clear();

 protected:
  enum TListNotification { lnAdded, lnExtracted, lnDeleted };
  // Subclasses free what they own on lnDeleted.
  virtual void Notify(void * /*item*/, TListNotification /*action*/) {}

 private:
  void CheckIndex(int index) const;
  std::vector<void *> items_;
};

// ---- streams ----
enum TSeekOrigin { soBeginning, soCurrent, soEnd };
inline constexpr int soFromBeginning = 0;
inline constexpr int soFromCurrent = 1;
inline constexpr int soFromEnd = 2;

class TStream : public TObject {
 public:
  // Read and Write move as many bytes as they can and return how many.
  virtual int32_t Read(void *buffer, int32_t count) = 0;
  virtual int32_t Write(const void *buffer, int32_t count) = 0;
  // Returns the new position; origin soFromBeginning, soFromCurrent or soFromEnd.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  int64_t Seek(int64_t offset, TSeekOrigin origin) { return Seek(offset, static_cast<int>(origin)); }

  int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t position) { Seek(position, soFromBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t size);

  // Raise EReadError "Stream read error" / EWriteError "Stream write error" when fewer
  // bytes move than asked for.
  void ReadBuffer(void *buffer, int32_t count);
  void WriteBuffer(const void *buffer, int32_t count);
  // Copies count bytes from source's position (0: the whole of source from its start).
  int64_t CopyFrom(TStream *source, int64_t count);
};

class THandleStream : public TStream {
 public:
  explicit THandleStream(int handle) : handle_(handle) {}
  int Handle() const { return handle_; }
  int32_t Read(void *buffer, int32_t count) override;
  int32_t Write(const void *buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  using TStream::Seek;
  void SetSize(int64_t size) override;

 protected:
  int handle_;
};

// A file of the machine. mode is fmCreate or fmOpenRead / fmOpenWrite / fmOpenReadWrite
// with a share flag. Raises EFCreateError "Cannot create file %s" or EFOpenError
// "Cannot open file %s".
class TFileStream : public THandleStream {
 public:
  TFileStream(const String &fileName, int mode);
  ~TFileStream() override;
  const String &FileName() const { return fileName_; }

 private:
  String fileName_;
};

class TCustomMemoryStream : public TStream {
 public:
  int32_t Read(void *buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  using TStream::Seek;
  int64_t Size() override { return size_; }
  void *Memory() const { return memory_; }
  void SaveToStream(TStream *stream);
  // Raises EFCreateError when the file cannot be created.
  void SaveToFile(const String &fileName);

 protected:
  void SetPointer(void *memory, int64_t size);
  void *memory_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  TMemoryStream(const TMemoryStream &) = delete;
  TMemoryStream &operator=(const TMemoryStream &) = delete;

  int32_t Write(const void *buffer, int32_t count) override;
  void SetSize(int64_t size) override;
  void Clear();
  // Replace the content with the whole of stream / the file (position 0 afterwards).
  void LoadFromStream(TStream *stream);
  // Raises EFOpenError when the file cannot be opened.
  void LoadFromFile(const String &fileName);

 private:
  void SetCapacity(int64_t capacity);
  int64_t capacity_ = 0;
};

class TStringStream : public TStream {
 public:
  explicit TStringStream(const String &data = String()) : data_(data) {}
  const String &DataString() const { return data_; }
  int32_t Read(void *buffer, int32_t count) override;
  int32_t Write(const void *buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  using TStream::Seek;
  void SetSize(int64_t size) override;
  String ReadString(int32_t count);
  void WriteString(const String &s);

 private:
  String data_;
  int64_t position_ = 0;
};
