// The options dialog's make-up.
#include "frontend/options.h"
#include "frontend/MakeUp.h"

#include "assets/assets.h"
#include "vcl/TabNotBk.h"

// Builds the options window: a tree on the left and a notebook with five pages on the right. The
// pages are created first, because the controls that follow are parented to them by index, 0 to 4
// in the order the titles are added. The values set here are starting values; no stored setting is
// read in the constructor. The background and the faces of imaged1 and imaged2 are supplied later
// by the splash.
TOptions1 *Options1 = nullptr;

TOptions1::TOptions1(TComponent *Owner) : TForm(Owner) {
  SetName("Options1");
  SetCaption("Options");
  SetBorderStyle(bsSingle);
  SetBorderIcons({biSystemMenu, biMinimize});
  SetClientWidth(299);
  SetClientHeight(267);
  SetPosition(poScreenCenter);
  Font()->SetName("MS Sans Serif");

  // Has no bitmap yet; Setimages supplies it, and the stretch style fits it to the window.
  LMDFormFill1 = new TLMDFormFill(this);
  LMDFormFill1->SetName("LMDFormFill1");
  LMDFormFill1->SetParent(this);
  LMDFormFill1->SetAlign(alClient);
  LMDFormFill1->SetBitmapStyle(lbsStretch);

  TreeView1 = Make<TTreeView>(this, this, "TreeView1", 4, 4, 96, 226);
  // Keeps the user from renaming nodes in place.
  TreeView1->SetReadOnly(true);
  // The five node texts are the same as the five page titles added below; keep the two sets in
  // step when renaming.
  TTreeNode *general = TreeView1->Items()->Add(nullptr, "General");
  TreeView1->Items()->AddChild(general, "Skins");
  TreeView1->Items()->AddChild(general, "Colors");
  TTreeNode *autoRun = TreeView1->Items()->Add(nullptr, "Auto Run");
  TreeView1->Items()->AddChild(autoRun, "Info");
  TreeView1->FullExpand();
  Close1 = Make<TButton>(this, this, "Close1", 4, 236, 96, 25);
  Close1->SetCaption("&Close");

  // The tab row lies above the window: the pages are reached only through the tree.
  Notebook = Make<TTabbedNotebook>(this, this, "Notebook", 104, 4, 192, 260);
  // The height grows by as much as the top moves up, so the pages end at 264 whatever the tab
  // height. With tabs 20 pixels high, the top is -20 and the height 284.
  Notebook->SetBounds(104, -Notebook->TabHeight(), 192, 264 + Notebook->TabHeight());
  // A new tabbed notebook comes with a default page; without this, "General" would not be page 0.
  Notebook->Pages()->Clear();
  for (const char *page : {"General", "Skins", "Colors", "Auto Run", "Info"})
    Notebook->Pages()->Add(page);
  auto page = [this](int i) { return Notebook->Page(i); };
  // The parent is an argument because these buttons sit both directly on pages and inside group
  // boxes, and their positions count from that parent.
  auto skinButton = [this](TWinControl *parent, const char *name, const char *caption, int l, int t, int w, int h) {
    auto *b = Make<TLMD3DShapeLabelButton>(this, parent, name, l, t, w, h);
    b->SetCaption(caption);
    return b;
  };

  // General
  GroupBox1 = Make<TGroupBox>(this, page(0), "GroupBox1", 4, 4, 180, 44);
  GroupBox1->SetCaption("Options");
  showpreview = Make<TCheckBox>(this, GroupBox1, "showpreview", 8, 18, 164, 17);
  showpreview->SetCaption("Show Picture Preview ");
  showpreview->SetChecked(true);
  GroupBox9 = Make<TGroupBox>(this, page(0), "GroupBox9", 4, 54, 180, 100);
  GroupBox9->SetCaption("Kestrove Software");
  // The 36-pixel bevel surrounds the 32-pixel image with a margin of two pixels on each side.
  Bevel1 = Make<TBevel>(this, GroupBox9, "Bevel1", 8, 18, 36, 36);
  Image2 = Make<TImage>(this, GroupBox9, "Image2", 10, 20, 32, 32);
  JOVSpinButton1 = Make<TJOVSpinButton>(this, GroupBox9, "JOVSpinButton1", 48, 18, 18, 36);
  Runappbutton = Make<TButton>(this, GroupBox9, "Runappbutton", 8, 62, 164, 25);
  Runappbutton->SetCaption("Apilcation Name");
  Runappbutton->Font()->SetColor(clBlue);
  // Apply has the same place on the four pages that have one. Its right edge, 104 + 80 = 184,
  // lines up with that of the group boxes, 4 + 180.
  Apply1 = skinButton(page(0), "Apply1", "&Apply", 104, 230, 80, 25);

  // Skins
  GroupBox2 = Make<TGroupBox>(this, page(1), "GroupBox2", 4, 4, 180, 100);
  GroupBox2->SetCaption("Background");
  imagebutton1 = skinButton(GroupBox2, "imagebutton1", "", 8, 18, 110, 74);
  imagebutton1->SetHint("Click here to select Background image");
  // FormActivate gives this button the splash's background bitmap as its face, and imaged2 the
  // button bitmap.
  imaged1 = skinButton(GroupBox2, "imaged1", "", 124, 18, 48, 48);
  imaged1->SetHint("Click here to select Background image");
  GroupBox3 = Make<TGroupBox>(this, page(1), "GroupBox3", 4, 110, 180, 100);
  GroupBox3->SetCaption("Buttons Skin");
  Imagebutton2 = skinButton(GroupBox3, "Imagebutton2", "", 8, 18, 110, 74);
  Imagebutton2->SetHint("Click here to select button image");
  imaged2 = skinButton(GroupBox3, "imaged2", "", 124, 18, 48, 48);
  imaged2->SetHint("Click here to select Background image");
  LMD3DShapeLabelButton1 = skinButton(page(1), "LMD3DShapeLabelButton1", "&Apply", 104, 230, 80, 25);

  // Colors
  GroupBox4 = Make<TGroupBox>(this, page(2), "GroupBox4", 4, 4, 180, 100);
  GroupBox4->SetCaption("Label Color");
  Colorbutton1 = skinButton(GroupBox4, "Colorbutton1", "", 8, 18, 164, 74);
  Colorbutton1->SetHint("Click here to select labels color");
  GroupBox5 = Make<TGroupBox>(this, page(2), "GroupBox5", 4, 110, 180, 100);
  GroupBox5->SetCaption("Buttons Color");
  Colorbutton2 = skinButton(GroupBox5, "Colorbutton2", "", 8, 18, 164, 74);
  Colorbutton2->SetHint("Click here to select labels color");
  LMD3DShapeLabelButton4 = skinButton(page(2), "LMD3DShapeLabelButton4", "&Apply", 104, 230, 80, 25);

  // Auto Run
  GroupBox6 = Make<TGroupBox>(this, page(3), "GroupBox6", 4, 4, 180, 64);
  GroupBox6->SetCaption("Options");
  CheckBox2 = Make<TCheckBox>(this, GroupBox6, "CheckBox2", 8, 18, 164, 17);
  CheckBox2->SetCaption("Automatic Run on Startup");
  CheckBox2->SetChecked(true);
  CheckBox5 = Make<TCheckBox>(this, GroupBox6, "CheckBox5", 8, 38, 164, 17);
  CheckBox5->SetCaption("Display Music Tray Icon ");
  CheckBox5->SetChecked(true);
  GroupBox7 = Make<TGroupBox>(this, page(3), "GroupBox7", 4, 74, 180, 52);
  GroupBox7->SetCaption("Tray Icon");
  // Holds the addresses of the member pointers, so the loop can fill Traybutton1 to Traybutton5 by
  // index. The order must follow the numbers used in the component and asset names.
  TLMDShapeLabelButton **trays[] = {&Traybutton1, &Traybutton2, &Traybutton3, &Traybutton4, &Traybutton5};
  for (int i = 0; i < 5; ++i) {
    std::string name = "Traybutton" + std::to_string(i + 1);
    // The left edges are 6, 40, 74, 108 and 142; the last button ends at 171, inside the 180-pixel
    // box.
    auto *b = Make<TLMDShapeLabelButton>(this, GroupBox7, name.c_str(), 6 + i * 34, 16, 29, 29);
    // One shared group index makes the five exclusive: pressing one releases the others.
    b->SetGroupIndex(1);
    const auto &bytes = assets::Bitmap("tray" + std::to_string(i + 1));
    TBitmap picture;
    picture.LoadFromBytes(bytes.data(), bytes.size());
    b->SetPicture(&picture);
    *trays[i] = b;
  }
  // Must wait until the loop has assigned the pointer.
  Traybutton1->SetPressed(true);
  apply4 = skinButton(page(3), "apply4", "&Apply", 104, 230, 80, 25);

  // Info
  GroupBox8 = Make<TGroupBox>(this, page(4), "GroupBox8", 4, 4, 180, 220);
  GroupBox8->SetCaption("Randomizer");
  Label6 = Make<TLabel>(this, GroupBox8, "Label6", 8, 18, 164, 28);
  Label6->SetWordWrap(true);
  Label6->SetCaption("Kestrove Vendrasil Have Randomized For You:");
  TLabel **counts[] = {&numberlabel1, &numberlabel2, &numberlabel3, &numberlabel4,
                       &numberlabel5, &numberlabel6, &numberlabel7, &numberlabel8};
  // Tops run from 52 in steps of 20 up to 192, so the last label ends at 208 within the 220-pixel
  // box. A ninth would not fit without enlarging it.
  for (int i = 0; i < 8; ++i) {
    std::string name = "numberlabel" + std::to_string(i + 1);
    *counts[i] = Make<TLabel>(this, GroupBox8, name.c_str(), 8, 52 + i * 20, 164, 16);
    (*counts[i])->SetCaption("");
  }
  Notebook->SetActivePage("General");

  // This list and IconCombo1 are hidden, and they also lie at 300, below the 267-pixel client
  // area. Unsorted, the list keeps its items in the order they are added.
  Programs = Make<TListBox>(this, this, "Programs", 0, 300, 40, 40);
  Programs->SetVisible(false);
  Programs->SetSorted(false);
  IconCombo1 = Make<TJOVIconCombo>(this, this, "IconCombo1", 50, 300, 40, 21);
  IconCombo1->SetVisible(false);
  OpenPictureDialog1 = new TOpenPictureDialog(this);
  OpenPictureDialog1->SetName("OpenPictureDialog1");
  // Offers bitmaps only, in line with LoadSkin, which puts an empty bitmap in place of any other
  // picture format.
  OpenPictureDialog1->SetFilter("Bitmaps (*.bmp)|*.bmp");
  ColorDialog1 = new TColorDialog(this);
  ColorDialog1->SetName("ColorDialog1");

  // Comes last so that a creation handler finds every control in place.
  DoCreate();
}
