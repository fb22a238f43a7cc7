// Streams: files of the machine, memory and strings.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "vcl/Classes.h"

using namespace vcl::texts;

namespace {
// Largest piece passed to a 32-bit count; stream sizes are 64-bit, so longer blocks are moved in a
// loop.
constexpr int32_t kChunk = 1 << 30;
}

// ---- TStream ----
int64_t TStream::Size() {
  // The size is found by moving to the end, so the old position is saved first and restored
  // afterwards. This works for a stream that supplies nothing but Seek.
  int64_t pos = Seek(0, soFromCurrent);
  int64_t size = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return size;
}

// The base ignores the request; streams that can change their size override this.
void TStream::SetSize(int64_t /*size*/) {}

// Read may deliver fewer bytes than asked for. This turns a short read into an exception, so
// callers need no check of their own. WriteBuffer does the same for writing.
void TStream::ReadBuffer(void *buffer, int32_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void *buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(SWriteError);
}

int64_t TStream::CopyFrom(TStream *source, int64_t count) {
  // Zero means the whole source from its start. Another count copies that many bytes from the
  // source's current position.
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  const int64_t result = count;
  std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(count, 0xF000)));
  while (count > 0) {
    // The buffer holds at most 0xF000 = 61440 bytes, so 100000 bytes go as 61440 and then 38560.
    // For an empty source the buffer is empty and the loop does not run.
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(buffer.size())));
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return result;
}

// ---- THandleStream / TFileStream ----
int32_t THandleStream::Read(void *buffer, int32_t count) {
  int r = FileRead(handle_, buffer, count);
  // A failed call counts as zero bytes, so the error surfaces as EReadError when the caller came
  // through ReadBuffer.
  return r < 0 ? 0 : r;
}

int32_t THandleStream::Write(const void *buffer, int32_t count) {
  int r = FileWrite(handle_, buffer, count);
  return r < 0 ? 0 : r;
}

int64_t THandleStream::Seek(int64_t offset, int origin) { return FileSeek(handle_, offset, origin); }

void THandleStream::SetSize(int64_t size) {
  if (size < 0 || ::ftruncate(handle_, static_cast<off_t>(size)) != 0) throw EWriteError(SWriteError);
  // ftruncate leaves the file position where it was. Without this step, a write after shrinking
  // would start beyond the new end and leave a gap.
  if (Position() > size) Seek(size, soFromBeginning);
}

namespace {
// Runs while the base constructor's argument is worked out. A failure throws before the stream
// exists, so its destructor does not run on a bad handle.
int OpenStreamHandle(const String &fileName, int mode) {
  if (mode == fmCreate) {
    int h = FileCreate(fileName);
    if (h < 0) throw EFCreateError(SFCreateError, {fileName});
    return h;
  }
  int h = FileOpen(fileName, mode);
  if (h < 0) throw EFOpenError(SFOpenError, {fileName});
  return h;
}
}  // namespace

TFileStream::TFileStream(const String &fileName, int mode)
    : THandleStream(OpenStreamHandle(fileName, mode)), fileName_(fileName) {}

// The handle was opened by this class's constructor, so it is closed here.
TFileStream::~TFileStream() { FileClose(handle_); }

// ---- memory streams ----
int32_t TCustomMemoryStream::Read(void *buffer, int32_t count) {
  if (position_ < 0 || count <= 0) return 0;
  int64_t available = size_ - position_;
  // Seek may have moved past the end, where there is nothing to read. Near the end the read is
  // short: with size 10 and position 8, asking for 5 bytes gives 2.
  if (available <= 0) return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(available, count));
  std::memcpy(buffer, static_cast<char *>(memory_) + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

// The position is not limited to the data: it may become negative or lie past the end, and Read
// checks for both. An unknown origin leaves it unchanged.
int64_t TCustomMemoryStream::Seek(int64_t offset, int origin) {
  switch (origin) {
    case soFromBeginning: position_ = offset; break;
    case soFromCurrent: position_ += offset; break;
    case soFromEnd: position_ = size_ + offset; break;
    default: break;
  }
  return position_;
}

// Records the block without freeing the previous one or touching the position.
void TCustomMemoryStream::SetPointer(void *memory, int64_t size) {
  memory_ = memory;
  size_ = size;
}

void TCustomMemoryStream::SaveToStream(TStream *stream) {
  // Writes the data from its start wherever position_ stands, and leaves position_ alone.
  int64_t done = 0;
  while (done < size_) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(size_ - done, kChunk));
    stream->WriteBuffer(static_cast<char *>(memory_) + done, n);
    done += n;
  }
}

void TCustomMemoryStream::SaveToFile(const String &fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(&stream);
}

TMemoryStream::~TMemoryStream() { std::free(memory_); }

