// The windows' make-up before anything runs: sizes, styles, captions, hints and initial values.
#include <QWidget>

#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit4.h"
#include "frontend/Unit5.h"
#include "frontend/Unit6.h"
#include "frontend/options.h"
#include "support/tessivar_fixture.h"
#include "vcl/qt/Controls.h"
#include "win/winuser.h"

namespace {

// Checks what the constructors leave behind, before the first category switch. Each test has the
// fixture create the forms and then reads their properties through the global form pointers. The
// expected values are literals, odd spellings and trailing spaces included, so changing a caption
// or size in a constructor means changing it here too.
class MakeUpTest : public TessivarFixture {};

TEST_F(MakeUpTest, FormsAreMadeInTheProgramsOrder) {
  CreateForms();
  // An assertion rather than an expectation, because the indexed reads below need all six forms to
  // exist.
  ASSERT_EQ(Screen->FormCount(), 6);
  // The first form created becomes the application's main form, so the order of creation decides
  // this as well.
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(Screen->Forms(0), Form1);
  EXPECT_EQ(Screen->Forms(1), Main);
  EXPECT_EQ(Screen->Forms(2), Form5);
  EXPECT_EQ(Screen->Forms(3), Form4);
  EXPECT_EQ(Screen->Forms(4), Form6);
  EXPECT_EQ(Screen->Forms(5), Options1);
  // The casts give the braced list a single element type, which the loop requires. Form1 is left
  // out, so nothing is claimed here about the splash being visible.
  for (TCustomForm *f : {static_cast<TCustomForm *>(Main), static_cast<TCustomForm *>(Form4),
                         static_cast<TCustomForm *>(Form5), static_cast<TCustomForm *>(Form6),
                         static_cast<TCustomForm *>(Options1)})
    EXPECT_FALSE(f->Visible()) << f->Name();
}

TEST_F(MakeUpTest, MainWindowBeforeTheFirstSwitch) {
  CreateForms();
  // This mask holds only until the first switch, when Logobutton or soundbutton sets the
  // category's own.
  EXPECT_EQ(Main->FileListBox1->Mask(), "iiiiiiii.iii");
  EXPECT_TRUE(Main->FileListBox1->MultiSelect());
  EXPECT_EQ(Main->FileListBox1->Hint(), "Files in the current directory.\r\n Press Right Mouse Button For Options");
  // The trailing space belongs to the initial text; the items Logobutton adds later have none.
  EXPECT_EQ(Main->MainComboBox->Text(), "Boot ");
  EXPECT_EQ(Main->MainComboBox->Items()->Strings(0), "Boot ");
  EXPECT_FALSE(Main->SaveAll->Enabled());
  EXPECT_TRUE(Main->mainActivated->Checked());
  EXPECT_TRUE(Main->save->Visible());
  EXPECT_FALSE(Main->Panel4->Visible());
  EXPECT_FALSE(Main->FindAdd->Visible());
  // At 327 pixels high, the panel ends at -6 and so lies wholly above the window. The switching
  // code later parks it at -350.
  EXPECT_EQ(Main->Currentpanel->Top(), -333);
  EXPECT_EQ(Main->Currentpanel->Width(), 366);
  EXPECT_EQ(Main->Currentpanel->Height(), 327);
  // The doubled ampersand shows as a single one; one alone would underline the next letter as a
  // shortcut.
  EXPECT_EQ(Main->Findandadd->Caption(), "Find&&Add");
  EXPECT_EQ(Main->Speedbutton9->Hint(), "Click Here To Change Screen Saver Options");
  EXPECT_EQ(Main->Restor->Hint(), "Click Here To Restore You Defalt Logos");
  EXPECT_EQ(Main->Label13->Caption(), "Error File");
  EXPECT_EQ(Main->soundtimer->Interval(), 1u);
  EXPECT_FALSE(Main->soundtimer->Enabled());
  const char *masks[] = {"*.bmp", "*.dib", "*.gif", "*.jpg", "*.emf", "*.wmf"};
  TCheckBox *boxes[] = {Main->CheckBox1, Main->CheckBox2, Main->CheckBox3,
                        Main->CheckBox4, Main->CheckBox5, Main->CheckBox6};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(boxes[i]->Caption(), masks[i]);
    EXPECT_TRUE(boxes[i]->Checked());
  }
  // The handlers find their category through the name of the current store. If a store's name and
  // its table entry differed, that lookup would fail and changes to the schedule or activation
  // would not be written.
  for (const TCategoryInfo &info : CategoryTable()) {
    TListBox *store = Main->Store(info.Category);
    EXPECT_EQ(store->Name(), info.StoreName);
    EXPECT_FALSE(store->Visible());
    EXPECT_GE(store->Top(), Main->ClientHeight());
    EXPECT_EQ(Main->CategoryButton(info.Category)->Name(), info.ButtonName);
    EXPECT_EQ(Main->CategoryButton(info.Category)->GroupIndex(), 1);
  }
  // Shares the group of the category buttons but is checked on its own, as it is not among the
  // buttons that call SwitchCategory.
  EXPECT_EQ(Main->Speedbutton7->GroupIndex(), 1);
  EXPECT_EQ(Main->FilePopup->BarCaption(), "Tessivar  4.0");
  EXPECT_EQ(Main->FilePopup->BarWidth(), 17);
  EXPECT_EQ(Main->Listpopup->BarCaption(), "Tessivar  2000");
  EXPECT_EQ(Main->Listpopup->BarFont()->Color(), clYellow);
  EXPECT_EQ(Main->MainList->PopupMenu(), Main->Listpopup);
  EXPECT_EQ(Main->FileListBox1->PopupMenu(), Main->FilePopup);
}

