/*
 * Tests the file functions of the class library on the test machine's drive C: existence checks,
 * renaming and deletion, attributes, searches, the current folder and raw handles. Put and Slurp
 * reach the files from the host side, so what the functions did is checked independently of them.
 * Failures are expected as results and not as exceptions: false, -1 or another non-zero code,
 * depending on the function.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "w9x/files.h"
#include "testing/machine_test.h"
#include "vcl/Classes.h"
#include "vcl/SysUtils.h"

namespace {

using FilesTest = w9x::test::MachineFilesTest;

TEST_F(FilesTest, ExistenceTestsTellFilesFromFolders) {
  Put("WINDOWS/KVZscr.scr", "x");
  EXPECT_TRUE(FileExists("C:\\WINDOWS\\KVZscr.scr"));
  EXPECT_TRUE(FileExists("c:\\windows\\\\kvzSCR.SCR"));  // any case, doubled separator
  // FileExists is false for a folder, and DirectoryExists below is false for a file.
  EXPECT_FALSE(FileExists("C:\\WINDOWS"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("C:\\WINDOWS\\none.scr"));
  EXPECT_TRUE(DirectoryExists("C:\\windows"));
  EXPECT_TRUE(DirectoryExists("C:\\"));
  EXPECT_FALSE(DirectoryExists("C:\\WINDOWS\\KVZscr.scr"));
  EXPECT_FALSE(DirectoryExists(""));
}

TEST_F(FilesTest, DeleteRenameAndFolders) {
  Put("a.txt", "a");
  EXPECT_TRUE(RenameFile("C:\\A.TXT", "C:\\b.txt"));
  EXPECT_FALSE(FileExists("C:\\a.txt"));
  EXPECT_EQ(Slurp("b.txt"), "a");
  EXPECT_FALSE(RenameFile("C:\\a.txt", "C:\\c.txt"));
  EXPECT_TRUE(DeleteFile("C:\\B.txt"));
  EXPECT_FALSE(DeleteFile("C:\\B.txt"));
  EXPECT_TRUE(CreateDir("C:\\New"));
  EXPECT_FALSE(CreateDir("C:\\New"));
  EXPECT_TRUE(RemoveDir("C:\\new"));
  // Makes all three levels at once and accepts a trailing separator.
  EXPECT_TRUE(ForceDirectories("C:\\Deep\\er\\folder\\"));
  EXPECT_TRUE(std::filesystem::is_directory(c_ / "Deep" / "er" / "folder"));
  EXPECT_TRUE(ForceDirectories("C:\\deep\\ER"));  // exists already, any case
  EXPECT_FALSE(ForceDirectories(""));
  EXPECT_FALSE(ForceDirectories("Q:\\x\\y"));
  Put("file", "x");
  // A plain file stands where a folder is needed, so nothing can be made below it.
  EXPECT_FALSE(ForceDirectories("C:\\file\\sub"));
}

TEST_F(FilesTest, AttributesRoundTrip) {
  Put("WINDOWS/KVZWall.bmp", "x");
  const String name = "C:\\WINDOWS\\KVZWall.bmp";
  EXPECT_EQ(FileSetAttr(name, faReadOnly | faHidden), 0);
  int attr = FileGetAttr(name);
  EXPECT_TRUE(attr & faReadOnly);
  EXPECT_TRUE(attr & faHidden);
  EXPECT_FALSE(DeleteFile(name));  // read-only
  // Clears just the two bits and writes the others back as they were read.
  EXPECT_EQ(FileSetAttr(name, attr & ~(faReadOnly | faHidden)), 0);
  attr = FileGetAttr(name);
  EXPECT_FALSE(attr & faReadOnly);
  EXPECT_FALSE(attr & faHidden);
  // Compare with -1 before testing bits: it has all of them set, so an absent file would look like
  // a folder.
  EXPECT_EQ(FileGetAttr("C:\\none"), -1);
  EXPECT_NE(FileSetAttr("C:\\none", 0), 0);
  EXPECT_TRUE(FileGetAttr("C:\\WINDOWS") & faDirectory);
}

TEST_F(FilesTest, FindFirstSkipsWhatTheMaskDoesNotAskFor) {
  Put("PICS/a.bmp", "12345");
  Put("PICS/B.BMP", "");
  Put("PICS/hidden.bmp", "");
  Put("PICS/c.jpg", "");
  // A folder whose name fits the mask, so only its attribute can keep it out of the results.
  std::filesystem::create_directories(c_ / "PICS" / "Sub.bmp");
  ASSERT_EQ(FileSetAttr("C:\\PICS\\hidden.bmp", faHidden), 0);

  // Zero means an entry was found. FindClose runs even when FindFirst found nothing.
  auto names = [](const String &path, int attr) {
    std::set<String> found;
    TSearchRec rec;
    int r = FindFirst(path, attr, rec);
    while (r == 0) {
      found.insert(rec.Name);
      r = FindNext(rec);
    }
    FindClose(rec);
    return found;
  };
  // With no attributes asked for, the hidden file and the folder are left out; faAnyFile brings
  // both in.
  EXPECT_EQ(names("C:\\PICS\\*.bmp", 0), (std::set<String>{"a.bmp", "B.BMP"}));
  EXPECT_EQ(names("C:\\PICS\\*.bmp", faAnyFile), (std::set<String>{"a.bmp", "B.BMP", "hidden.bmp", "Sub.bmp"}));
  EXPECT_EQ(names("c:\\pics\\*.*", faDirectory).count("Sub.bmp"), 1u);
  EXPECT_TRUE(names("C:\\PICS\\*.gif", faAnyFile).empty());
  EXPECT_TRUE(names("C:\\NOWHERE\\*.*", faAnyFile).empty());

  TSearchRec rec;
  ASSERT_EQ(FindFirst("C:\\PICS\\a.bmp", faAnyFile, rec), 0);
  EXPECT_EQ(rec.Size, 5);
  EXPECT_EQ(rec.Attr & faDirectory, 0);
  EXPECT_NE(FindNext(rec), 0);
  FindClose(rec);
  FindClose(rec);  // twice is harmless
  EXPECT_NE(FindNext(rec), 0);
}

TEST_F(FilesTest, CurrentFolderAndExpansion) {
  std::filesystem::create_directories(c_ / "Prog");
  EXPECT_TRUE(SetCurrentDir("c:\\prog"));
  // Compared without case, since the folder was entered as c:\prog.
  EXPECT_TRUE(SameText(GetCurrentDir(), "C:\\Prog"));
  EXPECT_TRUE(SameText(ExpandFileName("x.txt"), "C:\\Prog\\x.txt"));
  EXPECT_TRUE(SameText(ExpandFileName("..\\y.txt"), "C:\\y.txt"));
  Put("Prog/rel.txt", "r");
  EXPECT_TRUE(FileExists("rel.txt"));
  // A failed change leaves the current folder as it was.
  EXPECT_FALSE(SetCurrentDir("C:\\nowhere"));
  EXPECT_TRUE(SameText(GetCurrentDir(), "C:\\Prog"));
}

TEST_F(FilesTest, HandlesReadWriteSeek) {
  int h = FileCreate("C:\\h.bin");
  ASSERT_GE(h, 0);
  EXPECT_EQ(FileWrite(h, "abcdef", 6), 6);
  EXPECT_EQ(FileSeek(h, 2, 0), 2);
  char buf[8];
  // Reading starts at offset 2 of 6 bytes, so 4 arrive although 8 were asked for.
  EXPECT_EQ(FileRead(h, buf, 8), 4);
  // Origin 2 counts from the end: 6 - 1 = 5.
  EXPECT_EQ(FileSeek(h, -1, 2), 5);
  FileClose(h);
  EXPECT_EQ(FileOpen("C:\\none.bin", fmOpenRead), -1);
  EXPECT_EQ(FileRead(-1, buf, 1), -1);
  EXPECT_EQ(FileSeek(-1, 0, 0), -1);
  h = FileOpen("C:\\H.BIN", fmOpenRead);
  ASSERT_GE(h, 0);
  // The handle was opened for reading only, so the write gives -1.
  EXPECT_EQ(FileWrite(h, "x", 1), -1);
  FileClose(h);
}

}  // namespace
