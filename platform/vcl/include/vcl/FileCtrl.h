// FileCtrl unit: the drive picker, the folder list and the file list over the machine's
// drives. Paths are Windows paths of the machine.
#pragma once

#include "vcl/StdCtrls.h"

class TDirectoryListBox;
class TFileListBox;

enum TTextCase { tcLowerCase, tcUpperCase };
enum TFileAttr { ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal };
using TFileType = Set<TFileAttr>;

class TDriveComboBox : public TCustomComboBox {
 public:
  explicit TDriveComboBox(TComponent *AOwner);
  // The selected drive's letter, in the case TextCase gives.
  char Drive() const;
  // Selects a drive of the machine; its folder list moves to that drive. OnChange runs.
  void SetDrive(char letter);
  TTextCase TextCase() const { return textCase_; }
  void SetTextCase(TTextCase t);
  TDirectoryListBox *DirList() const { return dirList_; }
  void SetDirList(TDirectoryListBox *d);
  // Lists the machine's drives again.
  void BuildList();
  // Whether the drives' icons have been looked up (at the box's first showing).
  bool HasDriveIcons() const { return iconsDone_; }

 protected:
  void Change() override;

 private:
  char drive_ = 0;
  TTextCase textCase_ = tcLowerCase;
  TDirectoryListBox *dirList_ = nullptr;
  int building_ = 0;
  bool iconsDone_ = false;
  void SetDriveIcons();
};

class TDirectoryListBox : public TCustomListBox {
 public:
  explicit TDirectoryListBox(TComponent *AOwner);
  ~TDirectoryListBox() override;
  // The folder shown ("C:\WINDOWS"; a drive root keeps its separator, "C:\").
  String Directory() const { return directory_; }
  // How far an entry is indented: the root 0, each folder of the path one more, the shown
  // folder's sub-folders one more than it.
  int ItemLevel(int index) const;
  // Changes the folder; it becomes the process's current folder. Raises EInOutError
  // when the folder cannot be entered. OnChange runs.
  void SetDirectory(const String &dir);
  char Drive() const { return directory_.empty() ? 0 : directory_[0]; }
  void SetDrive(char letter);
  TLabel *DirLabel() const { return dirLabel_; }
  void SetDirLabel(TLabel *l);
  TFileListBox *FileList() const { return fileList_; }
  void SetFileList(TFileListBox *f);
  // The folder an entry stands for.
  String GetItemPath(int index) const;
  // Opens the entry at the caret (what a double click or Enter does).
  void OpenCurrent();
  TNotifyEvent OnChange;

  // The folder part of the list (root and the folders down to the current one) and its
  // sub-folders come from the machine; this re-reads them.
  void BuildList();

 protected:
  void DblClick() override;
  bool KeyDown(Word &Key, TShiftState Shift) override;

 private:
  String directory_;
  int pathEntries_ = 0;
  TLabel *dirLabel_ = nullptr;
  TFileListBox *fileList_ = nullptr;
};

class TFileListBox : public TCustomListBox {
 public:
  explicit TFileListBox(TComponent *AOwner);
  String Directory() const { return directory_; }
  // How far an entry is indented: the root 0, each folder of the path one more, the shown
  // folder's sub-folders one more than it.
  int ItemLevel(int index) const;
  void SetDirectory(const String &dir);
  // Patterns separated by ";" ("*.bmp;*.dib"), matched as Windows' file search does.
  String Mask() const { return mask_; }
  void SetMask(const String &m);
  TFileType FileType() const { return fileType_; }
  void SetFileType(TFileType t);
  bool ShowGlyphs() const { return showGlyphs_; }
  void SetShowGlyphs(bool s);
  // The folder and name of the entry at ItemIndex when it is selected, else "".
  String FileName() const;
  void SetFileName(const String &f);
  TEdit *FileEdit() const { return fileEdit_; }
  void SetFileEdit(TEdit *e) { fileEdit_ = e; }
  // Reads the folder again.
  void Update() override;
  TNotifyEvent OnChange;

 protected:
  void SelectionChangedByUser() override;

 private:
  void ReadFileNames();
  String directory_;
  String mask_ = "*.*";
  TFileType fileType_{ftNormal};
  bool showGlyphs_ = false;
  TEdit *fileEdit_ = nullptr;
};

// The path joined for display in at most MaxLen characters ("C:\...\name").
String MinimizeName(const String &FileName, int MaxLen);
