/*
 * Exercises TRegistry: which root and key are open, how paths resolve, what typed reads and writes
 * give back, and which failures throw while others only return a value. A new TRegistry starts on
 * HKEY_CURRENT_USER, and the tests that work under HKEY_LOCAL_MACHINE set the root before opening
 * a key, because a change of root closes the open one. RawValue goes around the class to plant
 * values of chosen types, and Joined turns a name list into one string so that its order is
 * compared along with its content.
 */
#include <gtest/gtest.h>

#include "testing/machine_test.h"
#include "vcl/Registry.h"

namespace {

using RegistryTest = w9x::test::MachineFilesTest;

// The bar goes between entries only, so two entries "a" and "b" give "a|b".
String Joined(const TStrings &list) {
  String r;
  for (int i = 0; i < list.Count(); ++i) r += (i ? "|" : "") + list[i];
  return r;
}

// Writes a value of any type straight through the machine's functions.
void RawValue(HKEY root, const char *key, const char *name, DWORD type, const void *data, DWORD size) {
  // ASSERT_EQ needs a function that returns void, and a failure here ends only this helper, not
  // the test that called it.
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(RegistryTest, RootKeyDefaultsToCurrentUserAndChangingItClosesTheKey) {
  TRegistry reg;
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  ASSERT_TRUE(reg.OpenKey("\\software\\microsoft\\internet explorer\\toolbar", true));
  EXPECT_NE(reg.CurrentKey(), nullptr);
  // The path is reported without its leading backslash.
  EXPECT_EQ(reg.CurrentPath(), "software\\microsoft\\internet explorer\\toolbar");
  reg.SetRootKey(HKEY_CURRENT_USER);  // the same root: the key stays open
  EXPECT_NE(reg.CurrentKey(), nullptr);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  EXPECT_EQ(reg.CurrentPath(), "");
}

TEST_F(RegistryTest, OpenKeyPathsFromTheRootOrTheCurrentKey) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // A refused open on a fresh object leaves no key open, so the next call must still start from
  // the root.
  EXPECT_FALSE(reg.OpenKey("\\software\\Kestrove", false));  // not there, not created
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  ASSERT_TRUE(reg.OpenKey("\\software\\Kestrove", true));
  ASSERT_TRUE(reg.OpenKey("Sub\\Deeper", true));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "software\\Kestrove\\Sub\\Deeper");
  // The leading backslash makes this a path from the root, although Sub\Deeper is open at this
  // point.
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\kestrove", false));  // names in any case
  // CurrentPath repeats the spelling passed to OpenKey, not the one the key was created with.
  EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\kestrove");
  // KeyExists follows the same rule as OpenKey: without a leading backslash the path starts at the
  // open key.
  EXPECT_TRUE(reg.KeyExists("sub\\deeper"));
  EXPECT_TRUE(reg.KeyExists("\\software\\kestrove\\sub"));
  EXPECT_FALSE(reg.KeyExists("\\software\\nothing"));
  EXPECT_TRUE(reg.HasSubKeys());
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  ASSERT_TRUE(reg.OpenKey("software", false));  // relative with nothing open: from the root
  EXPECT_EQ(reg.CurrentPath(), "software");
}

TEST_F(RegistryTest, StringsReadBackAndMissingValuesReadEmpty) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("\\software\\microsoft\\windows\\currentversion", true));
  // Reading an absent string does not throw, so a caller that must tell absent from empty has to
  // ask ValueExists.
  EXPECT_EQ(reg.ReadString("systemroot"), "");
  EXPECT_FALSE(reg.ValueExists("systemroot"));
  reg.WriteString("SystemRoot", "C:\\WINDOWS");
  EXPECT_TRUE(reg.ValueExists("systemroot"));
  EXPECT_EQ(reg.ReadString("systemroot"), "C:\\WINDOWS");
  EXPECT_EQ(reg.GetDataType("systemroot"), rdString);
  // The size counts the terminating null: C:\WINDOWS has 10 characters, which makes 11. An absent
  // value gives -1 instead.
  EXPECT_EQ(reg.GetDataSize("systemroot"), 11);
  EXPECT_EQ(reg.GetDataSize("none"), -1);
  reg.WriteString("empty", "");
  EXPECT_EQ(reg.ReadString("empty"), "");
  EXPECT_TRUE(reg.ValueExists("empty"));
  reg.WriteExpandString("exp", "%windir%\\x");
  // ReadString hands back the text with %windir% unexpanded; only the data type shows that it is
  // expandable.
  EXPECT_EQ(reg.ReadString("exp"), "%windir%\\x");
  EXPECT_EQ(reg.GetDataType("exp"), rdExpandString);
  // Another accessor sees the write at once.
  TRegistry other;
  other.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(other.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion", false));
  EXPECT_EQ(other.ReadString("SYSTEMROOT"), "C:\\WINDOWS");
}