TEST_F(MakeUpTest, OtherWindows) {
  CreateForms();
  EXPECT_EQ(Form4->Caption(), "About");
  EXPECT_EQ(Form4->ClientWidth(), 348);
  EXPECT_EQ(Form4->ClientHeight(), 394);
  EXPECT_EQ(Form4->OK->Caption(), "&Ok");
  EXPECT_FALSE(Form4->LMDScrollText1->Active());
  EXPECT_EQ(Form4->LMDScrollText1->Interval(), 50);
  EXPECT_EQ(Form4->LMDScrollText1->Steps(), 600);

  EXPECT_EQ(Form5->Label1->Caption(), "No Animation");
  EXPECT_EQ(Form5->Label1->Font()->Height(), -107);
  EXPECT_EQ(Form5->Timer1->Interval(), 100u);
  EXPECT_FALSE(Form5->Timer1->Enabled());
  EXPECT_TRUE(Form5->KeyPreview());
  // CreateParams runs when the window handle is created, so the style can be read only after this
  // call.
  Form5->HandleNeeded();
  // WS_POPUP, 0x80000000, plus WS_MAXIMIZE, 0x01000000. Testing for equality also shows that no
  // inherited style bit is left.
  EXPECT_EQ(Form5->WindowParams().Style, DWORD(0x81000000));

  EXPECT_EQ(Form6->Caption(), "Viewer");
  EXPECT_EQ(Form6->ClientWidth(), 680);
  EXPECT_EQ(Form6->ClientHeight(), 453);
  EXPECT_EQ(Form6->Speedbutton4->Caption(), "&View Animation");
  EXPECT_EQ(Form6->Label6->Caption(), "Animation will work only if the system is on 8bit(256) color");
  EXPECT_TRUE(Form6->CheckBox1->Checked());
  EXPECT_TRUE(Form6->BlackRadio->Checked());
  EXPECT_FALSE(Form6->WhiteRadio->Checked());
  EXPECT_EQ(Form6->Panel1->Left(), 8);
  EXPECT_EQ(Form6->Panel1->Width(), 537);

  EXPECT_EQ(Options1->Caption(), "Options");
  EXPECT_EQ(Options1->ClientWidth(), 299);
  EXPECT_EQ(Options1->ClientHeight(), 267);
  // Stops the test if a page is missing, since the loop reads pages 0 to 4.
  ASSERT_EQ(Options1->Notebook->PageCount(), 5);
  const char *pages[] = {"General", "Skins", "Colors", "Auto Run", "Info"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Options1->Notebook->Page(i)->Caption(), pages[i]);
  EXPECT_EQ(Options1->Notebook->ActivePage(), "General");
  // The sum is where the tab row ends; 0 is the limit, with the row ending exactly at the window's
  // top edge. A top of -20 with tabs 20 pixels high gives 0.
  EXPECT_LE(Options1->Notebook->Top() + Options1->Notebook->TabHeight(), 0) << "tab row outside the window";
  EXPECT_TRUE(Options1->Traybutton1->Pressed());
  EXPECT_FALSE(Options1->Traybutton2->Pressed());
  // The stored choice has to agree with the button that starts out pressed, Traybutton1.
  EXPECT_EQ(Options1->TrayChoice, "1");
  EXPECT_EQ(Options1->Runappbutton->Caption(), "Apilcation Name");
  EXPECT_TRUE(Options1->showpreview->Checked());
  EXPECT_EQ(Options1->OpenPictureDialog1->Filter(), "Bitmaps (*.bmp)|*.bmp");
}

}  // namespace

namespace {

// The main window's and the options dialog's hints show as tooltips; the viewer and the About
// box have none to show.
TEST_F(MakeUpTest, HintsShowAsTooltips) {
  CreateForms();
  EXPECT_EQ(vcl::qt::WidgetOf(Main->Speedbutton1)->toolTip().toStdString(), "Click Here To Change Startup Logo Options");
  EXPECT_EQ(vcl::qt::WidgetOf(Main->DriveComboBox1)->toolTip().toStdString(), "Select Drive");
  EXPECT_EQ(vcl::qt::WidgetOf(Main->FileListBox1)->toolTip().toStdString(),
            "Files in the current directory.\n Press Right Mouse Button For Options");
  EXPECT_TRUE(Options1->ShowHint());
  EXPECT_FALSE(Form4->ShowHint());
  EXPECT_FALSE(Form6->ShowHint());
}

}  // namespace
