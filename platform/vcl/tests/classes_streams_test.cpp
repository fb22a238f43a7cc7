/*
 * Checks the streams held in memory, in a string and in a file, together with loading and saving
 * string lists. The memory and string tests need no files, while the file tests run on a fixture
 * that maps Windows paths to a folder on the host, so results can be compared from both sides.
 * Much of the checking concerns the edges: short reads, positions outside the data, names that
 * cannot be opened, and what an object still holds after a failure.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "testing/machine_test.h"
#include "vcl/Classes.h"

namespace {

using StreamTest = w9x::test::MachineFilesTest;

TEST(TMemoryStream, ReadWriteSeekAndGrow) {
  TMemoryStream m;
  EXPECT_EQ(m.Size(), 0);
  m.WriteBuffer("hello", 5);
  EXPECT_EQ(m.Position(), 5);
  m.Seek(2, soFromBeginning);
  // Writing 9 bytes at position 2 replaces "llo" and extends the stream to 2 + 9 = 11.
  m.WriteBuffer("LLO world", 9);
  EXPECT_EQ(m.Size(), 11);
  EXPECT_EQ(std::memcmp(m.Memory(), "heLLO world", 11), 0);
  // A write past the end fills the gap with zeros.
  m.Seek(3, soFromEnd);
  m.WriteBuffer("!", 1);
  // The seek went to 11 + 3 = 14, so the single byte lands there and bytes 11 to 13 are the gap.
  EXPECT_EQ(m.Size(), 15);
  EXPECT_EQ(static_cast<const char *>(m.Memory())[12], '\0');
  char buf[4] = {};
  m.SetPosition(0);
  EXPECT_EQ(m.Read(buf, 4), 4);
  EXPECT_EQ(String(buf, 4), "heLL");
  m.Seek(-1, soFromEnd);
  // One byte is left before the end, so Read returns 1 instead of raising; the next call returns
  // 0.
  EXPECT_EQ(m.Read(buf, 4), 1);
  EXPECT_EQ(m.Read(buf, 4), 0);
  m.SetSize(3);
  // The position stood at 15, and shrinking the stream pulls it back to the new end.
  EXPECT_EQ(m.Position(), 3);
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(m.Memory(), nullptr);
  // Many small writes stay correct across capacity steps.
  for (int i = 0; i < 20000; ++i) {
    char c = static_cast<char>(i);
    m.WriteBuffer(&c, 1);
  }
  EXPECT_EQ(static_cast<const char *>(m.Memory())[19999], static_cast<char>(19999));
}

TEST(TMemoryStream, ShortReadRaisesStreamReadError) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  m.SetPosition(1);
  char buf[8];
  try {
    // Only two bytes remain after position 1. Read would return 2 here, whereas ReadBuffer raises
    // unless it gets everything.
    m.ReadBuffer(buf, 3);
    FAIL();
  } catch (const EReadError &e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  m.SetPosition(-5);
  // A position before the start reads nothing rather than reaching in front of the buffer.
  EXPECT_EQ(m.Read(buf, 1), 0);
  m.ReadBuffer(buf, 0);  // nothing asked, nothing raised
}

TEST(TStringStream, CopyFromAndStrings) {
  TStringStream source("0123456789");
  TMemoryStream target;
  // A count of 0 asks for the whole source, here 10 bytes.
  EXPECT_EQ(target.CopyFrom(&source, 0), 10);
  EXPECT_EQ(target.Size(), 10);
  source.SetPosition(8);
  // Two bytes are left after position 8, fewer than the five asked for.
  EXPECT_THROW(target.CopyFrom(&source, 5), EReadError);
  TStringStream s;
  s.WriteString("abc");
  s.SetPosition(1);
  EXPECT_EQ(s.ReadString(10), "bc");
  s.SetSize(1);
  EXPECT_EQ(s.DataString(), "a");
}

TEST_F(StreamTest, FileStreamCreatesReadsAndReportsTheWindowsName) {
  {
    TFileStream f("C:\\Data\\..\\out.bin", fmCreate);
    f.WriteBuffer("abcdef", 6);
    EXPECT_EQ(f.Size(), 6);
    // Cuts the six bytes written down to four. Leaving the block closes the file before it is read
    // back.
    f.SetSize(4);
  }
  EXPECT_EQ(Slurp("out.bin"), "abcd");
  TFileStream in("c:\\OUT.BIN", fmOpenRead | fmShareDenyNone);
  char buf[8];
  EXPECT_EQ(in.Read(buf, 8), 4);
  EXPECT_EQ(in.Position(), 4);
  in.SetPosition(1);
  in.ReadBuffer(buf, 2);
  EXPECT_EQ(String(buf, 2), "bc");
  // The position is 3 of 4, so one byte is left for a request of two.
  EXPECT_THROW(in.ReadBuffer(buf, 2), EReadError);
  EXPECT_THROW(in.WriteBuffer("x", 1), EWriteError);  // opened for reading
}

TEST_F(StreamTest, FileStreamErrorsCarryTheFileName) {
  Put("locked.txt", "x");
  std::filesystem::permissions(c_ / "locked.txt", std::filesystem::perms::owner_read);
  std::filesystem::create_directories(c_ / "folder");
  struct Case {
    const char *path;
    int mode;
    // A null message marks the case that is allowed to open.
    const char *message;
  } cases[] = {
      {"C:\\missing.bmp", fmOpenRead, "Cannot open file C:\\missing.bmp"},
      {"c:\\logo.sys", fmOpenRead, "Cannot open file c:\\logo.sys"},
      {"C:\\folder", fmOpenRead, "Cannot open file C:\\folder"},
      {"C:\\locked.txt", fmOpenReadWrite, "Cannot open file C:\\locked.txt"},
      {"C:\\locked.txt", fmCreate, "Cannot create file C:\\locked.txt"},
      {"C:\\nofolder\\new.txt", fmCreate, "Cannot create file C:\\nofolder\\new.txt"},
      {"Q:\\new.txt", fmCreate, "Cannot create file Q:\\new.txt"},
      {"C:\\..\\..\\..\\escape.txt", fmCreate, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    try {
      TFileStream f(c.path, c.mode);
      if (c.message) ADD_FAILURE() << "opened";
    } catch (const EFOpenError &e) {
      EXPECT_EQ(e.Message(), c.message ? c.message : "");
    } catch (const EFCreateError &e) {
      EXPECT_EQ(e.Message(), c.message ? c.message : "");
    }
  }
  // ".." never climbs out of the drive: the last case wrote inside it or nowhere.
  EXPECT_FALSE(std::filesystem::exists(root_ / "escape.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "escape.txt"));
  // The refused fmCreate must not have emptied the read-only file.
  EXPECT_EQ(Slurp("locked.txt"), "x");
}

TEST_F(StreamTest, MemoryStreamFilesAndStringListFiles) {
  // Mixes CR LF, a bare LF and a last line with no ending, which must load as three lines.
  Put("WINDOWS/list.txt", "one\r\ntwo\nthree");
  TStringList list;
  list.LoadFromFile("C:\\windows\\LIST.TXT");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list[2], "three");
  list.SaveToFile("C:\\WINDOWS\\copy.txt");
  EXPECT_EQ(Slurp("WINDOWS/copy.txt"), "one\r\ntwo\r\nthree\r\n");
  TMemoryStream m;
  m.LoadFromFile("C:\\WINDOWS\\copy.txt");
  // Each saved line ends in CR LF, the last one included: 5 + 5 + 7 = 17 bytes.
  EXPECT_EQ(m.Size(), 17);
  EXPECT_EQ(m.Position(), 0);
  m.SaveToFile("C:\\WINDOWS\\copy2.txt");
  EXPECT_EQ(Slurp("WINDOWS/copy2.txt"), Slurp("WINDOWS/copy.txt"));
  try {
    list.LoadFromFile("C:\\nothere.txt");
    FAIL();
  } catch (const EFOpenError &e) {
    EXPECT_EQ(e.Message(), "Cannot open file C:\\nothere.txt");
  }
  EXPECT_EQ(list.Count(), 3);  // a failed load keeps what the list held
  EXPECT_THROW(m.LoadFromFile("C:\\nothere.txt"), EFOpenError);
  // The failed load leaves the stream's old contents in place.
  EXPECT_EQ(m.Size(), 17);
}

}  // namespace
