// Dialogs unit: message and confirmation boxes, the file-open and colour dialogs.
#pragma once

#include <memory>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

// MessageBox flags and results.
#ifndef MB_OK
#define MB_OK 0x00000000L
#endif
#ifndef MB_OKCANCEL
#define MB_OKCANCEL 0x00000001L
#endif
#ifndef MB_ABORTRETRYIGNORE
#define MB_ABORTRETRYIGNORE 0x00000002L
#endif
#ifndef MB_YESNOCANCEL
#define MB_YESNOCANCEL 0x00000003L
#endif
#ifndef MB_YESNO
#define MB_YESNO 0x00000004L
#endif
#ifndef MB_RETRYCANCEL
#define MB_RETRYCANCEL 0x00000005L
#endif
#ifndef MB_ICONHAND
#define MB_ICONHAND 0x00000010L
#endif
#ifndef MB_ICONQUESTION
#define MB_ICONQUESTION 0x00000020L
#endif
#ifndef MB_ICONEXCLAMATION
#define MB_ICONEXCLAMATION 0x00000030L
#endif
#ifndef MB_ICONASTERISK
#define MB_ICONASTERISK 0x00000040L
#endif
#ifndef MB_ICONSTOP
#define MB_ICONSTOP MB_ICONHAND
#endif
#ifndef MB_ICONERROR
#define MB_ICONERROR MB_ICONHAND
#endif
#ifndef MB_ICONWARNING
#define MB_ICONWARNING MB_ICONEXCLAMATION
#endif
#ifndef MB_ICONINFORMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#endif
#ifndef MB_DEFBUTTON2
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#endif
#ifndef MB_APPLMODAL
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#endif
#ifndef MB_TYPEMASK
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#endif
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#endif

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = Set<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// A box with the message, the type's caption ("Warning", "Error", "Information",
// "Confirmation"; the application title for mtCustom) and icon, and the buttons in the
// class library's order; returns mrYes, mrNo, mrOk...
int MessageDlg(const String &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// An OK box captioned with the application title.
void ShowMessage(const String &Msg);

namespace Vcl {
// Every message box goes through here (Application->MessageBox too); tests answer it.
int ShowMessageBox(const String &Text, const String &Caption, int Flags);
// The result of a box the user closed without choosing (Escape): IDCANCEL when the
// box has a cancel button, else the default one.
int DefaultBoxAnswer(int Flags);
int DefaultDlgAnswer(TMsgDlgButtons Buttons);
String MsgDlgCaption(TMsgDlgType t);
}  // namespace Vcl

// ---------------------------------------------------------------- common dialogs

class TCommonDialog : public TComponent {
 public:
  explicit TCommonDialog(TComponent *AOwner) : TComponent(AOwner) {}
  // Shows the dialog; true when the user chose, false when they cancelled.
  virtual bool Execute() = 0;
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int h) { helpContext_ = h; }

 private:
  int helpContext_ = 0;
};

enum TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
                   ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
                   ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
                   ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing };
using TOpenOptions = Set<TOpenOption>;

// Works on Windows paths of the machine: InitialDir, FileName and Files are Windows paths.
class TOpenDialog : public TCommonDialog {
 public:
  explicit TOpenDialog(TComponent *AOwner);
  ~TOpenDialog() override;
  bool Execute() override;

  String FileName() const { return fileName_; }
  void SetFileName(const String &f) { fileName_ = f; }
  // Every chosen file (one when multi-select is off).
  TStrings *Files() const { return files_.get(); }
  // "Text (*.txt)|*.txt|All (*.*)|*.*"
  String Filter() const { return filter_; }
  void SetFilter(const String &f) { filter_ = f; }
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int i) { filterIndex_ = i; }
  String InitialDir() const { return initialDir_; }
  void SetInitialDir(const String &d) { initialDir_ = d; }
  String DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const String &e) { defaultExt_ = e; }
  String Title() const { return title_; }
  void SetTitle(const String &t) { title_ = t; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions o) { options_ = o; }

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

 protected:
  // Takes the chosen Windows paths; false when there are none.
  bool Accept(const std::vector<String> &paths);
  virtual bool SaveMode() const { return false; }

 private:
  String fileName_;
  std::unique_ptr<TStringList> files_;
  String filter_;
  int filterIndex_ = 1;
  String initialDir_;
  String defaultExt_;
  String title_;
  TOpenOptions options_{ofHideReadOnly};
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent *AOwner) : TOpenDialog(AOwner) {}

 protected:
  bool SaveMode() const override { return true; }
};

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = Set<TColorDialogOption>;

class TColorDialog : public TCommonDialog {
 public:
  explicit TColorDialog(TComponent *AOwner) : TCommonDialog(AOwner) {}
  bool Execute() override;
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  TColorDialogOptions Options() const { return options_; }
  void SetOptions(TColorDialogOptions o) { options_ = o; }

 private:
  TColor color_ = clBlack;
  TColorDialogOptions options_;
};
