// The visible list: what choosing an entry does, deleting, clearing, the inline editor on the
// status line, and the file browser's selection items. The "Save All" button's enabled state is
// the unsaved flag.
#include "common/KillProcessByExe.h"
#include "frontend/PLR.h"
#include "frontend/Unit6.h"
#include "vcl/SysUtils.h"

void TMain::BindEditingEvents() {
  MainList->OnClick = [this](TObject *s) { MainListClick(s); };
  MainList->OnKeyDown = [this](TObject *s, Word &key, TShiftState shift) { MainListKeyDown(s, key, shift); };
  DeleteFromList->OnClick = [this](TObject *s) { DeleteFromListClick(s); };
  ClearAllItems->OnClick = [this](TObject *s) { ClearAllItemsClick(s); };
  clearAll->OnClick = [this](TObject *s) { clearAllClick(s); };
  SetFileDirectory->OnClick = [this](TObject *s) { SetFileDirectoryClick(s); };
  EditStuff->OnChange = [this](TObject *s) { EditStuffChange(s); };
  EditStuff->OnExit = [this](TObject *s) { EditStuffExit(s); };
  // The browser's menu and the spare menu share the selection handlers.
  JOVMenuItem2->OnClick = Select1->OnClick = [this](TObject *s) { Select1Click(s); };
  JOVMenuItem3->OnClick = DeSelect1->OnClick = [this](TObject *s) { DeSelect1Click(s); };
  JOVMenuItem4->OnClick = InvertSelection1->OnClick = [this](TObject *s) { InvertSelection1Click(s); };
}

void TMain::MainListClick(TObject *Sender) {
  const TCategoryInfo *info = CategoryByStoreName(CurrentList->Name());
  if (!info)
    return;
  int index = MainList->ItemIndex();
  if (info->Sound) {
    // Only chosen: the sound panel's Play, Next and Previous work on the main list from now.
    SoundIndex = index;
    SoundLast = MainList->Items()->Count() - 1;
    MPEGPlayer1->SetTag(2);
    return;
  }
  if (index < 0)
    return;
  std::string entry = MainList->Items()->Strings(index);
  switch (info->Category) {
  case catScreenSaver:
    // The running preview goes on when its own entry is chosen again.
    if (entry != PreviewSaver) {
      common::KillProcessByExe(PreviewSaver);
      StartSaverPreview(entry);
      PreviewSaver = entry;
    }
    break;
  case catTheme:
    getthemewall(entry, ExtractFilePath(entry));
    break;
  default:
    Form6->ViewIndex = index;
    View(entry);
    break;
  }
}

void TMain::DeleteCurrentEntry() {
  int index = MainList->ItemIndex();
  if (index < 0)
    return;
  // Indexes after the deleted entry move up: an editor still open would write over its neighbour.
  CloseInlineEditor();
  MainList->Items()->Delete(index);
}

void TMain::MainListKeyDown(TObject *Sender, Word &Key, TShiftState Shift) {
  if (Key == VK_DELETE || Key == VK_DECIMAL)
    DeleteCurrentEntry();
}

void TMain::DeleteFromListClick(TObject *Sender) {
  DeleteCurrentEntry();
  SaveAll->SetEnabled(true);
}

void TMain::ClearAllItemsClick(TObject *Sender) {
  CloseInlineEditor();
  MainList->Items()->Clear();
  SaveAll->SetEnabled(true);
}

void TMain::clearAllClick(TObject *Sender) { ClearAllItemsClick(Sender); }

void TMain::SetFileDirectoryClick(TObject *Sender) {
  int index = MainList->ItemIndex();
  if (index < 0)
    return;
  // Filling the editor is not an edit: the change handler must not rewrite any entry for it.
  EditMode.clear();
  EditStuff->SetText(MainList->Items()->Strings(index));
  EditIndex = index;
  EditMode = "list";
  EditStuff->SetVisible(true);
}

void TMain::EditStuffChange(TObject *Sender) {
  if (EditMode != "list")
    return;
  if (EditIndex < 0 || EditIndex >= MainList->Items()->Count()) {
    // The edited entry is gone; the text belongs to no entry any more.
    CloseInlineEditor();
    return;
  }
  MainList->Items()->Delete(EditIndex);
  MainList->Items()->Insert(EditIndex, EditStuff->Text());
  SaveAll->SetEnabled(true);
}

void TMain::EditStuffExit(TObject *Sender) { EditStuff->SetVisible(false); }

void TMain::CloseInlineEditor() {
  EditMode.clear();
  EditStuff->SetVisible(false);
}

void TMain::Select1Click(TObject *Sender) {
  for (int i = 0; i < FileListBox1->Items()->Count(); ++i)
    FileListBox1->SetSelected(i, true);
}

void TMain::DeSelect1Click(TObject *Sender) {
  for (int i = 0; i < FileListBox1->Items()->Count(); ++i)
    FileListBox1->SetSelected(i, false);
}

void TMain::InvertSelection1Click(TObject *Sender) {
  for (int i = 0; i < FileListBox1->Items()->Count(); ++i)
    FileListBox1->SetSelected(i, !FileListBox1->Selected(i));
}
