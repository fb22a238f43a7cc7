// Skins and colours from config.ini as the start-up applies them.
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "frontend/Unit4.h"
#include "frontend/Unit5.h"
#include "frontend/Unit6.h"
#include "frontend/options.h"
#include "pictures/builders.h"
#include "support/tessivar_fixture.h"
#include "vcl/Testing.h"

using namespace pictures;

namespace {

// Names skin files and colours in config.ini, starts the windows and reads back what their
// controls received. Width serves as the fingerprint of a skin: the built-in background is 632
// wide and the built-in button 73, so the test pictures use other widths. Files and profile values
// must be in place before StartUp, which is when the skins are applied.
class SkinTest : public TessivarFixture {
protected:
  // The base fixture goes first, as the folder is created on the machine it prepares.
  void SetUp() override {
    TessivarFixture::SetUp();
    CreateDirectoryA("C:\\SKINS", nullptr);
  }
};

// All bits set is what GDI returns as CLR_INVALID when a pixel cannot be read; the JPEG test
// expects it as the colour.
constexpr TColor Invalid = static_cast<TColor>(0xFFFFFFFF);

TEST_F(SkinTest, LargeBackgroundGivesTheEditorAndProgressTheirPixels) {
  // Only two pixels are coloured, one for each control that takes its colour from the background.
  // The picture must reach past (418, 353) to contain both.
  WriteFile("C:\\SKINS\\BACK.BMP", Bmp24(420, 360, [](int x, int y) {
              if (x == 278 && y == 353)
                return Rgb{0x12, 0x34, 0x56};
              if (x == 418 && y == 353)
                return Rgb{0xAB, 0xCD, 0xEF};
              return Rgb{0, 0, 0};
            }));
  SetProfile(ConfigIni(), "Images", "Background", "C:\\SKINS\\BACK.BMP");
  StartUp();
  // A TColor holds red in its lowest byte, so red 0x12, green 0x34, blue 0x56 reads as 0x563412.
  EXPECT_EQ(Main->EditStuff->Color(), 0x563412);
  EXPECT_EQ(Main->Progress->Color(), 0xEFCDAB);
  EXPECT_EQ(Main->Back1->FillBitmap()->Width(), 420);
  EXPECT_EQ(Main->Currentpanel->FillBitmap()->Width(), 420);
  EXPECT_EQ(Options1->LMDFormFill1->FillBitmap()->Width(), 420);
  EXPECT_EQ(Form4->Back1->Picture()->Width(), 420);
  EXPECT_EQ(Form6->Back1->Picture()->Width(), 420);
  EXPECT_EQ(Main->Listpopup->Background()->Width(), 420);
  // The options dialog keeps the built-in skins for its restore buttons.
  EXPECT_EQ(Options1->imaged1->FaceBitmap()->Width(), 632);
  EXPECT_EQ(Options1->imaged2->FaceBitmap()->Width(), 73);
}

TEST_F(SkinTest, JpegSkinLeavesThosePlacesEmpty) {
  // At 500 by 400 the picture would contain both sampled points, so the invalid colours below come
  // from the format and not from the size.
  WriteFile("C:\\SKINS\\BACK.JPG", Jpeg(500, 400, [](int, int) { return Rgb{200, 100, 50}; }));
  SetProfile(ConfigIni(), "Images", "Background", "C:\\SKINS\\BACK.JPG");
  StartUp();
  EXPECT_TRUE(Main->Back1->FillBitmap() == nullptr || Main->Back1->FillBitmap()->Empty());
  EXPECT_EQ(Main->EditStuff->Color(), Invalid);
  EXPECT_EQ(Main->Progress->Color(), Invalid);
  EXPECT_EQ(Main->Speedbutton1->FaceBitmap()->Width(), 73);
}

TEST_F(SkinTest, MissingOrBrokenSkinFilesKeepTheBuiltInOnes) {
  // Four bytes carry the BMP signature but no complete header. The button path names no file at
  // all, so both kinds of failure are covered, and neither may raise a box.
  WriteFile("C:\\SKINS\\BROKEN.BMP", {'B', 'M', 0, 0});
  SetProfile(ConfigIni(), "Images", "Background", "C:\\SKINS\\BROKEN.BMP");
  SetProfile(ConfigIni(), "Images", "button", "C:\\SKINS\\NONE.BMP");
  StartUp();
  EXPECT_EQ(Main->Back1->FillBitmap()->Width(), 632);
  EXPECT_EQ(Main->Speedbutton1->FaceBitmap()->Width(), 73);
  EXPECT_TRUE(VclTest::AskedBoxes().empty());
}

TEST_F(SkinTest, ButtonSkinReachesEveryButtonButTheSoundPanelGlyphs) {
  WriteFile("C:\\SKINS\\GOLD.BMP", Bmp24(20, 10, [](int, int) { return Rgb{250, 200, 0}; }));
  SetProfile(ConfigIni(), "Images", "Button", "C:\\SKINS\\GOLD.BMP");
  StartUp();
  for (TLMD3DShapeLabelButton *b : {Main->Speedbutton1, Main->SpeedButton10, Main->SaveAll, Main->FindNow,
                                     Form4->OK, Form6->Speedbutton4})
    EXPECT_EQ(b->FaceBitmap()->Width(), 20) << b->Name();
  // These four keep an 18-wide glyph instead of the skin. The null test comes first because a
  // button may have no face bitmap.
  for (TLMD3DShapeLabelButton *b : {Main->Play1, Main->Stop1, Main->Rev, Main->Button1}) {
    EXPECT_TRUE(b->FaceBitmap() == nullptr || b->FaceBitmap()->Width() != 20) << b->Name();
    EXPECT_EQ(b->Glyph()->Width(), 18) << b->Name();
  }
  EXPECT_EQ(Main->Mainpanel->FillBitmap()->Width(), 20);
  EXPECT_EQ(Main->FindAdd->FillBitmap()->Width(), 20);
  // Only the button skin was set, so the background fill keeps its built-in width.
  EXPECT_EQ(Main->Currentpanel->FillBitmap()->Width(), 632);
  // The options dialog's own buttons are not reskinned.
  EXPECT_NE(Options1->apply4->FaceBitmap() ? Options1->apply4->FaceBitmap()->Width() : 0, 20);
}

TEST_F(SkinTest, LabelColourReachesHiddenLabelsMenusAndTheAnimationWindow) {
  // The values are decimal TColors: 65280 is 0x00FF00, pure green, and 255 is 0x0000FF, pure red.
  // Two distinct colours show which of the two keys reached a control.
  SetProfile(ConfigIni(), "Colors", "Background", "65280");
  SetProfile(ConfigIni(), "Colors", "buttons", "255");
  StartUp();
  // The sample spans several forms, because the colour has to reach more than the main window.
  for (TLabel *l : {Main->Label1, Main->Label13, Main->SoundPosition1, Form5->Label1, Form6->Label6, Form4->Label1})
    EXPECT_EQ(l->Font()->Color(), 65280) << l->Name();
  EXPECT_EQ(Main->Listpopup->MenuFont()->Color(), 65280);
  EXPECT_EQ(Main->FilePopup->SelectedFont()->Color(), 65280);
  EXPECT_EQ(Main->FilePopup->DividerFont()->Color(), 65280);
  EXPECT_EQ(Main->EditStuff->Font()->Color(), 65280);
  EXPECT_EQ(Main->Progress->BarColor(), 65280);
  EXPECT_EQ(Main->Speedbutton5->Font()->Color(), 255);
  EXPECT_EQ(Main->Play1->Font()->Color(), 255);
  EXPECT_EQ(Main->Mainpanel->Font()->Color(), 255);
  EXPECT_EQ(Form6->speedbutton3->Font()->Color(), 255);
  // The options dialog and the splash keep their own colours.
  EXPECT_NE(Options1->Label6->Font()->Color(), 65280);
  EXPECT_NE(Options1->Apply1->Font()->Color(), 255);
}

}  // namespace
