/*
 * Shows message boxes, file dialogs and colour dialogs through Qt, or answers them from queues
 * without a display. An entry point first settles whether the program runs headless. If so, it
 * takes the next queued answer or falls back to a default or a cancel; otherwise it builds a Qt
 * dialog on the owner window and runs it modally. Queues, records and the headless override sit in
 * one shared state that the VclTest functions fill and read, so answers must be queued before the
 * code that asks.
 */
#include "w9x/files.h"
#include "vcl/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>

#include "Controls_p.h"
#include "vcl/ExtDlgs.h"
#include "vcl/Forms.h"
#include "vcl/Testing.h"
#include "win/fileapi.h"

using namespace Vcl::detail;
using namespace vcl::qt;

namespace {

// Both kinds of message box draw on boxAnswers, so its answers go out in the order the boxes are
// asked, whichever function asks. An answer is returned as queued, without a check that the box
// has such a button.
struct Seams {
  std::optional<bool> headless;
  std::deque<int> boxAnswers;
  std::vector<VclTest::AskedBox> boxes;
  std::deque<std::vector<String>> fileAnswers;
  std::vector<VclTest::AskedFileDialog> fileDialogs;
  std::deque<std::optional<TColor>> colorAnswers;
  int colorDialogs = 0;
};

// The state is built on the first call, so it is ready even for a caller that runs during static
// initialisation.
Seams &S() {
  static Seams s;
  return s;
}

struct ButtonSpec {
  QMessageBox::StandardButton qt;
  int id;
};

// The order of the entries matters: it is the order shown on screen and the one DefaultIndex
// counts in. The list is never empty, since an unknown type gives a lone OK, so callers may index
// it with 0.
std::vector<ButtonSpec> BoxButtons(int flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon BoxIcon(int flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// The default-button bits hold a zero-based position. MB_YESNO with MB_DEFBUTTON2 gives 0x100 >> 8
// = 1, the No button. A position past the end falls back to the first button: MB_OK with
// MB_DEFBUTTON3 gives 2, which is not below 1, so 0.
int DefaultIndex(int flags, size_t count) {
  size_t i = static_cast<size_t>((flags & MB_DEFMASK) >> 8);
  return static_cast<int>(i < count ? i : 0);
}

bool StaysOnTop(const QWidget *w) { return w && (w->windowFlags() & Qt::WindowStaysOnTopHint); }

// The window a box or dialog belongs to: the program's active window, else the window the
// user sees in front (a stay-on-top one first), else the main form.
QWidget *DialogOwner() {
  auto usable = [](TCustomForm *f) {
    QWidget *w = MadeWidgetOf(f);
    return w && w->isVisible();
  };
  // A form counts only if its widget has been made and is visible; asking through MadeWidgetOf
  // tests this for forms that have never been shown.
  if (Screen && usable(Screen->ActiveForm())) return MadeWidgetOf(Screen->ActiveForm());
  if (QWidget *active = QApplication::activeWindow()) return active;
  if (!Screen) return nullptr;
  TCustomForm *best = nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm *f = Screen->Forms(i);
    if (!usable(f)) continue;
    if (QWidget *w = MadeWidgetOf(f); StaysOnTop(w)) return w;
    // The first usable form is kept until the main form replaces it. The loop goes on even then,
    // because a stay-on-top form later in the list still wins.
    if (!best || (Application && f == Application->MainForm())) best = f;
  }
  return best ? MadeWidgetOf(best) : nullptr;
}

// Makes a dialog stay above its owner: stay-on-top windows of the program would otherwise
// cover it. Once shown it is activated, as on Windows, with or without a window manager.
void Own(QDialog &dialog) {
  // The flag must be set before the dialog is shown, as Qt hides a visible window when its flags
  // change. Callers therefore call this between constructing the dialog and exec().
  QWidget *owner = dialog.parentWidget();
  bool onTop = StaysOnTop(owner);
  if (!onTop && Screen)
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (QWidget *w = MadeWidgetOf(Screen->Forms(i)); w && w->isVisible() && StaysOnTop(w)) onTop = true;
  if (onTop) dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // The zero timer fires once exec() runs its event loop, when the dialog is already up. Passing
  // the dialog as context drops the call if the dialog is destroyed first, so the captured
  // reference can't dangle.
  QTimer::singleShot(0, &dialog, [&dialog] {
    dialog.raise();
    dialog.activateWindow();
  });
}

// Runs a modal box and returns the id paired with the clicked button. The buttons carry their own
// texts, so exec()'s return value doesn't identify them; the pointers kept in made do.
// escapeResult is returned when none of them was clicked.
int AskUser(const String &text, const String &caption, int flags, const std::vector<std::pair<QString, int>> &buttons,
            int defaultIndex, int escapeResult) {
  Vcl::ConnectDisplay();
  QMessageBox box(DialogOwner());
  Own(box);
  box.setWindowTitle(ToQ(caption));
  box.setText(ToQ(text));
  box.setIcon(BoxIcon(flags));
  std::vector<std::pair<QAbstractButton *, int>> made;
  for (size_t i = 0; i < buttons.size(); ++i) {
    QPushButton *b = box.addButton(buttons[i].first, QMessageBox::AcceptRole);
    made.emplace_back(b, buttons[i].second);
    if (static_cast<int>(i) == defaultIndex) box.setDefaultButton(b);
  }
  box.exec();
  for (auto &[b, id] : made)
    if (box.clickedButton() == b) return id;
  return escapeResult;
}

QString QtButtonText(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "OK";
  }
}

bool HasCancel(int flags) {
  int t = flags & MB_TYPEMASK;
  return t == MB_OKCANCEL || t == MB_YESNOCANCEL || t == MB_RETRYCANCEL;
}

}  // namespace

