// The main window's life: the save question of the close box and of "Exit", what the close
// frees, and the screen-saver previews ended at destruction (real processes).
#include <string>
#include <vector>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "testing/machine_processes.h"
#include "support/tessivar_fixture.h"
#include "vcl/Forms.h"
#include "vcl/IniFiles.h"
#include "vcl/Testing.h"
#include "win/windows.h"

namespace {

class LifeTest : public TessivarFixture {
protected:
  // The start-up logo list shown with one entry more than Listfiles.ini holds, and the
  // unsaved flag set as an edit sets it.
  void EditWithoutSaving() {
    SetProfile(ListsIni(), "Startup", "C:\\OLD.BMP", "Logo");
    StartUp();
    Main->MainList->Items()->Add("C:\\NEW.BMP");
    Main->SaveAll->SetEnabled(true);
  }
  bool Saved() const { return Profile(ListsIni(), "Startup", "C:\\NEW.BMP") == "Logo"; }
  void ExpectTheQuestion() const {
    ASSERT_FALSE(VclTest::AskedBoxes().empty());
    const VclTest::AskedBox &box = VclTest::AskedBoxes()[0];
    EXPECT_EQ(box.Kind, VclTest::BoxKind::MessageDlg);
    EXPECT_EQ(box.Text, "Do you want to save the changes?");
    EXPECT_EQ(box.Type, mtConfirmation);
    EXPECT_EQ(box.Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(box.HelpCtx, 1);
  }
  // Listfiles.ini refuses writes from now on.
  void ListsFileRefusesWrites() const { SetFileAttributesA(ListsIni().c_str(), FILE_ATTRIBUTE_READONLY); }
  std::string WriteError() const { return "Unable to write to " + Form1->ListsIni->FileName() + "."; }
};

TEST_F(LifeTest, ClosingWithoutUnsavedChangesAsksNothingAndFreesTheSharedObjects) {
  StartUp();
  Main->Close();
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Form1->ListsIni, nullptr);
  EXPECT_EQ(Main->MPEGPlayer1, nullptr);
  EXPECT_EQ(Form1->Reg, nullptr);
  EXPECT_NE(Form1->ConfigIni, nullptr) << "the settings file is not freed here";
}

struct AnswerCase {
  const char *name;
  int answer;
  bool saves;
};

void PrintTo(const AnswerCase &c, std::ostream *os) { *os << c.name; }

class CloseQuestionTest : public LifeTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CloseQuestionTest, TheAnswerDecidesTheSaveAndTheWindowCloses) {
  const AnswerCase &c = GetParam();
  EditWithoutSaving();
  VclTest::QueueBoxAnswer(c.answer);
  Main->Close();
  ExpectTheQuestion();
  EXPECT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(Saved(), c.saves);
  EXPECT_EQ(Main->SaveAll->Enabled(), !c.saves);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Form1->ListsIni, nullptr);
}

TEST_P(CloseQuestionTest, ExitAsksTheSameQuestionAndEndsTheRun) {
  const AnswerCase &c = GetParam();
  EditWithoutSaving();
  VclTest::QueueBoxAnswer(c.answer);
  VclTest::UserClick(Main->Exit);
  ExpectTheQuestion();
  EXPECT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(Saved(), c.saves);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_NE(Form1->ListsIni, nullptr) << "Exit frees nothing; the close handler does not run";
  EXPECT_NE(Main->MPEGPlayer1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestionTest,
                         ::testing::Values(AnswerCase{"Yes", IDYES, true}, AnswerCase{"No", IDNO, false},
                                           AnswerCase{"DialogClosed", IDCANCEL, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LifeTest, AFailingSaveKeepsTheWindowOpenWithTheErrorShown) {
  EditWithoutSaving();
  ListsFileRefusesWrites();
  VclTest::QueueBoxAnswer(IDYES);
  Main->Close();
  ExpectTheQuestion();
  ASSERT_EQ(VclTest::AskedBoxes().size(), 2u);
  EXPECT_EQ(VclTest::AskedBoxes()[1].Text, WriteError());
  EXPECT_EQ(VclTest::AskedBoxes()[1].Icon(), MB_ICONHAND);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(Main->SaveAll->Enabled()) << "the unsaved flag stays set";
  EXPECT_NE(Form1->ListsIni, nullptr);
  EXPECT_NE(Main->MPEGPlayer1, nullptr);

  // Once the file can be written again, the next close saves and ends the run.
  SetFileAttributesA(ListsIni().c_str(), FILE_ATTRIBUTE_NORMAL);
  VclTest::ClearAsked();
  VclTest::QueueBoxAnswer(IDYES);
  Main->Close();
  EXPECT_TRUE(Saved());
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(LifeTest, ExitWithAFailingSaveKeepsTheProgramRunning) {
  EditWithoutSaving();
  ListsFileRefusesWrites();
  VclTest::QueueBoxAnswer(IDYES);
  VclTest::UserClick(Main->Exit);
  ASSERT_EQ(VclTest::AskedBoxes().size(), 2u);
  EXPECT_EQ(VclTest::AskedBoxes()[1].Text, WriteError());
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(Main->SaveAll->Enabled());
}

TEST_F(LifeTest, ExitWithoutUnsavedChangesEndsAtOnce) {
  StartUp();
  Main->Exit->Click();
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  EXPECT_TRUE(Application->Terminated());
  EXPECT_NE(Form1->ListsIni, nullptr);
}

TEST_F(LifeTest, TheDropTargetIsRegisteredOnTheListForTheWholeLife) {
  StartUp();
  EXPECT_EQ(Main->DropFileTarget1->Target(), Main->MainList);
  Main->FormDestroy(Main);
  EXPECT_EQ(Main->DropFileTarget1->Target(), nullptr);
}

// ---------------------------------------------------------------- previews at destruction

class PreviewEndTest : public LifeTest {
protected:
  // Starts the test program installed as a screen saver at winPath; its pid once it runs.
  DWORD StartSaver(const std::string &winPath) {
    machine_->InstallProgram(w9x::TestMachine::TestProgram(), winPath);
    const DWORD pid = machine_->StartReady("\"" + winPath + "\" /p123");
    EXPECT_NE(pid, 0u) << winPath;
    return pid;
  }
};

TEST_F(PreviewEndTest, DestructionEndsTheListPreviewAndTheInstalledSaverOnly) {
  StartUp();
  const DWORD listed = StartSaver("C:\\SAVERS\\DRIFT.SCR");
  const DWORD installed = StartSaver("C:\\WINDOWS\\KVZscr.scr");
  const DWORD other = StartSaver("C:\\SAVERS\\OTHER.SCR");
  ASSERT_EQ(w9x::test::Running("C:\\SAVERS\\OTHER.SCR"), std::vector<DWORD>{other});
  Main->PreviewSaver = "C:\\SAVERS\\DRIFT.SCR";
  DestroyForms();
  EXPECT_TRUE(w9x::test::Ends(listed));
  EXPECT_TRUE(w9x::test::Ends(installed));
  EXPECT_EQ(w9x::test::Running("C:\\SAVERS\\OTHER.SCR"), std::vector<DWORD>{other})
      << "a saver the window did not preview keeps running";
}

TEST_F(PreviewEndTest, ABrowserPreviewNamedByItsBareNameEndsToo) {
  StartUp();
  const DWORD browsed = StartSaver("C:\\SAVERS\\DRIFT.SCR");
  Main->PreviewSaver = "DRIFT.SCR";
  DestroyForms();
  EXPECT_TRUE(w9x::test::Ends(browsed));
}

}  // namespace
