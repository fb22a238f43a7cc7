// Seams for tests: answering boxes and dialogs without a modal loop, firing timers and
// idle passes by hand, activating forms, and input as a user would give it.
#pragma once

#include <optional>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Dialogs.h"

class TCustomForm;
class TCustomListBox;
class TCustomComboBox;
class TCustomEdit;
class TCheckBox;
class TRadioButton;
class TTreeView;
class TTreeNode;
class TMenuItem;
class TPopupMenu;
class TFileListBox;
class TDirectoryListBox;
class TDriveComboBox;

namespace VclTest {

// Headless: no box or dialog ever waits for a user; answers come from the queues below,
// and an unanswered box gives its default button (file and colour dialogs: cancelled).
// On by default on the offscreen platform.
bool Headless();
void SetHeadless(bool on);

enum class BoxKind { MessageBox, MessageDlg };
struct AskedBox {
  BoxKind Kind = BoxKind::MessageBox;
  String Text;
  String Caption;
  int Flags = 0;                 // MessageBox flags (MessageDlg: the equivalent icon bits)
  TMsgDlgType Type = mtCustom;   // MessageDlg only
  TMsgDlgButtons Buttons;        // MessageDlg only
  int HelpCtx = 0;
  int Answer = 0;
  // The icon: MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK or 0.
  int Icon() const { return Flags & 0xF0; }
};
// The answer (IDYES, mrNo...; the numbers are the same) for the next box.
void QueueBoxAnswer(int answer);
// Every box shown since the last ClearAsked, oldest first.
const std::vector<AskedBox> &AskedBoxes();

struct AskedFileDialog {
  String Title;
  String Filter;
  String InitialDir;
  String FileName;
  bool MultiSelect = false;
};
// Paths (Windows form) the next file dialog returns; an empty list cancels it.
void QueueFileDialogAnswer(const std::vector<String> &paths);
const std::vector<AskedFileDialog> &AskedFileDialogs();

// The colour the next colour dialog returns; nullopt cancels it.
void QueueColorAnswer(std::optional<TColor> color);
int AskedColorDialogs();

// Forgets what was asked and every queued answer.
void ClearAsked();

// Timers: with manual timers on, no TTimer runs by itself; tests call TTimer::Fire.
bool ManualTimers();
void SetManualTimers(bool on);

// Makes a form the active window as the window system would (OnActivate runs; the form
// that was active is deactivated).
void ActivateForm(TCustomForm *form);

// Input as a user gives it (distinct from Click() invoked from code).
void UserClick(TControl *c, int x = -1, int y = -1);
void UserDblClick(TControl *c, int x = -1, int y = -1);
void UserMouseDown(TControl *c, TMouseButton b, TShiftState shift, int x, int y);
void UserMouseMove(TControl *c, TShiftState shift, int x, int y);
void UserMouseUp(TControl *c, TMouseButton b, TShiftState shift, int x, int y);
// A right click: the control's (or its parent's) pop-up menu runs its OnPopup.
void UserRightClick(TControl *c, int x = 1, int y = 1);
// Key down, the character (when the key has one) and key up, to the control as the
// focused one of its form.
void UserKey(TWinControl *c, Word key, TShiftState shift = {});
// Types text into an edit or an editable combo box, character by character.
void UserType(TWinControl *c, const String &text);
// A click on a list entry (shift / ctrl for extended selection).
void UserSelect(TCustomListBox *lb, int index, TShiftState shift = {});
void UserDblClickItem(TCustomListBox *lb, int index);
// Moves the list's caret with the keyboard to index.
void UserKeySelect(TCustomListBox *lb, int index);
void UserChoose(TCustomComboBox *cb, int index);
void UserSelectNode(TTreeView *tv, TTreeNode *node);
// Chooses an item of a pop-up menu that is open (or would be).
void UserChooseMenuItem(TMenuItem *item);
// Where the visible items of a pop-up menu lie when it opens, in the menu's coordinates.
std::vector<TRect> MenuItemRects(TPopupMenu *menu);

// A fresh Application and Screen (forms of the old one are freed).
void ResetApplication();

}  // namespace VclTest
