/*
 * Runs TIniFile on a C: drive kept in a host folder and checks both what the object returns and
 * the text left in the file. Put and Slurp reach the files by paths relative to that drive, while
 * TIniFile gets Windows paths. The tests pin down that section and key names match in any case,
 * that the first write fixes their spelling and place, and that long results are cut on reading
 * but not in the file. Failed or refused writes raise EIniFileException and leave the old content.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/machine_test.h"
#include "vcl/IniFiles.h"

namespace {

using IniTest = w9x::test::MachineFilesTest;

// Puts the whole list into one string, so a single comparison covers the count, the order and the
// spelling; an empty list gives an empty string.
String Joined(const TStrings &list) {
  String r;
  for (int i = 0; i < list.Count(); ++i) r += (i ? "|" : "") + list[i];
  return r;
}

TEST_F(IniTest, MissingFileReadsAsEmpty) {
  // The path really holds two backslashes after Prog, and FileName must return it as given, not
  // tidied.
  TIniFile ini("C:\\Prog\\\\config.ini");
  EXPECT_EQ(ini.FileName(), "C:\\Prog\\\\config.ini");
  EXPECT_EQ(ini.ReadString("General", "Showpreview", ""), "");
  EXPECT_EQ(ini.ReadString("General", "Showpreview", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("Colors", "Background", -7), -7);
  TStringList list;
  // ReadSection must empty the list even if the file does not exist; otherwise callers would take
  // old entries for keys.
  list.Add("stale");
  ini.ReadSection("Startup", &list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(ini.SectionExists("Startup"));
  EXPECT_FALSE(ini.ValueExists("Startup", "x"));
}

TEST_F(IniTest, WritesCreateFileSectionAndKeyAndKeepPlaces) {
  // Writing creates the file but not its folder: without this line the first write would raise, as
  // the missing folder case further down shows.
  std::filesystem::create_directories(c_ / "Prog");
  TIniFile ini("C:\\Prog\\\\Listfiles.ini");
  ini.WriteString("Startup", "C:\\PICS\\A.BMP", "Logo");
  ini.WriteString("Startup", "C:\\PICS\\B.BMP", "Logo");
  ini.WriteString("startup", "c:\\pics\\a.bmp", "Changed");  // any case: same section and key
  ini.WriteString("Exitsound", "C:\\S.WAV", "Sound");
  // The header keeps the case of the write that created it; lines end in CR LF.
  const String text = Slurp("Prog/Listfiles.ini");
  // Position 0 means the section opens the file. The third write replaced A.BMP's value in place,
  // so A.BMP still comes before B.BMP.
  EXPECT_EQ(text.find("[Startup]\r\nC:\\PICS\\A.BMP=Changed\r\nC:\\PICS\\B.BMP=Logo\r\n"), 0u);
  EXPECT_NE(text.find("[Exitsound]\r\nC:\\S.WAV=Sound\r\n"), String::npos);
  EXPECT_EQ(text.find("startup"), String::npos);
  TStringList keys;
  ini.ReadSection("STARTUP", &keys);
  EXPECT_EQ(Joined(keys), "C:\\PICS\\A.BMP|C:\\PICS\\B.BMP");
  ini.ReadSection("exitsound", &keys);  // written "Exitsound", read "exitsound"
  EXPECT_EQ(Joined(keys), "C:\\S.WAV");
  EXPECT_EQ(ini.ReadString("EXITSOUND", "c:\\s.wav", ""), "Sound");
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(Joined(sections), "Startup|Exitsound");
  TStringList values;
  ini.ReadSectionValues("Startup", &values);
  EXPECT_EQ(Joined(values), "C:\\PICS\\A.BMP=Changed|C:\\PICS\\B.BMP=Logo");
  EXPECT_TRUE(ini.SectionExists("startup"));
  EXPECT_TRUE(ini.ValueExists("Startup", "c:\\pics\\b.bmp"));
}

TEST_F(IniTest, ValuesCompareExactlyButNamesDoNot) {
  Put("config.ini", "[Randomize]\r\nstartup=True\r\n[General]\r\n");
  TIniFile ini("C:\\config.ini");
  EXPECT_EQ(ini.ReadString("randomize", "STARTUP", ""), "True");
  // Only the names ignore case. The value comes back as the file spells it, so code comparing it
  // with "true" must allow for that.
  EXPECT_NE(ini.ReadString("Randomize", "startup", ""), "true");
  EXPECT_EQ(ini.ReadString("General", "Showpreview", ""), "");
}

TEST_F(IniTest, KeyWithEqualsSignReadsBackUpToIt) {
  TIniFile ini("C:\\Listfiles.ini");
  // The line in the file is C:\odd=name.bmp=wallpaper. Reading splits at the first equals sign, so
  // the key comes back as C:\odd and the rest belongs to the value.
  ini.WriteString("wallpaper", "C:\\odd=name.bmp", "wallpaper");
  TStringList keys;
  ini.ReadSection("wallpaper", &keys);
  EXPECT_EQ(Joined(keys), "C:\\odd");
}

TEST_F(IniTest, SameKeyInTwoCasesEndsAsOneAtTheFirstPlace) {
  TIniFile ini("C:\\Listfiles.ini");
  ini.EraseSection("wallpaper");
  // The third name differs from the first just in case, so it updates that entry: three writes
  // leave two keys, in the order and spelling of the first two.
  for (const char *entry : {"C:\\PICS\\SUNSET.BMP", "C:\\PICS\\other.bmp", "c:\\pics\\sunset.bmp"})
    ini.WriteString("wallpaper", entry, "wallpaper");
  TStringList keys;
  ini.ReadSection("wallpaper", &keys);
  EXPECT_EQ(Joined(keys), "C:\\PICS\\SUNSET.BMP|C:\\PICS\\other.bmp");
}

TEST_F(IniTest, EraseSectionRemovesAllItsKeys) {
  Put("Listfiles.ini", "[Startup]\r\na=Logo\r\nb=Logo\r\n[Wait]\r\nc=Logo\r\n");
  TIniFile ini("C:\\Listfiles.ini");
  ini.EraseSection("STARTUP");
  EXPECT_FALSE(ini.SectionExists("Startup"));
  EXPECT_EQ(ini.ReadString("Wait", "c", ""), "Logo");
  ini.EraseSection("NotThere");  // nothing to remove is not a failure
  // Deleting by "C" removes the key written as "c".
  ini.DeleteKey("Wait", "C");
  EXPECT_FALSE(ini.ValueExists("Wait", "c"));
}

TEST_F(IniTest, LongValuesComeBackWholeUpTo1023Characters) {
  TIniFile ini("C:\\long.ini");
  // 1023 characters and a closing zero make 1024 bytes, the most that one read returns. The 1500
  // character value loses its last 477.
  const String v1023(1023, 'v');
  const String v1500(1500, 'w');
  ini.WriteString("S", "a", v1023);
  ini.WriteString("S", "b", v1500);
  EXPECT_EQ(ini.ReadString("S", "a", ""), v1023);
  EXPECT_EQ(ini.ReadString("S", "b", ""), String(1023, 'w'));
  EXPECT_NE(Slurp("long.ini").find(v1500), String::npos);  // the file holds it all
}

TEST_F(IniTest, SectionNamesPast8192CharactersAreLost) {
  // 100 keys of 99 characters each take 100 bytes apiece with their zeros.
  String file = "[Startup]\r\n";
  std::vector<String> names;
  for (int i = 0; i < 100; ++i) {
    // The name is 3 + 92 + 4 = 99 characters. The letters repeat after 26 names, so the four-digit
    // number keeps the names distinct.
    String name = "C:\\" + String(92, static_cast<char>('a' + i % 26)) + Format("%.4d", {i});
    names.push_back(name);
    file += name + "=Logo\r\n";
  }
  Put("Listfiles.ini", file);
  TIniFile ini("C:\\Listfiles.ini");
  TStringList keys;
  ini.ReadSection("Startup", &keys);
  // 81 whole names fill 8,100 bytes; the 82nd is cut at the buffer's end.
  ASSERT_EQ(keys.Count(), 82);
  for (int i = 0; i < 81; ++i) EXPECT_EQ(keys[i], names[static_cast<size_t>(i)]);
  // After 8,100 bytes, 92 of the 8,192 are left, too few for a name of 99. The last key is
  // therefore a shortened start of the real name, and looking it up would not find the entry.
  EXPECT_LT(Length(keys[81]), Length(names[81]));
  EXPECT_EQ(names[81].substr(0, keys[81].size()), keys[81]);
}

TEST_F(IniTest, IntegersAndBooleans) {
  TIniFile ini("C:\\config.ini");
  ini.WriteInteger("Colors", "Background", -16777201);
  EXPECT_EQ(ini.ReadString("Colors", "Background", ""), "-16777201");
  EXPECT_EQ(ini.ReadInteger("colors", "background", 0), -16777201);
  ini.WriteString("Colors", "hex", "0x1F");
  // A 0x prefix is read as hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_EQ(ini.ReadInteger("Colors", "hex", 0), 31);
  ini.WriteString("Colors", "bad", "12px");
  // Text that is not wholly a number gives the default, not the 12 it starts with.
  EXPECT_EQ(ini.ReadInteger("Colors", "bad", 5), 5);
  ini.WriteBool("General", "On", true);
  EXPECT_EQ(ini.ReadString("General", "On", ""), "1");
  EXPECT_TRUE(ini.ReadBool("General", "On", false));
  ini.WriteBool("General", "On", false);
  EXPECT_FALSE(ini.ReadBool("General", "On", true));
  EXPECT_TRUE(ini.ReadBool("General", "Missing", true));
}

TEST_F(IniTest, FailedWritesRaiseUnableToWriteWithTheFileName) {
  Put("ro.ini", "[A]\r\nk=v\r\n");
  ASSERT_EQ(FileSetAttr("C:\\ro.ini", faReadOnly), 0);
  struct Case {
    // One path for each cause: a read-only file, a drive that does not exist and a folder that
    // does not exist. The message must name the path as it was passed in.
    const char *file;
  } cases[] = {{"C:\\ro.ini"}, {"Q:\\nodrive.ini"}, {"C:\\no\\folder\\x.ini"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    TIniFile ini(c.file);
    try {
      ini.WriteString("A", "k", "new");
      ADD_FAILURE() << "no error";
    } catch (const EIniFileException &e) {
      EXPECT_EQ(e.Message(), String("Unable to write to ") + c.file);
    }
  }
  // A line break would let a value write further lines into the file: refused whole.
  TIniFile lf("C:\\lf.ini");
  // Gives the key a known value first, so the checks after the refused writes can show that it was
  // neither replaced nor cut.
  lf.WriteString("A", "k", "old");
  for (const char *value : {"v\r\n[Other]\r\nx=1", "v\nx=1"})
    EXPECT_THROW(lf.WriteString("A", "k", value), EIniFileException);
  EXPECT_THROW(lf.WriteString("A", "k\r\nx", "v"), EIniFileException);
  EXPECT_EQ(lf.ReadString("A", "k", ""), "old");
  EXPECT_FALSE(lf.SectionExists("Other"));
  TIniFile ro("C:\\ro.ini");
  EXPECT_THROW(ro.EraseSection("A"), EIniFileException);
  EXPECT_EQ(ro.ReadString("A", "k", ""), "v");  // nothing lost
}

TEST_F(IniTest, EveryWriteIsSeenByAnotherObjectAtOnce) {
  // The two paths differ just in case and mean the same file. Neither object may keep values back:
  // a write by one must be in the file when the other reads.
  TIniFile a("C:\\shared.ini"), b("c:\\SHARED.INI");
  a.WriteString("Trayicon", "Name", "3");
  EXPECT_EQ(b.ReadString("TrayIcon", "name", ""), "3");
  b.WriteString("TrayIcon", "Enabled", "true");
  EXPECT_EQ(a.ReadString("trayicon", "Enabled", ""), "true");
  // The second key was written under "TrayIcon" but joins the existing section, whose header keeps
  // its first spelling.
  EXPECT_EQ(Slurp("shared.ini"), "[Trayicon]\r\nName=3\r\nEnabled=true\r\n");
}

}  // namespace
