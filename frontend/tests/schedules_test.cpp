// Activation and schedule choices as config.ini stores them.
#include <string>

#include "w9x/testing.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "support/tessivar_fixture.h"
#include "vcl/Testing.h"
#include "win/sysinfo.h"

namespace {

// Picks schedules and activation in the main window and checks which strings end up in config.ini,
// under Randomizeon for the schedule and Randomize for the flag. The fixture sets the local date
// before a choice is made, which makes the stored date stamps predictable, and returns to the real
// clock afterwards. A table covers the choices by category; the single tests cover typed text,
// sound categories, label clicks and the moments at which the flag is written.
class ScheduleTest : public TessivarFixture {
protected:
  // The hour is fixed and the fields not set here, the weekday among them, stay zero; the casts
  // fit the 16-bit members of SYSTEMTIME.
  void SetToday(int year, int month, int day) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = 10;
    w9x::testing::SetLocalTime(t);
  }
  // The clock is restored here and not at the end of a test, so it also happens after a failed
  // assertion.
  void TearDown() override {
    w9x::testing::UseRealClock();
    TessivarFixture::TearDown();
  }
};

// The index is the zero-based item of the combo box, whose meaning depends on the category: item 3
// is Hour for wallpapers, savers and skins, but Month for shutdown logos and themes. The key names
// are spelled unevenly and must be given as stored.
struct ChoiceCase {
  TCategory category;
  int index;
  const char *kindKey;
  const char *dateKey;
  const char *kind;
  const char *date;
};

void PrintTo(const ChoiceCase &c, std::ostream *os) {
  *os << "{" << CategoryInfo(c.category).StoreName << ", item " << c.index << ", " << c.kind << "}";
}

class ScheduleChoiceTest : public ScheduleTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ScheduleChoiceTest, ChoiceStoresKindAndDateStamp) {
  const ChoiceCase &c = GetParam();
  // On 5 March, Day and Week both store the day as "05" and Month stores "03", each padded to two
  // digits. Hour stores "60" and Boot repeats its own name, whatever the date.
  SetToday(2026, 3, 5);
  StartUp();
  VclTest::UserClick(Main->CategoryButton(c.category));
  VclTest::UserChoose(Main->MainComboBox, c.index);
  EXPECT_EQ(Profile(ConfigIni(), "Randomizeon", c.kindKey), c.kind);
  EXPECT_EQ(Profile(ConfigIni(), "Randomizeon", c.dateKey), c.date);
}

// Test names join store name and kind, so a category may appear only once with each kind.
INSTANTIATE_TEST_SUITE_P(
    Choices, ScheduleChoiceTest,
    ::testing::Values(ChoiceCase{catStartupLogo, 0, "Startup", "SturtupDate", "Boot", "Boot"},
                      ChoiceCase{catStartupLogo, 1, "Startup", "SturtupDate", "Day", "05"},
                      ChoiceCase{catWaitLogo, 2, "wait", "waitDate", "Week", "05"},
                      ChoiceCase{catShutdownLogo, 3, "shutdown", "ShutdownDate", "Month", "03"},
                      ChoiceCase{catWallpaper, 3, "Wallpaper", "WallpaperDate", "Hour", "60"},
                      ChoiceCase{catScreenSaver, 3, "screensaver", "screensaverdate", "Hour", "60"},
                      ChoiceCase{catIE5Skin, 3, "ie5", "ie5Date", "Hour", "60"},
                      ChoiceCase{catIE5Skin, 1, "ie5", "ie5Date", "Day", "05"},
                      ChoiceCase{catTheme, 3, "Theme", "Themedate", "Month", "03"},
                      ChoiceCase{catTheme, 2, "Theme", "Themedate", "Week", "05"}),
    [](const auto &info) {
      return std::string(CategoryInfo(info.param.category).StoreName) + info.param.kind;
    });

TEST_F(ScheduleTest, DateStampFollowsTheDayOfTheChoice) {
  // Day 31 and month 12 cannot be mistaken for each other, so the second choice shows that the
  // stamp changes from day to month with the kind.
  SetToday(2026, 12, 31);
  StartUp();
  VclTest::UserChoose(Main->MainComboBox, 1);
  EXPECT_EQ(Profile(ConfigIni(), "Randomizeon", "startup"), "Day");
  EXPECT_EQ(Profile(ConfigIni(), "Randomizeon", "SturtupDate"), "31");
  VclTest::UserChoose(Main->MainComboBox, 3);
  EXPECT_EQ(Profile(ConfigIni(), "Randomizeon", "SturtupDate"), "12");
  // The kind key is written "Startup" and read "startup": one key, shown again at the next switch.
  VclTest::UserClick(Main->Speedbutton2);
  VclTest::UserClick(Main->Speedbutton1);
  EXPECT_EQ(Main->MainComboBox->Text(), "Month");
}

