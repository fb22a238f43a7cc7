// The splash: shared state, the start-up sequence, the countdown and the skin appliers.
#include "frontend/Unit1.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "assets/assets.h"
#include "frontend/PLR.h"
#include "frontend/Unit4.h"
#include "frontend/Unit5.h"
#include "frontend/Unit6.h"
#include "frontend/options.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "win/windows.h"

TForm1 *Form1 = nullptr;

namespace {

void LoadAsset(TImage *image, const char *name) {
  const auto &bytes = assets::Bitmap(name);
  image->Picture()->Bitmap()->LoadFromBytes(bytes.data(), bytes.size());
}

// Every component owned by a window that is of class T or derives from it, in component order.
template <class T, class F> void ForEach(TComponent *owner, F f) {
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto *c = dynamic_cast<T *>(owner->Components(i)))
      f(c);
}

}  // namespace

void ReadWholeSection(TIniFile *Ini, const std::string &Section, TStrings *Target) {
  // A fixed 8 KB buffer would drop the names past it and cut the last one short; the next
  // save would then erase them from the file for good. Grow the buffer until every name fits.
  std::vector<char> buffer(8192);
  for (;;) {
    DWORD got = GetPrivateProfileStringA(Section.c_str(), nullptr, "", buffer.data(),
                                         static_cast<DWORD>(buffer.size()), Ini->FileName().c_str());
    if (got + 2 < buffer.size())
      break;
    buffer.assign(buffer.size() * 2, 0);
  }
  Target->BeginUpdate();
  Target->Clear();
  for (const char *name = buffer.data(); *name; name += std::strlen(name) + 1)
    Target->Add(name);
  Target->EndUpdate();
}

TForm1::TForm1(TComponent *Owner) : TForm(Owner) {
  SetName("Form1");
  SetBorderStyle(bsNone);
  SetClientWidth(545);
  SetClientHeight(317);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetCaption("V.4.0");

  Bevel1 = new TBevel(this);
  Bevel1->SetName("Bevel1");
  Bevel1->SetParent(this);
  Bevel1->SetAlign(alClient);
  Bevel1->SetStyle(bsRaised);

  Image4 = new TImage(this);
  Image4->SetName("Image4");
  Image4->SetParent(this);
  Image4->SetAlign(alClient);
  Image4->SetStretch(true);
  LoadAsset(Image4, "splash");

  Image1 = new TImage(this);
  Image1->SetName("Image1");
  Image1->SetParent(this);
  Image1->SetBounds(141, 13, 293, 216);
  Image1->SetAutoSize(true);
  Image1->SetCenter(true);
  Image1->SetTransparent(true);
  LoadAsset(Image1, "logo");

  Image2 = new TImage(this);
  Image2->SetName("Image2");
  Image2->SetParent(this);
  Image2->SetVisible(false);
  Image2->SetHint("backround");
  LoadAsset(Image2, "skin_background");

  Image3 = new TImage(this);
  Image3->SetName("Image3");
  Image3->SetParent(this);
  Image3->SetVisible(false);
  Image3->SetHint("Buttons");
  LoadAsset(Image3, "skin_button");

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetInterval(100);
  Timer1->SetEnabled(false);
  Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };

  OnCreate = [this](TObject *s) { FormCreate(s); };
  OnActivate = [this](TObject *s) { FormActivate(s); };
  DoCreate();
}

TForm1::~TForm1() {
  delete ListsIni;
  delete ConfigIni;
  delete Reg;
}

void TForm1::FormCreate(TObject *Sender) {
  Reg = new TRegistry();
  Reg->SetRootKey(HKEY_LOCAL_MACHINE);
  Reg->OpenKey("\\software\\microsoft\\windows\\currentversion", true);
  SystemRoot = Reg->ReadString("systemroot");
  Reg->OpenKey("\\software\\Kestrove", true);
  InstallDir = ExtractFilePath(Reg->ReadString("Kestrove Vendrasil"));
}