namespace Vcl {

// The headless answer is the button that would be the default on screen: MB_YESNO with
// MB_DEFBUTTON2 gives IDNO.
int DefaultBoxAnswer(int Flags) {
  auto buttons = BoxButtons(Flags);
  return buttons[static_cast<size_t>(DefaultIndex(Flags, buttons.size()))].id;
}

// Picks by fixed priority, not by button position: Yes, No and Cancel give mrYes, while No and
// Cancel give mrNo. An empty set gives mrOk. MessageDlg uses the same result to choose the default
// button on screen, so both modes agree.
int DefaultDlgAnswer(TMsgDlgButtons Buttons) {
  if (Buttons.Contains(mbOK)) return mrOk;
  if (Buttons.Contains(mbYes)) return mrYes;
  if (Buttons.Contains(mbRetry)) return mrRetry;
  for (TMsgDlgBtn b : {mbNo, mbCancel, mbAbort, mbIgnore, mbAll, mbNoToAll, mbYesToAll})
    if (Buttons.Contains(b)) {
      switch (b) {
        case mbNo: return mrNo;
        case mbCancel: return mrCancel;
        case mbAbort: return mrAbort;
        case mbIgnore: return mrIgnore;
        case mbAll: return mrAll;
        case mbNoToAll: return mrNoToAll;
        default: return mrYesToAll;
      }
    }
  return mrOk;
}

String MsgDlgCaption(TMsgDlgType t) {
  switch (t) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirmation";
    default: return Application ? Application->Title() : String();
  }
}

int ShowMessageBox(const String &Text, const String &Caption, int Flags) {
  VclTest::AskedBox asked;
  asked.Kind = VclTest::BoxKind::MessageBox;
  asked.Text = Text;
  asked.Caption = Caption;
  asked.Flags = Flags;
  int answer;
  if (VclTest::Headless()) {
    if (!S().boxAnswers.empty()) {
      answer = S().boxAnswers.front();
      S().boxAnswers.pop_front();
    } else {
      answer = DefaultBoxAnswer(Flags);
    }
  } else {
    std::vector<std::pair<QString, int>> buttons;
    for (auto &b : BoxButtons(Flags)) buttons.emplace_back(QtButtonText(b.id), b.id);
    // Types with neither a Cancel button nor a lone OK, such as MB_YESNO, pass 0, which is no
    // button's id.
    int esc = HasCancel(Flags) ? IDCANCEL : ((Flags & MB_TYPEMASK) == MB_OK ? IDOK : 0);
    answer = AskUser(Text, Caption, Flags, buttons, DefaultIndex(Flags, buttons.size()), esc);
  }
  asked.Answer = answer;
  // The record is added only once the answer is known, so a box opened and answered while this one
  // is up comes earlier in the list.
  S().boxes.push_back(asked);
  return answer;
}

}  // namespace Vcl