TEST_F(ScheduleTest, TypedTextStoresNothing) {
  StartUp();
  // The text equals a real item, yet only choosing an item from the list stores a schedule.
  VclTest::UserType(Main->MainComboBox, "Day");
  EXPECT_EQ(Profile(ConfigIni(), "Randomizeon", "Startup"), "");
  EXPECT_EQ(Profile(ConfigIni(), "Randomizeon", "SturtupDate"), "");
}

TEST_F(ScheduleTest, SoundCategoriesStoreNoSchedule) {
  StartUp();
  auto before = ReadFile(ConfigIni());
  VclTest::UserClick(Main->Speedbutton5);
  EXPECT_EQ(Main->MainComboBox->Items()->Count(), 0);
  EXPECT_EQ(Main->MainComboBox->Text(), "Boot");
  VclTest::UserType(Main->MainComboBox, "Week");
  EXPECT_EQ(Profile(ConfigIni(), "Randomizeon", "start"), "");
  EXPECT_EQ(Profile(ConfigIni(), "Randomizeon", "startDate"), "");
}

TEST_F(ScheduleTest, ActivationBoxAndItsLabelStoreTheFlag) {
  // Stored before StartUp so that the box starts checked and the first click turns it off.
  SetProfile(ConfigIni(), "Randomize", "startup", "true");
  StartUp();
  ASSERT_TRUE(Main->mainActivated->Checked());
  VclTest::UserClick(Main->Label1);
  EXPECT_FALSE(Main->mainActivated->Checked());
  EXPECT_EQ(Profile(ConfigIni(), "Randomize", "startup"), "false");
  // Switching activation off also disables the list and hides the save button; switching it on
  // reverses both.
  EXPECT_FALSE(Main->MainList->Enabled());
  EXPECT_FALSE(Main->save->Visible());
  VclTest::UserClick(Main->mainActivated);
  EXPECT_TRUE(Main->mainActivated->Checked());
  EXPECT_EQ(Profile(ConfigIni(), "Randomize", "startup"), "true");
  EXPECT_TRUE(Main->MainList->Enabled());
  EXPECT_TRUE(Main->save->Visible());
}

TEST_F(ScheduleTest, SwitchWritesOnlyWhenTheBoxChanges) {
  SetProfile(ConfigIni(), "Randomize", "startup", "true");
  // Only lower-case "true" counts as activated. The odd spelling also serves as a marker, since
  // any write would replace it.
  SetProfile(ConfigIni(), "Randomize", "shutdown", "TRUE");
  StartUp();
  // Activated to missing: "false" is stored for the new category.
  VclTest::UserClick(Main->Speedbutton2);
  EXPECT_EQ(Profile(ConfigIni(), "Randomize", "wait"), "false");
  // Not activated to not activated: nothing is written, so "TRUE" stays as it was.
  VclTest::UserClick(Main->Speedbutton3);
  EXPECT_EQ(Profile(ConfigIni(), "Randomize", "shutdown"), "TRUE");
  EXPECT_FALSE(Main->mainActivated->Checked());
  // Not activated to activated: "true" is stored again.
  VclTest::UserClick(Main->Speedbutton1);
  EXPECT_EQ(Profile(ConfigIni(), "Randomize", "startup"), "true");
  EXPECT_TRUE(Main->MainList->Enabled());
}

TEST_F(ScheduleTest, StartUpBringsTheBoxInLineWithTheStoredFlag) {
  StartUp();
  EXPECT_FALSE(Main->mainActivated->Checked());
  EXPECT_EQ(Profile(ConfigIni(), "Randomize", "startup"), "false");
  EXPECT_FALSE(Main->MainList->Enabled());
}

TEST_F(ScheduleTest, OptionLabelsToggleTheirBoxes) {
  StartUp();
  // The whole file is compared, because toggling these two boxes must not store anything under any
  // key. Both start checked.
  auto before = ReadFile(ConfigIni());
  VclTest::UserClick(Main->Label3);
  EXPECT_FALSE(Main->Autocheck->Checked());
  VclTest::UserClick(Main->Label4);
  EXPECT_FALSE(Main->CheckAdd->Checked());
  VclTest::UserClick(Main->Label4);
  EXPECT_TRUE(Main->CheckAdd->Checked());
  EXPECT_EQ(ReadFile(ConfigIni()), before);
}

}  // namespace
