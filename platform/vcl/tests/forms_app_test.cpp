// The application object: error box, main form, close rules, activation, key preview,
// the idle loop and the end of Run through WM_QUIT.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <unistd.h>

#include <QApplication>
#include <QWidget>

#include "support/forms_fixture.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/Controls.h"
#include "win/windows.h"

namespace {

using AppTest = FormsTest;

// A full stop is added when the last character sorts after '.', which is 46. So '5' (53) and '\'
// (92) get one, while ')' (41), '-' (45) and a blank (32) do not; an empty message stays empty.
// The comparison has to be unsigned, since 0xE9 is 233 as an unsigned byte but -23 as a signed
// one.
TEST(ErrorBoxText, FullStopAfterLettersAndDigits) {
  struct Case {
    const char *message;
    const char *shown;
  } cases[] = {
      {"Cannot open file c:\\x.bmp", "Cannot open file c:\\x.bmp."},
      {"List index out of bounds (3)", "List index out of bounds (3)"},
      {"Error 5", "Error 5."},
      {"Done.", "Done."},
      {"Really?", "Really?."},  // '?' sorts after '.'
      {"Stop!", "Stop!"},       // '!' sorts before '.'
      {"Trailing blank ", "Trailing blank "},
      {"a-", "a-"},
      {"path\\", "path\\."},
      {"caf\xE9", "caf\xE9."},  // a character above 127 sorts after '.'
      {"", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(TApplication::ErrorBoxText(c.message), c.shown) << c.message;
}

TEST_F(AppTest, AnExceptionLeavingAHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
  Application->SetTitle("Kestrove Vendrasil 2000");
  TForm *f = new TForm(Application);
  TButton *b = new TButton(f);
  b->SetParent(f);
  int runs = 0;
  b->OnClick = [&](TObject *) {
    ++runs;
    throw EFOpenError("Cannot open file %s", {"c:\\nope.bmp"});
  };
  // Click returns normally although the handler throws. The second click shows that the button
  // still works after the first error.
  b->Click();
  b->Click();
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(VclTest::AskedBoxes().size(), 2u);
  const VclTest::AskedBox &box = VclTest::AskedBoxes()[0];
  EXPECT_EQ(box.Text, "Cannot open file c:\\nope.bmp.");
  EXPECT_EQ(box.Caption, "Kestrove Vendrasil 2000");
  EXPECT_EQ(box.Icon(), MB_ICONHAND);
  // Flags hold the buttons and the icon together; the mask leaves only the button bits for the
  // comparison.
  EXPECT_EQ(box.Flags & MB_TYPEMASK, MB_OK);
}

TEST_F(AppTest, SilentExceptionsAndForeignOnesThroughTheGuard) {
  // Guard returns true only when the call completes. EAbort ends it without a box, while an
  // exception from outside the library is shown with its own text and a full stop.
  EXPECT_FALSE(Vcl::Guard([] { throw EAbort(); }));
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  EXPECT_FALSE(Vcl::Guard([] { throw std::runtime_error("host failure"); }));
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Text, "host failure.");
  EXPECT_TRUE(Vcl::Guard([] {}));
}

TEST_F(AppTest, TitleDefaultsToTheProgramNameWithoutExtension) {
  // The test program is not a machine program: its own file name stands.
  EXPECT_EQ(Application->Title(), "vcl_tests");
  Application->ShowException(String("boom"));
  EXPECT_EQ(VclTest::AskedBoxes().back().Caption, "vcl_tests");
}

TEST_F(AppTest, TheApplicationWindowCarriesTheTitle) {
  HWND h = Application->Handle();
  ASSERT_NE(h, nullptr);
  Application->SetTitle("Kestrove Vendrasil 2000");
  // Finding the window by the new title shows that SetTitle also renames a window whose handle
  // already exists.
  EXPECT_EQ(FindWindowA("TApplication", "Kestrove Vendrasil 2000"), h);
}

TEST_F(AppTest, TheFirstFormCreatedIsTheMainForm) {
  TForm *a = nullptr;
  TForm *b = nullptr;
  Application->CreateForm(a);
  Application->CreateForm(b);
  // CreateForm fills in the pointer and makes the first form the main one. Neither form is shown
  // by it; Run does that for the main form.
  EXPECT_EQ(Application->MainForm(), a);
  EXPECT_FALSE(a->Visible());
  EXPECT_FALSE(b->Visible());
}

TEST_F(AppTest, CloseAsksCloseQueryThenActsOnTheCloseAction) {
  TForm *main = nullptr;
  TForm *other = nullptr;
  Application->CreateForm(main);
  Application->CreateForm(other);
  other->Show();
  ASSERT_TRUE(other->Visible());

  // Both handlers capture allow and action by reference, so each stage below changes only these
  // variables and calls Close again.
  bool allow = false;
  std::vector<std::string> order;
  other->OnCloseQuery = [&](TObject *, bool &can) {
    order.push_back("query");
    can = allow;
  };
  TCloseAction action = caHide;
  other->OnClose = [&](TObject *, TCloseAction &a) {
    order.push_back("close");
    EXPECT_EQ(a, caHide);  // the default for a form that is not the main form
    a = action;
  };
  other->Close();
  // A refused query ends Close at once: OnClose is not called, so "close" is missing from the
  // list.
  EXPECT_EQ(order, std::vector<std::string>{"query"});
  EXPECT_TRUE(other->Visible());

  allow = true;
  // caNone lets the query pass but keeps the form open.
  action = caNone;
  other->Close();
  EXPECT_TRUE(other->Visible());

  // Hiding a form other than the main one does not end the program.
  action = caHide;
  other->Close();
  EXPECT_FALSE(other->Visible());
  EXPECT_FALSE(Application->Terminated());

  action = caFree;
  bool destroyed = false;
  other->OnDestroy = [&](TObject *) { destroyed = true; };
  other->Show();
  other->Close();
  EXPECT_FALSE(destroyed);  // freed once the handler has returned
  // The deferred destruction happens in this message pass. After it the pointer other is dangling,
  // so only the screen's form count is checked.
  Application->ProcessMessages();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Screen->FormCount(), 1);
}

TEST_F(AppTest, ProcessingAllButInputLeavesCloseRequestsWaiting) {
  TForm *main = nullptr;
  Application->CreateForm(main);
  main->Show();
  bool delivered = false;
  QObject receiver;
  // A queued connection leaves the call in Qt's event queue until a message pass runs it, so it
  // stands for work that is not input.
  QMetaObject::invokeMethod(&receiver, [&] { delivered = true; }, Qt::QueuedConnection);
  PostMessageA(main->Handle(), WM_CLOSE, 0, 0);
  Application->ProcessMessagesExceptInput();
  EXPECT_TRUE(delivered);  // what is not input goes on
  EXPECT_FALSE(Application->Terminated());
  // The full pass takes up the waiting WM_CLOSE. It closes the main form, and that terminates the
  // application.
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(AppTest, ClosingTheMainFormTerminates) {
  TForm *main = nullptr;
  Application->CreateForm(main);
  main->Show();
  main->Close();
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(AppTest, AThrowingCloseQueryKeepsTheFormOpen) {
  TForm *main = nullptr;
  Application->CreateForm(main);
  // The handler throws without touching its bool argument. The exception counts as a refusal, and
  // the error is shown in one box.
  main->OnCloseQuery = [](TObject *, bool &) { throw Exception("no"); };
  main->Close();
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(VclTest::AskedBoxes().size(), 1u);
}

TEST_F(AppTest, OnActivateRunsOnEveryActivation) {
  TForm *a = new TForm(Application);
  TForm *b = new TForm(Application);
  int activations = 0, deactivations = 0;
  a->OnActivate = [&](TObject *) { ++activations; };
  a->OnDeactivate = [&](TObject *) { ++deactivations; };
  VclTest::ActivateForm(a);
  VclTest::ActivateForm(a);  // already active: nothing new
  EXPECT_EQ(activations, 1);
  VclTest::ActivateForm(b);
  // Activating b deactivates a first-hand: a's handler runs, its Active turns false and the screen
  // names b.
  EXPECT_EQ(deactivations, 1);
  EXPECT_FALSE(a->Active());
  EXPECT_EQ(Screen->ActiveForm(), b);
  VclTest::ActivateForm(a);
  EXPECT_EQ(activations, 2);
}

TEST_F(AppTest, ShowingAFormActivatesItThroughTheWindowSystem) {
  TForm *a = new TForm(Application);
  int activations = 0;
  a->OnActivate = [&](TObject *) { ++activations; };
  a->Show();
  // The activation arrives as an event from the window system, so it is seen only after the
  // messages are processed. Hide, by contrast, takes it away at once.
  Application->ProcessMessages();
  EXPECT_TRUE(a->Active());
  EXPECT_EQ(activations, 1);
  a->Hide();
  EXPECT_FALSE(a->Active());
}

TEST_F(AppTest, AMessageBoxOrDialogOfTheProgramDoesNotActivateTheFormAgain) {
  TForm *a = new TForm(Application);
  TForm *b = new TForm(Application);
  int activations = 0, deactivations = 0;
  a->OnActivate = [&](TObject *) { ++activations; };
  a->OnDeactivate = [&](TObject *) { ++deactivations; };
  a->Show();
  Application->ProcessMessages();
  ASSERT_EQ(activations, 1);
  // A window of the program that is no form (a colour dialog, a message box) comes and goes.
  auto *box = new QWidget(nullptr, Qt::Dialog);
  box->resize(100, 60);
  box->show();
  box->activateWindow();
  Application->ProcessMessages();
  // Makes sure that the dialog really took the activation; otherwise the checks after it would
  // pass without testing anything.
  ASSERT_EQ(QApplication::activeWindow(), box);
  EXPECT_TRUE(a->Active());
  EXPECT_EQ(Screen->ActiveForm(), a);
  delete box;
  // The form gets the window focus back, but as it never stopped being the active form, OnActivate
  // stays at one run.
  vcl::qt::WidgetOf(a)->activateWindow();
  Application->ProcessMessages();
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(deactivations, 0);
  // Another form does take the activation, and giving it back activates the first again.
  b->Show();
  Application->ProcessMessages();
  EXPECT_EQ(deactivations, 1);
  EXPECT_EQ(Screen->ActiveForm(), b);
  vcl::qt::WidgetOf(a)->activateWindow();
  Application->ProcessMessages();
  EXPECT_EQ(activations, 2);
}

TEST_F(AppTest, KeyPreviewRunsTheFormsKeyHandlerFirst) {
  TForm *f = new TForm(Application);
  TEdit *e = new TEdit(f);
  e->SetParent(f);
  std::vector<std::string> order;
  f->OnKeyDown = [&](TObject *, Word &key, TShiftState) { order.push_back("form " + std::to_string(key)); };
  e->OnKeyDown = [&](TObject *, Word &key, TShiftState) { order.push_back("edit " + std::to_string(key)); };
  VclTest::UserKey(e, 'A');
  // Without KeyPreview the form sees nothing; 65 is the code of 'A'.
  EXPECT_EQ(order, std::vector<std::string>{"edit 65"});

  order.clear();
  f->SetKeyPreview(true);
  VclTest::UserKey(e, VK_ESCAPE);
  // With it the form's handler runs before the control's, and both see the same key, 27 for
  // Escape.
  EXPECT_EQ(order, (std::vector<std::string>{"form 27", "edit 27"}));

  // A form handler that clears the key keeps it from the control.
  order.clear();
  f->OnKeyDown = [&](TObject *, Word &key, TShiftState) {
    order.push_back("form");
    // The key is passed by reference; set to 0, it is used up and the edit's handler is not
    // called.
    key = 0;
  };
  VclTest::UserKey(e, VK_RETURN);
  EXPECT_EQ(order, std::vector<std::string>{"form"});
}

TEST_F(AppTest, KeyPressCharactersReachTheFormFirstToo) {
  TForm *f = new TForm(Application);
  TEdit *e = new TEdit(f);
  e->SetParent(f);
  f->SetKeyPreview(true);
  std::string seen;
  f->OnKeyPress = [&](TObject *, char &k) { seen += std::string("f") + k; };
  e->OnKeyPress = [&](TObject *, char &k) { seen += std::string("e") + k; };
  VclTest::UserType(e, "ab");
  // Each character goes to the form and then to the edit before the next one starts. Neither
  // handler clears it, so both also reach the text.
  EXPECT_EQ(seen, "faeafbeb");
  EXPECT_EQ(e->Text(), "ab");
}

TEST_F(AppTest, IdlePassReportsDone) {
  // With no handler assigned there is nothing left to do, so the pass reports done. Otherwise the
  // result is what the handler leaves in its argument.
  EXPECT_TRUE(Application->RunIdlePass());
  int calls = 0;
  Application->OnIdle = [&](TObject *, bool &done) {
    ++calls;
    done = false;
  };
  EXPECT_FALSE(Application->RunIdlePass());
  EXPECT_EQ(calls, 1);
}

TEST_F(AppTest, AnIdleHandlerThatLeavesDoneFalseRunsAgainUntilTerminate) {
  TForm *main = nullptr;
  Application->CreateForm(main);
  int passes = 0;
  Application->OnIdle = [&](TObject *, bool &done) {
    done = false;
    if (++passes == 5) Application->Terminate();
  };
  Application->Run();
  // Terminate inside the fifth pass ends the loop without a sixth.
  EXPECT_EQ(passes, 5);
  EXPECT_TRUE(main->Visible());  // Run shows the main form
}

TEST_F(AppTest, AnIdleHandlerThatIsDoneWaitsForTheNextEvent) {
  TForm *main = nullptr;
  Application->CreateForm(main);
  TTimer *t = new TTimer(main);
  t->SetInterval(1);
  int ticks = 0, passes = 0;
  t->OnTimer = [&](TObject *) {
    if (++ticks == 3) Application->Terminate();
  };
  Application->OnIdle = [&](TObject *, bool &done) {
    ++passes;
    done = true;
  };
  // The timer must tick by itself here, so manual mode is lifted for this run. Switching the timer
  // off and on starts it again under the new mode.
  VclTest::SetManualTimers(false);
  t->SetEnabled(false);
  t->SetEnabled(true);
  Application->Run();
  // Restored before the checks, so a failure in them cannot leave self-running timers behind for
  // later tests.
  VclTest::SetManualTimers(true);
  EXPECT_EQ(ticks, 3);
  // Idle ran once per wake-up, not in a busy loop: a few passes per tick at most.
  EXPECT_GE(passes, 1);
  // Three ticks with up to four passes each, plus two to spare, allow 14; a busy loop would make
  // far more.
  EXPECT_LE(passes, 3 * 4 + 2);
}

TEST_F(AppTest, AnIdleHandlerThatAsksAgainIsPacedWhateverWakesTheLoop) {
  TForm *main = nullptr;
  Application->CreateForm(main);
  // A timer of one millisecond and a repaint per pass wake the loop far more often than the pace.
  TTimer *t = new TTimer(main);
  t->SetInterval(1);
  int ticks = 0;
  t->OnTimer = [&](TObject *) { ++ticks; };
  std::vector<std::chrono::steady_clock::time_point> passes;
  Application->OnIdle = [&](TObject *, bool &done) {
    done = false;
    // A steady clock never runs backwards, so the gaps between passes can be compared with the
    // pace.
    passes.push_back(std::chrono::steady_clock::now());
    main->Invalidate();
    if (passes.size() == 4) Application->Terminate();
  };
  VclTest::SetManualTimers(false);
  t->SetEnabled(false);
  t->SetEnabled(true);
  Application->Run();
  VclTest::SetManualTimers(true);
  ASSERT_EQ(passes.size(), 4u);
  // Four passes give three gaps, and each must last at least IdlePaceMs, however often the timer
  // or the repaint woke the loop.
  for (size_t i = 1; i < passes.size(); ++i)
    EXPECT_GE(passes[i] - passes[i - 1], std::chrono::milliseconds(TApplication::IdlePaceMs)) << i;
  // Only the idle handler is held back: timer events must still be handled while the next pass is
  // waiting.
  EXPECT_GT(ticks, 3) << "the events between the passes were handled";
}

TEST_F(AppTest, WmQuitPostedToAWindowOfTheProgramEndsRun) {
  TForm *main = nullptr;
  Application->CreateForm(main);
  main->SetCaption("Quit Me");
  HWND h = main->Handle();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "Quit Me"), h);
  // The message is posted before Run starts, so it must wait in the queue and end the loop once it
  // is read.
  ASSERT_TRUE(PostMessageA(h, WM_QUIT, 0, 0));
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(AppTest, WmQuitFromAnotherProcessEndsRun) {
  TForm *main = nullptr;
  Application->CreateForm(main);
  main->SetCaption("Control Panel");
  // Asking for the handle creates the window before the fork, so the child has something to find
  // by its title.
  ASSERT_NE(main->Handle(), nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HWND w = FindWindowA(nullptr, "Control Panel");
    // The child reports through its exit code, 0 when the window was found and the post succeeded.
    // _exit skips the exit handlers and buffered output it inherited from the test program.
    _exit(w && PostMessageA(w, WM_QUIT, 0, 0) ? 0 : 1);
  }
  int status = 0;
  // Waiting for the child first guarantees that the message has been posted before Run begins.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
}

class StyledForm : public TForm {
 public:
  explicit StyledForm(TComponent *owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetCaption("Logo");
    // Called last, once the border style and caption are set, so that creation is announced for a
    // finished form.
    DoCreate();
  }

 protected:
  void CreateParams(TCreateParams &p) override {
    TForm::CreateParams(p);
    // The style is assigned, not combined, so the bits chosen by the base class are dropped. The
    // base call still fills in the other fields.
    p.Style = WS_POPUP | WS_MAXIMIZE;
  }
};

TEST_F(AppTest, CreateParamsReplacesTheWindowStyle) {
  StyledForm *f = new StyledForm(Application);
  f->Show();
  // WS_POPUP is 0x80000000 and WS_MAXIMIZE 0x01000000; nothing else may remain.
  EXPECT_EQ(f->WindowParams().Style, 0x81000000u);
  // The maximize bit in the replaced style also decides the form's window state, though
  // SetWindowState was never called.
  EXPECT_EQ(f->WindowState(), wsMaximized);
  // The window class carries the name of the C++ class, without its namespace.
  EXPECT_EQ(FindWindowA("StyledForm", "Logo"), f->Handle());
}

TEST_F(AppTest, DefaultWindowStylesFollowBorderAndIcons) {
  TForm *f = new TForm(Application);
  f->SetBorderStyle(bsSingle);
  f->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
  f->SetFormStyle(fsStayOnTop);
  // Creates the window, and with it the parameters read below, without showing the form.
  f->HandleNeeded();
  DWORD s = f->WindowParams().Style;
  EXPECT_TRUE(s & WS_CAPTION);
  EXPECT_TRUE(s & WS_SYSMENU);
  EXPECT_TRUE(s & WS_MINIMIZEBOX);
  // biMaximize was left out of the icons, and a single border cannot be resized, so neither bit
  // may be set.
  EXPECT_FALSE(s & WS_MAXIMIZEBOX);
  EXPECT_FALSE(s & WS_THICKFRAME);
  EXPECT_TRUE(f->WindowParams().ExStyle & WS_EX_TOPMOST);
}

class CreatedForm : public TForm {
 public:
  explicit CreatedForm(TComponent *owner) : TForm(owner) {
    Label1 = new TLabel(this);
    Label1->SetParent(this);
    OnCreate = [this](TObject *) { seenLabel = Label1 != nullptr; };
    // The label and the handler must both be in place before this call, since it is what runs
    // OnCreate.
    DoCreate();
  }
  TLabel *Label1 = nullptr;
  bool seenLabel = false;
};

TEST_F(AppTest, OnCreateRunsAfterTheControlsExist) {
  CreatedForm *f = new CreatedForm(Application);
  EXPECT_TRUE(f->seenLabel);
}

TEST_F(AppTest, ClientSizeAndFrameAndScreenCentre) {
  TForm *f = new TForm(Application);
  f->SetBorderStyle(bsNone);
  f->SetClientWidth(545);
  f->SetClientHeight(317);
  // Without a border the outer size equals the client size.
  EXPECT_EQ(f->Width(), 545);
  EXPECT_EQ(f->Height(), 317);
  f->SetBorderStyle(bsSingle);
  // Adding a frame keeps the client area at 545 and lets the outer width grow around it.
  EXPECT_EQ(f->ClientWidth(), 545);
  EXPECT_GT(f->Width(), 545);
  f->SetPosition(poScreenCenter);
  f->Show();
  // A fixed frame keeps the client size the program sets.
  f->SetClientWidth(300);
  // Qt's width leaves out the window frame, so it equals the client width.
  EXPECT_EQ(vcl::qt::WidgetOf(f)->width(), 300);
  // Back to the width the form was shown at, so the centre is worked out from the same size.
  f->SetClientWidth(545);
  EXPECT_EQ(f->Left(), (Screen->Width() - f->Width()) / 2);
  EXPECT_EQ(f->Top(), (Screen->Height() - f->Height()) / 2);
}

TEST_F(AppTest, MessageBoxGoesThroughTheQueue) {
  // Answers one box only. The next two find the queue empty and return their default button: the
  // first, Yes, and then the second, Cancel, because of MB_DEFBUTTON2.
  VclTest::QueueBoxAnswer(IDNO);
  EXPECT_EQ(Application->MessageBox("Sure?", "Ask", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(Application->MessageBox("Again?", "Ask", MB_YESNOCANCEL), IDYES);  // unanswered: default
  EXPECT_EQ(Application->MessageBox("x", "y", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  ASSERT_EQ(VclTest::AskedBoxes().size(), 3u);
  EXPECT_EQ(VclTest::AskedBoxes()[0].Icon(), MB_ICONQUESTION);
}

}  // namespace

namespace {

// A hive cut in the middle: the program says which file and line and does not start.
TEST_F(AppTest, InitializeRefusesAMachineWhoseRegistryDoesNotParse) {
  // The intact registry passes without a box, so the refusal further down can come only from the
  // damaged hive.
  Application->Initialize();
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
  const std::filesystem::path hive = root_ / "registry" / "HKEY_LOCAL_MACHINE.reg";
  std::ofstream(hive, std::ios::binary | std::ios::trunc)
      << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\software\\Kestrove]\r\n\"Kestrove Vendrasil\"=\"C:\\\\Prog";
  Application->Initialize();
  // Initialize reports the failure by terminating the application rather than by throwing.
  EXPECT_TRUE(Application->Terminated());
  ASSERT_EQ(VclTest::AskedBoxes().size(), 1u);
  const auto &box = VclTest::AskedBoxes()[0];
  EXPECT_NE(box.Text.find(hive.string() + ":4:"), std::string::npos) << box.Text;
  EXPECT_EQ(box.Icon(), MB_ICONHAND);
}

}  // namespace