TEST_F(RegistryTest, ErrorTextsNameTheValue) {
  const DWORD number = 7;
  RawValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Number", REG_DWORD, &number, 4);
  RawValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Blob", REG_BINARY, "\x01\x02", 2);
  // With no data at all the value is still binary, so the type decides the refusal and not the
  // length.
  RawValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "EmptyBlob", REG_BINARY, "", 0);
  TRegistry reg;
  // No SetRootKey is needed, since the default root is the one RawValue wrote under.
  ASSERT_TRUE(reg.OpenKey("\\Control Panel\\Desktop", true));
  struct Case {
    const char *what;
    std::function<void()> call;
    const char *message;
  } cases[] = {
      {"dword as string", [&] { reg.ReadString("Number"); }, "Invalid data type for 'Number'"},
      {"binary as string", [&] { reg.ReadString("Blob"); }, "Invalid data type for 'Blob'"},
      {"empty binary as string", [&] { reg.ReadString("EmptyBlob"); }, "Invalid data type for 'EmptyBlob'"},
      {"string as integer", [&] { reg.WriteString("Wallpaper", "x"); reg.ReadInteger("Wallpaper"); },
       "Invalid data type for 'Wallpaper'"},
      {"missing integer", [&] { reg.ReadInteger("Nothing"); }, "Failed to get data for 'Nothing'"},
  };
  // ADD_FAILURE does not end the test, so the remaining cases still run after one that fails to
  // throw.
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const ERegistryException &e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // With no key open, only the write throws. The read, the existence check and the deletion report
  // through their results.
  TRegistry closed;
  try {
    closed.WriteString("Wallpaper", "x");
    FAIL();
  } catch (const ERegistryException &e) {
    EXPECT_EQ(e.Message(), "Failed to set data for 'Wallpaper'");
  }
  EXPECT_EQ(closed.ReadString("Wallpaper"), "");
  EXPECT_FALSE(closed.ValueExists("Wallpaper"));
  EXPECT_FALSE(closed.DeleteValue("Wallpaper"));
}

TEST_F(RegistryTest, IntegersBooleansAndBinaryData) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Test", true));
  reg.WriteInteger("n", -5);
  EXPECT_EQ(reg.ReadInteger("N"), -5);
  EXPECT_EQ(reg.GetDataType("n"), rdInteger);
  reg.WriteBool("b", true);
  EXPECT_TRUE(reg.ReadBool("b"));
  // The data starts with a null byte, so its length has to be passed and cannot be taken from the
  // string.
  reg.WriteBinaryData("bin", "\x00\x01\x02", 3);
  char buf[8] = {};
  EXPECT_EQ(reg.ReadBinaryData("bin", buf, 8), 3);
  EXPECT_EQ(buf[2], 2);
  // A buffer of 2 for 3 stored bytes throws rather than returning a shortened value.
  EXPECT_THROW(reg.ReadBinaryData("bin", buf, 2), ERegistryException);
  // An absent value reads as 0 bytes here, while ReadInteger throws for one.
  EXPECT_EQ(reg.ReadBinaryData("none", buf, 8), 0);
}

TEST_F(RegistryTest, ValueAndKeyNamesAndDeletion) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("\\software\\Kestrove", true));
  reg.WriteString("Kestrove Vendrasil", "C:\\Program Files\\Kestrove\\Tessivar.exe");
  reg.WriteString("Other Tool", "C:\\Tools\\other.exe");
  TStringList names;
  // The old entry must be gone after the call: GetValueNames replaces the list's content and does
  // not append to it.
  names.Add("stale");
  reg.GetValueNames(&names);
  EXPECT_EQ(Joined(names), "Kestrove Vendrasil|Other Tool");
  EXPECT_TRUE(reg.DeleteValue("other tool"));
  EXPECT_FALSE(reg.DeleteValue("other tool"));
  reg.GetValueNames(&names);
  EXPECT_EQ(Joined(names), "Kestrove Vendrasil");

  // One call creates every level of the path, so KestroveVendrasil has a subkey and a value below
  // it when it is deleted later.
  ASSERT_TRUE(reg.OpenKey("\\software\\microsoft\\windows\\currentversion\\Uninstall\\KestroveVendrasil\\Deep", true));
  reg.WriteString("x", "y");
  ASSERT_TRUE(reg.OpenKey("\\software\\microsoft\\windows\\currentversion\\Uninstall", false));
  ASSERT_TRUE(reg.OpenKey("\\software\\microsoft\\windows\\currentversion\\Uninstall\\Keep", true));
  // Creating Keep left Keep open. Uninstall has to be the open key again, since GetKeyNames lists
  // what lies directly below the open key.
  ASSERT_TRUE(reg.OpenKey("\\software\\microsoft\\windows\\currentversion\\Uninstall", false));
  reg.GetKeyNames(&names);
  // The keys come in the order they were created; alphabetically Keep would be first.
  EXPECT_EQ(Joined(names), "KestroveVendrasil|Keep");
  EXPECT_TRUE(reg.DeleteKey("kestrovevendrasil"));  // with everything under it
  EXPECT_FALSE(reg.KeyExists("KestroveVendrasil"));
  EXPECT_FALSE(reg.DeleteKey("KestroveVendrasil"));
  reg.GetKeyNames(&names);
  EXPECT_EQ(Joined(names), "Keep");
  // An empty name deletes nothing rather than the open key or the root.
  EXPECT_FALSE(reg.DeleteKey(""));
  EXPECT_FALSE(reg.DeleteKey("\\"));
  EXPECT_TRUE(reg.KeyExists("Keep"));
  EXPECT_TRUE(reg.KeyExists("\\software\\Kestrove"));
  // A path from the root deletes where it points, whatever key is open.
  EXPECT_TRUE(reg.DeleteKey("\\software\\microsoft\\windows\\currentversion\\Uninstall\\Keep"));
  // Uninstall is still the open key, so the relative name looks at the place the full path pointed
  // to.
  EXPECT_FALSE(reg.KeyExists("Keep"));
}

}  // namespace