void TForm1::FormActivate(TObject *Sender) {
  // A click on the splash activates it again while it is still shown; the sequence runs once,
  // so that unsaved list edits are never thrown away by a reload.
  if (startedUp_)
    return;
  if (!FileExists(InstallDir + "\\Tessivar.exe")) {
    Application->MessageBox("Dll not found, pleas reinstall Kestrove Vendrasil", Application->Title().c_str(),
                            MB_OK | MB_ICONERROR);
    Application->Terminate();
    return;
  }
  startedUp_ = true;
  Countdown = 30;
  Timer1->SetEnabled(true);

  ListsIni = new TIniFile(InstallDir + "\\Listfiles.ini");
  ConfigIni = new TIniFile(InstallDir + "\\config.ini");

  // Whatever goes wrong with the category and the skin, the lists must still be loaded: a later
  // save would otherwise write empty lists over the stored ones. A failure is shown as the
  // default error box would show it, and the sequence goes on.
  auto guarded = [](const std::function<void()> &step) {
    try {
      step();
    } catch (const Exception &e) {
      Application->ShowException(&e);
    } catch (const std::exception &e) {
      Application->ShowException(String(e.what()));
    }
  };
  guarded([] {
    Main->Speedbutton1->SetPressed(true);
    Main->Speedbutton1->Click();
  });

  guarded([this] {
    // A missing or non-numeric colour leaves its half of the windows in their designed colours.
    int buttonColor = 0;
    int labelColor = 0;
    bool haveButton = TryStrToInt(ConfigIni->ReadString("Colors", "Buttons", ""), buttonColor);
    bool haveLabel = TryStrToInt(ConfigIni->ReadString("Colors", "Background", ""), labelColor);
    if (haveLabel && haveButton)
      FontColor(labelColor, buttonColor);
    else if (haveLabel)
      ApplyLabelColor(labelColor);
    else if (haveButton)
      ApplyButtonColor(buttonColor);
  });

  guarded([this] {
    Options1->imaged1->SetFaceBitmap(Image2->Picture()->Bitmap());
    Options1->imaged2->SetFaceBitmap(Image3->Picture()->Bitmap());
    LoadSkin(Image2, "Background");
    LoadSkin(Image3, "button");
    Setimages(Image2->Picture()->Bitmap(), Image3->Picture()->Bitmap());
    Form4->Image3->Picture()->Assign(Image1->Picture());
  });

  ReadWholeSection(ListsIni, "Startup", Main->KVZlists1->Items());
  ReadWholeSection(ListsIni, "Startup", Main->MainList->Items());
  ReadWholeSection(ListsIni, "Wait", Main->KVZlists2->Items());
  ReadWholeSection(ListsIni, "Shutdown", Main->KVZlists3->Items());
  ReadWholeSection(ListsIni, "wallpaper", Main->KVZlists4->Items());
  ReadWholeSection(ListsIni, "screensaver", Main->KVZlists5->Items());
  ReadWholeSection(ListsIni, "IE5Skins", Main->KVZlists6->Items());
  ReadWholeSection(ListsIni, "Startsound", Main->KVZlists7->Items());
  ReadWholeSection(ListsIni, "exitsound", Main->KVZlists8->Items());
  ReadWholeSection(ListsIni, "Themes", Main->KVZlists9->Items());
}

void TForm1::LoadSkin(TImage *Target, const std::string &Key) {
  try {
    std::string path = ConfigIni->ReadString("Images", Key, "");
    if (!FileExists(path))
      return;
    auto picture = std::make_unique<TPicture>();
    picture->LoadFromFile(path);
    // Skins are taken as bitmaps: another picture format leaves that skin empty.
    if (dynamic_cast<TBitmap *>(picture->Graphic()))
      Target->Picture()->Assign(picture.get());
    else
      Target->Picture()->SetBitmap(std::make_unique<TBitmap>().get());
  } catch (...) {
    // A skin that cannot be loaded leaves the built-in one.
  }
}

void TForm1::Timer1Timer(TObject *Sender) {
  Countdown = Countdown - 1;
  if (Countdown < 15)
    Main->Show();
  if (Countdown >= 3)
    return;
  Timer1->SetEnabled(false);
  Hide();
}

void TForm1::ApplyLabelColor(TColor LabelColor) {
  for (TComponent *window : std::initializer_list<TComponent *>{Main, Form4, Form5, Form6})
    ForEach<TLabel>(window, [&](TLabel *l) { l->Font()->SetColor(LabelColor); });
  for (TJOVPopupMenu *menu : {Main->FilePopup, Main->Listpopup}) {
    menu->MenuFont()->SetColor(LabelColor);
    menu->SelectedFont()->SetColor(LabelColor);
    menu->DividerFont()->SetColor(LabelColor);
  }
  Main->EditStuff->Font()->SetColor(LabelColor);
  Main->Progress->SetBarColor(LabelColor);
}

void TForm1::ApplyButtonColor(TColor ButtonColor) {
  for (TComponent *window : std::initializer_list<TComponent *>{Main, Form4, Form5, Form6})
    ForEach<TLMD3DShapeLabelButton>(window, [&](TLMD3DShapeLabelButton *b) { b->Font()->SetColor(ButtonColor); });
  ForEach<TLMDPanelFill>(Main, [&](TLMDPanelFill *p) { p->Font()->SetColor(ButtonColor); });
}

void TForm1::FontColor(TColor LabelColor, TColor ButtonColor) {
  ApplyLabelColor(LabelColor);
  ApplyButtonColor(ButtonColor);
}

void TForm1::Setimages(TBitmap *Background, TBitmap *Buttons) {
  Main->Back1->SetFillBitmap(Background);
  Options1->LMDFormFill1->SetFillBitmap(Background);
  Main->Currentpanel->SetFillBitmap(Background);
  Form4->Back1->Picture()->Assign(Background);
  Form6->Back1->Picture()->Assign(Background);
  Main->FilePopup->SetBackground(Background);
  Main->Listpopup->SetBackground(Background);

  Main->EditStuff->SetColor(Background->Canvas()->Pixels(278, 353));
  Main->Progress->SetColor(Background->Canvas()->Pixels(418, 353));

  ForEach<TLMD3DShapeLabelButton>(Main, [&](TLMD3DShapeLabelButton *b) {
    if (b != Main->Play1 && b != Main->Stop1 && b != Main->Rev && b != Main->Button1)
      b->SetFaceBitmap(Buttons);
  });
  for (TComponent *window : std::initializer_list<TComponent *>{Form4, Form5, Form6})
    ForEach<TLMD3DShapeLabelButton>(window, [&](TLMD3DShapeLabelButton *b) { b->SetFaceBitmap(Buttons); });
  ForEach<TLMDPanelFill>(Main, [&](TLMDPanelFill *p) {
    if (p != Main->Currentpanel)
      p->SetFillBitmap(Buttons);
  });
}

void CreateTessivarForms() {
  Application->CreateForm(Form1);
  Application->CreateForm(Main);
  Application->CreateForm(Form5);
  Application->CreateForm(Form4);
  Application->CreateForm(Form6);
  Application->CreateForm(Options1);
}