void TMemoryStream::SetCapacity(int64_t capacity) {
  if (capacity < 0) throw EOutOfMemory(SMemoryStreamError);
  // Grow in 8 KB steps so many small writes do not reallocate each time.
  int64_t rounded = capacity == 0 ? 0 : (capacity + 0x1FFF) & ~int64_t{0x1FFF};
  // Sizes 1 to 8192 round to 8192, and 8193 rounds to 16384. A request within the current step
  // ends here without touching the block.
  if (rounded == capacity_) return;
  if (rounded == 0) {
    std::free(memory_);
    memory_ = nullptr;
  } else {
    // The result goes into a local first: when realloc fails, the old block is still valid and
    // memory_ must keep pointing to it.
    void *p = std::realloc(memory_, static_cast<size_t>(rounded));
    if (!p) throw EOutOfMemory(SMemoryStreamError);
    memory_ = p;
  }
  capacity_ = rounded;
}

int32_t TMemoryStream::Write(const void *buffer, int32_t count) {
  if (position_ < 0 || count <= 0) return 0;
  int64_t end = position_ + count;
  if (end > size_) {
    if (end > capacity_) SetCapacity(end);
    // Writing past the end first zeroes the gap. With size 4 and position 10, a write of 2 bytes
    // clears bytes 4 to 9 and makes the size 12.
    if (position_ > size_) std::memset(static_cast<char *>(memory_) + size_, 0, static_cast<size_t>(position_ - size_));
    size_ = end;
  }
  std::memmove(static_cast<char *>(memory_) + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EOutOfMemory(SMemoryStreamError);
  int64_t oldPosition = position_;
  int64_t oldSize = size_;
  SetCapacity(size);
  // realloc leaves the added bytes undefined, so they are cleared here. When shrinking, nothing is
  // cleared and a position beyond the new end moves back to it.
  if (size > oldSize) std::memset(static_cast<char *>(memory_) + oldSize, 0, static_cast<size_t>(size - oldSize));
  size_ = size;
  if (oldPosition > size) position_ = size;
}

void TMemoryStream::Clear() {
  // Capacity zero frees the block and sets memory_ to null, so the stream can be filled again
  // afterwards.
  SetCapacity(0);
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream *stream) {
  // The source is taken whole from its start, whatever its position was. SetSize then provides the
  // room that the loop reads straight into.
  stream->SetPosition(0);
  int64_t count = stream->Size();
  SetSize(count);
  int64_t done = 0;
  while (done < count) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count - done, kChunk));
    stream->ReadBuffer(static_cast<char *>(memory_) + done, n);
    done += n;
  }
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const String &fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

// ---- TStringStream ----
int32_t TStringStream::Read(void *buffer, int32_t count) {
  if (position_ < 0 || count <= 0) return 0;
  int64_t available = static_cast<int64_t>(data_.size()) - position_;
  if (available <= 0) return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(available, count));
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int32_t TStringStream::Write(const void *buffer, int32_t count) {
  if (position_ < 0 || count <= 0) return 0;
  size_t end = static_cast<size_t>(position_) + static_cast<size_t>(count);
  try {
    // The zero fill also covers a gap left by a position past the end. Writing inside the data
    // overwrites it and keeps the length.
    if (end > data_.size()) data_.resize(end, '\0');
  } catch (const std::exception &) {
    return 0;  // no room: WriteBuffer reports it as a write error
  }
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = static_cast<int64_t>(end);
  return count;
}

int64_t TStringStream::Seek(int64_t offset, int origin) {
  switch (origin) {
    case soFromBeginning: position_ = offset; break;
    case soFromCurrent: position_ += offset; break;
    case soFromEnd: position_ = static_cast<int64_t>(data_.size()) + offset; break;
    default: break;
  }
  return position_;
}

void TStringStream::SetSize(int64_t size) {
  // A negative size is ignored here, whereas TMemoryStream throws.
  if (size < 0) return;
  try {
    data_.resize(static_cast<size_t>(size), '\0');
  } catch (const std::exception &) {
    throw EOutOfMemory(SMemoryStreamError);
  }
  if (position_ > size) position_ = size;
}

String TStringStream::ReadString(int32_t count) {
  String r;
  if (position_ < 0 || count <= 0) return r;
  int64_t available = static_cast<int64_t>(data_.size()) - position_;
  if (available <= 0) return r;
  // Cut to what is left: with "abcdef" at position 4, asking for 10 gives "ef" and moves the
  // position to the end.
  int32_t n = static_cast<int32_t>(std::min<int64_t>(available, count));
  r = data_.substr(static_cast<size_t>(position_), static_cast<size_t>(n));
  position_ += n;
  return r;
}

// Overwrites at the current position and does not insert: "XY" written at 2 into "abcdef" gives
// "abXYef".
void TStringStream::WriteString(const String &s) { Write(s.data(), static_cast<int32_t>(s.size())); }