int MessageDlg(const String &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  VclTest::AskedBox asked;
  asked.Kind = VclTest::BoxKind::MessageDlg;
  asked.Text = Msg;
  asked.Caption = Vcl::MsgDlgCaption(DlgType);
  asked.Type = DlgType;
  asked.Buttons = Buttons;
  asked.HelpCtx = HelpCtx;
  switch (DlgType) {
    case mtWarning: asked.Flags = MB_ICONEXCLAMATION; break;
    case mtError: asked.Flags = MB_ICONHAND; break;
    case mtInformation: asked.Flags = MB_ICONASTERISK; break;
    case mtConfirmation: asked.Flags = MB_ICONQUESTION; break;
    default: asked.Flags = 0; break;
  }
  int answer;
  if (VclTest::Headless()) {
    if (!S().boxAnswers.empty()) {
      answer = S().boxAnswers.front();
      S().boxAnswers.pop_front();
    } else {
      answer = Vcl::DefaultDlgAnswer(Buttons);
    }
  } else {
    // The class library's button order.
    static const std::pair<TMsgDlgBtn, std::pair<const char *, int>> order[] = {
        {mbYes, {"&Yes", mrYes}},       {mbNo, {"&No", mrNo}},          {mbOK, {"OK", mrOk}},
        {mbCancel, {"Cancel", mrCancel}}, {mbAbort, {"&Abort", mrAbort}}, {mbRetry, {"&Retry", mrRetry}},
        {mbIgnore, {"&Ignore", mrIgnore}}, {mbAll, {"&All", mrAll}},     {mbNoToAll, {"N&o to All", mrNoToAll}},
        {mbYesToAll, {"Yes to &All", mrYesToAll}}, {mbHelp, {"&Help", mrNone}}};
    std::vector<std::pair<QString, int>> buttons;
    int def = 0, defResult = Vcl::DefaultDlgAnswer(Buttons);
    for (auto &[b, spec] : order)
      if (Buttons.Contains(b)) {
        // The index counts the buttons actually added, not rows of the table. With mbNo and mbOK
        // the default result is mrOk; No takes 0, so OK is at 1.
        if (spec.second == defResult) def = static_cast<int>(buttons.size());
        buttons.emplace_back(spec.first, spec.second);
      }
    int esc = Buttons.Contains(mbCancel) ? mrCancel : Buttons.Contains(mbNo) ? mrNo : Buttons.Contains(mbOK) ? mrOk : mrCancel;
    answer = AskUser(Msg, asked.Caption, asked.Flags, buttons, def, esc);
  }
  asked.Answer = answer;
  S().boxes.push_back(asked);
  return answer;
}

void ShowMessage(const String &Msg) { Vcl::ShowMessageBox(Msg, Application ? Application->Title() : String(), MB_OK); }

// ---------------------------------------------------------------- file dialogs

