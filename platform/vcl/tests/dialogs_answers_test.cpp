// Message dialogs, confirmation boxes, file and colour dialogs answered by the test.
#include <gtest/gtest.h>

#include "support/forms_fixture.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtDlgs.h"

namespace {

using DialogsTest = FormsTest;

// Checks message boxes, file dialogs and colour dialogs without a person at the screen. A test
// queues an answer through VclTest, opens the dialog from code, and then looks at both the result
// and the record of what was asked. The answer has to be queued before the call. With an empty
// queue a message box gives its default button and a file dialog counts as cancelled.
TEST_F(DialogsTest, MessageDlgCaptionsIconsAndAnswers) {
  struct Case {
    TMsgDlgType type;
    const char *caption;
    int icon;
  } cases[] = {
      {mtWarning, "Warning", MB_ICONEXCLAMATION},
      {mtError, "Error", MB_ICONHAND},
      {mtInformation, "Information", MB_ICONASTERISK},
      {mtConfirmation, "Confirmation", MB_ICONQUESTION},
  };
  for (const Case &c : cases) {
    // The record grows with each box, so it is emptied on each pass to keep the size at 1 and the
    // new box at index 0.
    VclTest::ClearAsked();
    VclTest::QueueBoxAnswer(mrNo);
    EXPECT_EQ(MessageDlg("Do you want to save the changes?", c.type, mbYesNoCancel, 0), mrNo);
    ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
    const VclTest::AskedBox &b = VclTest::AskedBoxes()[0];
    EXPECT_EQ(b.Kind, VclTest::BoxKind::MessageDlg);
    EXPECT_EQ(b.Caption, c.caption);
    EXPECT_EQ(b.Icon(), c.icon);
    EXPECT_EQ(b.Text, "Do you want to save the changes?");
    EXPECT_TRUE(b.Buttons.Contains(mbCancel));
  }
  Application->SetTitle("Uninstall");
  // The custom type has no caption of its own and takes the application's title.
  EXPECT_EQ(Vcl::MsgDlgCaption(mtCustom), "Uninstall");
}

TEST_F(DialogsTest, UnansweredDialogsGiveTheirDefaultButton) {
  EXPECT_EQ(MessageDlg("?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0), mrYes);
  EXPECT_EQ(MessageDlg("?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0), mrOk);
  // With neither Yes nor OK among the buttons, the default falls to No and not to Cancel.
  EXPECT_EQ(MessageDlg("?", mtConfirmation, TMsgDlgButtons{mbNo, mbCancel}, 0), mrNo);
  // MB_DEFBUTTON2 picks the second button of Yes and No. The next case has no such flag and gives
  // its first button, Abort.
  EXPECT_EQ(Vcl::DefaultBoxAnswer(MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(Vcl::DefaultBoxAnswer(MB_ABORTRETRYIGNORE), IDABORT);
}

TEST_F(DialogsTest, ShowMessageUsesTheTitle) {
  Application->SetTitle("Kestrove Vendrasil 2000");
  ShowMessage("MPEG Dll Not Fond Mp3 Will not Be played");
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Caption, "Kestrove Vendrasil 2000");
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, "MPEG Dll Not Fond Mp3 Will not Be played");
}

TEST_F(DialogsTest, PictureDialogReturnsTheQueuedWindowsPaths) {
  TForm *f = new TForm(Application);
  TOpenPictureDialog *d = new TOpenPictureDialog(f);
  EXPECT_NE(d->Filter().find("*.bmp"), String::npos);
  d->SetFilter("Bitmaps (*.bmp)|*.bmp");
  d->SetInitialDir("C:\\WINDOWS");
  EXPECT_FALSE(d->Execute());  // nothing queued: cancelled
  VclTest::QueueFileDialogAnswer({"C:\\WINDOWS\\Clouds.bmp"});
  EXPECT_TRUE(d->Execute());
  EXPECT_EQ(d->FileName(), "C:\\WINDOWS\\Clouds.bmp");
  // The cancelled run is recorded too, so the answered one is at index 1.
  ASSERT_EQ(VclTest::AskedFileDialogs().size(), 2u);
  EXPECT_EQ(VclTest::AskedFileDialogs()[1].Filter, "Bitmaps (*.bmp)|*.bmp");
  EXPECT_EQ(VclTest::AskedFileDialogs()[1].InitialDir, "C:\\WINDOWS");

  // Several files only with multi-select.
  VclTest::QueueFileDialogAnswer({"C:\\a.bmp", "C:\\b.bmp"});
  EXPECT_TRUE(d->Execute());
  // Two files were queued, but without ofAllowMultiSelect just one is kept.
  EXPECT_EQ(d->Files()->Count(), 1);
  d->SetOptions(TOpenOptions{ofAllowMultiSelect});
  VclTest::QueueFileDialogAnswer({"C:\\a.bmp", "C:\\b.bmp"});
  EXPECT_TRUE(d->Execute());
  EXPECT_EQ(d->Files()->Count(), 2);
  // With several files, FileName is the first of them.
  EXPECT_EQ(d->FileName(), "C:\\a.bmp");
}

TEST_F(DialogsTest, ColorDialogTakesTheQueuedColour) {
  TForm *f = new TForm(Application);
  TColorDialog *d = new TColorDialog(f);
  d->SetColor(clRed);
  // An empty optional stands for Cancel, so Execute returns false and the colour set before is
  // kept.
  VclTest::QueueColorAnswer(std::nullopt);
  EXPECT_FALSE(d->Execute());
  EXPECT_EQ(d->Color(), clRed);
  VclTest::QueueColorAnswer(clNavy);
  EXPECT_TRUE(d->Execute());
  EXPECT_EQ(d->Color(), clNavy);
  // Counts the cancelled run as well as the accepted one.
  EXPECT_EQ(VclTest::AskedColorDialogs(), 2);
}

}  // namespace