TOpenDialog::TOpenDialog(TComponent *AOwner) : TCommonDialog(AOwner), files_(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

// Takes over the chosen paths, the first becoming the file name. An empty list means cancelled and
// leaves the previous files and name untouched.
bool TOpenDialog::Accept(const std::vector<String> &paths) {
  if (paths.empty()) return false;
  files_->Clear();
  for (const String &p : paths) files_->Add(p);
  fileName_ = paths.front();
  return true;
}

// OnShow runs before the options, title and filter are read, so a handler can still change them.
// OnClose runs after the choice is stored, and on a cancel too.
bool TOpenDialog::Execute() {
  Vcl::Guard([&] {
    if (OnShow) OnShow(this);
  });
  bool multi = options_.Contains(ofAllowMultiSelect);
  bool ok = false;
  if (VclTest::Headless()) {
    S().fileDialogs.push_back(VclTest::AskedFileDialog{title_, filter_, initialDir_, fileName_, multi});
    std::vector<String> answer;
    // An empty queue and a queued empty list both act as a cancel.
    if (!S().fileAnswers.empty()) {
      answer = S().fileAnswers.front();
      S().fileAnswers.pop_front();
    }
    if (!multi && answer.size() > 1) answer.resize(1);
    ok = Accept(answer);
  } else {
    Vcl::ConnectDisplay();
    // The dialog shows host folders; only files on the machine's drives come back.
    QString dir;
    if (auto host = w9x::ToHost(initialDir_.empty() ? String(".") : initialDir_, true)) dir = QString::fromStdString(host->string());
    QStringList filters;
    {
      // "Text (*.txt)|*.txt|..." -> "Text (*.txt)" entries with Qt's pattern lists.
      std::vector<String> parts;
      size_t start = 0;
      // The test includes the end position so that a filter ending in a bar still yields its last,
      // empty part.
      while (start <= filter_.size()) {
        size_t bar = filter_.find('|', start);
        parts.push_back(filter_.substr(start, bar == String::npos ? String::npos : bar - start));
        if (bar == String::npos) break;
        start = bar + 1;
      }
      // Parts go in pairs of label and patterns; an odd one left over is dropped. "Text
      // (*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)": the label is cut at its first
      // parenthesis and the semicolons turn into the spaces Qt expects.
      for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        QString pats = ToQ(parts[i + 1]);
        pats.replace(';', ' ');
        filters << ToQ(parts[i]).section('(', 0, 0).trimmed() + " (" + pats + ")";
      }
    }
    QFileDialog dlg(DialogOwner(), ToQ(title_), dir);
    Own(dlg);
    dlg.setNameFilters(filters);
    // filterIndex_ counts from 1; a value outside the list leaves Qt's own selection.
    if (filterIndex_ >= 1 && filterIndex_ <= filters.size()) dlg.selectNameFilter(filters[filterIndex_ - 1]);
    dlg.setFileMode(SaveMode() ? QFileDialog::AnyFile : multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dlg.setAcceptMode(SaveMode() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    std::vector<String> chosen;
    if (dlg.exec() == QDialog::Accepted)
      for (const QString &f : dlg.selectedFiles()) {
        String win = w9x::ToWindows(std::filesystem::path(f.toStdString()));
        // A file with no Windows path is skipped. If that leaves nothing, the dialog reports
        // false, as on a cancel.
        if (!win.empty()) chosen.push_back(win);
      }
    ok = Accept(chosen);
  }
  Vcl::Guard([&] {
    if (OnClose) OnClose(this);
  });
  return ok;
}

TOpenPictureDialog::TOpenPictureDialog(TComponent *AOwner) : TOpenDialog(AOwner) { SetFilter(TPicture::GraphicFilter()); }

// ---------------------------------------------------------------- colour dialog

bool TColorDialog::Execute() {
  ++S().colorDialogs;
  if (VclTest::Headless()) {
    std::optional<TColor> answer;
    if (!S().colorAnswers.empty()) {
      answer = S().colorAnswers.front();
      S().colorAnswers.pop_front();
    }
    // An empty queue and a queued nullopt both mean cancelled, and color_ keeps its value.
    if (!answer) return false;
    color_ = *answer;
    return true;
  }
  Vcl::ConnectDisplay();
  QColorDialog dlg(ToQColor(color_), DialogOwner());
  Own(dlg);
  if (dlg.exec() != QDialog::Accepted) return false;
  color_ = FromQColor(dlg.selectedColor());
  return true;
}

// ---------------------------------------------------------------- seams

namespace VclTest {

// A value set by SetHeadless wins. Otherwise the offscreen platform counts as headless, and so
// does having no application object, without which Qt can't create widgets.
bool Headless() {
  if (S().headless) return *S().headless;
  return QGuiApplication::platformName() == "offscreen" || !QCoreApplication::instance();
}

void SetHeadless(bool on) { S().headless = on; }
void QueueBoxAnswer(int answer) { S().boxAnswers.push_back(answer); }
// The reference is to the live list: later boxes appear in it and ClearAsked empties it, so copy
// entries that must outlast either.
const std::vector<AskedBox> &AskedBoxes() { return S().boxes; }
void QueueFileDialogAnswer(const std::vector<String> &paths) { S().fileAnswers.push_back(paths); }
const std::vector<AskedFileDialog> &AskedFileDialogs() { return S().fileDialogs; }
void QueueColorAnswer(std::optional<TColor> color) { S().colorAnswers.push_back(color); }
int AskedColorDialogs() { return S().colorDialogs; }

// Drops unused answers along with the records, but keeps the SetHeadless choice.
void ClearAsked() {
  S().boxAnswers.clear();
  S().boxes.clear();
  S().fileAnswers.clear();
  S().fileDialogs.clear();
  S().colorAnswers.clear();
  S().colorDialogs = 0;
}

}  // namespace VclTest
