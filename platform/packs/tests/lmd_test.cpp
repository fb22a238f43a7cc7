/*
 * Builds the packs' controls on the form that the PacksTest fixture supplies, sets them up through
 * their properties and checks what they report and what they draw. Drawing is judged from pixels:
 * a control or the whole form window is grabbed into an image, and single points are compared with
 * TColor values. Ticks and clicks are driven by hand through Fire, Click and UserClick, so no test
 * waits for real time. The link and icon tests also reach beyond the form, to the program that
 * opens addresses and to files written below the fixture's C: directory.
 */
#include <fstream>
#include <span>

#include "vcl/qt/Controls.h"
#include "w9x/testing.h"
#include "assets/assets.h"
#include "packs/JOV.h"
#include "packs/LMD.h"
#include "support/packs_fixture.h"
#include "support/pe_builder.h"
#include "vcl/ExtCtrls.h"
#include "win/shellapi.h"

using packs::testing::ColorOf;
using packs::testing::PacksTest;

namespace {

// The form serves as both owner and parent, so the tests hold plain pointers and do not delete the
// controls themselves.
template <class T>
T *Put(TForm *form, int left, int top, int width, int height) {
  auto *c = new T(form);
  c->SetParent(form);
  c->SetBounds(left, top, width, height);
  return c;
}

TEST_F(PacksTest, LedLabelShowsSevenSegmentText) {
  auto *led = new TLMDLEDLabel(form_.get());
  led->SetParent(form_.get());
  led->SetSegmentSize(6, 6);
  led->SetCaption("00:00");
  EXPECT_EQ(led->Caption(), "00:00");
  EXPECT_EQ(led->Width(), led->TextWidth()) << "auto size";
  EXPECT_EQ(led->Height(), led->TextHeight());
  led->SetCaption("12:34");
  // The width of five characters is kept so that the one-character caption shows auto size
  // shrinking the label as well as growing it.
  int wide = led->Width();
  led->SetCaption("1");
  EXPECT_LT(led->Width(), wide);

  // "0" lights every segment but the middle one; "8" all seven.
  led->SetCaption("0");
  QImage img = Grab(led);
  // A segment is t = 2 thick and 6 long, so a digit is 2 * 6 + 3 * 2 = 18 high and is centred in
  // the label. Column 2 + 2 + 3 = 7 lies within the horizontal bars. The middle bar starts 2 + 6 =
  // 8 below the digit's top, and the extra 1 lands inside its thickness.
  int t = 2, top = (led->Height() - (2 * 6 + 3 * t)) / 2;
  EXPECT_EQ(ColorOf(img.pixel(2 + t + 3, top + 1)), clLime) << "top segment";
  EXPECT_EQ(ColorOf(img.pixel(2 + t + 3, top + t + 6 + 1)), led->InactiveColor()) << "middle segment";
  led->SetCaption("8");
  img = Grab(led);
  EXPECT_EQ(ColorOf(img.pixel(2 + t + 3, top + t + 6 + 1)), clLime);
}

// Bit 6 is the middle bar, which '-' lights alone (0x40). '0' has the six lower bits (0x3F) and
// '8' adds the middle one (0x7F). A character without a pattern, such as '?', gives 0 just like a
// space.
TEST(LedSegments, Table) {
  struct Case {
    char c;
    uint8_t segments;
  } cases[] = {{'0', 0x3F}, {'1', 0x06}, {'2', 0x5B}, {'7', 0x07}, {'8', 0x7F},
               {'9', 0x6F}, {'-', 0x40}, {' ', 0},    {'?', 0},    {'a', 0x77}};
  for (const Case &c : cases) EXPECT_EQ(TLMDLEDLabel::Segments(c.c), c.segments) << c.c;
}

TEST_F(PacksTest, ProgressCountsSmallBars) {
  auto *p = Put<TLMDProgress>(form_.get(), 0, 0, 204, 14);
  p->SetBarCount(20);
  // Bars and percent round down: 1 of 7 gives 20 * 1 / 7 = 2 bars and 14 percent. Both stay
  // between empty and full, so 150 of 100 lights 20 bars while UserValue still returns 150. A
  // maximum of 0 has to give 0 instead of a division by zero.
  struct Case {
    int max, value, bars, percent;
  } cases[] = {{100, 0, 0, 0},   {100, 50, 10, 50},  {100, 100, 20, 100}, {100, 150, 20, 100},
               {100, -3, 0, 0},  {599, 599, 20, 100}, {0, 10, 0, 0},      {7, 1, 2, 14}};
  for (const Case &c : cases) {
    p->SetMaxValue(c.max);
    p->SetUserValue(c.value);
    EXPECT_EQ(p->UserValue(), c.value) << "kept as set";
    EXPECT_EQ(p->LitBars(), c.bars) << c.max << " " << c.value;
    EXPECT_EQ(p->Percent(), c.percent) << c.max << " " << c.value;
  }
  // Ten of 20 lights the left half, so x = 5 falls in a lit bar and x = 195, near the right end of
  // the 204 pixels, in a dark one.
  p->SetMaxValue(20);
  p->SetUserValue(10);
  p->SetBarColor(clYellow);
  p->SetColor(clBlack);
  QImage img = Grab(p);
  EXPECT_EQ(ColorOf(img.pixel(5, 7)), clYellow) << "first bar lit";
  EXPECT_EQ(ColorOf(img.pixel(195, 7)), clBlack) << "last bar dark";
}

TEST_F(PacksTest, InvalidColourPaintsBlack) {
  EXPECT_EQ(packs::PaintRGB(static_cast<TColor>(0xFFFFFFFFu)), clBlack);
  auto *p = Put<TLMDProgress>(form_.get(), 0, 0, 100, 14);
  p->SetColor(static_cast<TColor>(0xFFFFFFFFu));
  EXPECT_EQ(ColorOf(Grab(p).pixel(50, 7)), clBlack);
}

TEST_F(PacksTest, ScrollTextMovesUpOneStepPerTick) {
  auto *s = Put<TLMDScrollText>(form_.get(), 0, 0, 200, 100);
  s->Lines()->Add("Credits");
  s->Lines()->Add("Second line");
  // Four steps make one cycle: the fourth tick brings Position back to 0 and the text back to
  // TextTop 100, the bottom edge of a control 100 high.
  s->SetSteps(4);
  s->SetInterval(50);
  EXPECT_FALSE(s->Active());
  // Fire returns false while scrolling is off and true while it is on, so its result shows whether
  // SetActive really switched the timer.
  EXPECT_FALSE(s->Timer()->Fire()) << "not scrolling at creation";
  int start = s->TextTop();
  EXPECT_EQ(start, 100) << "the text enters at the bottom";
  s->SetActive(true);
  EXPECT_EQ(s->Timer()->Interval(), 50u);
  EXPECT_TRUE(s->Timer()->Fire());
  int one = s->TextTop();
  EXPECT_LT(one, start);
  s->Timer()->Fire();
  EXPECT_LT(s->TextTop(), one);
  s->Timer()->Fire();
  s->Timer()->Fire();
  EXPECT_EQ(s->Position(), 0) << "a cycle of Steps ticks starts again";
  EXPECT_EQ(s->TextTop(), start);
  s->SetActive(true);
  EXPECT_TRUE(s->Active()) << "switching on again changes nothing";
  s->SetActive(false);
  EXPECT_FALSE(s->Timer()->Fire());
  // New lines keep the setting.
  s->SetActive(true);
  s->Lines()->Clear();
  s->Lines()->Add("Message");
  EXPECT_TRUE(s->Active());
}

TEST_F(PacksTest, LinkOpensOnlyWebAndMailAddresses) {
  auto *link = Put<TLMDSimpleLabel>(form_.get(), 0, 0, 100, 16);
  link->SetCaption("Kestrove Home Page");
  // With /bin/true as the opener an accepted address counts as opened and no browser starts.
  w9x::testing::SetDesktopOpener("/bin/true");
  int clicks = 0;
  link->OnClick = [&](TObject *) { ++clicks; };
  link->SetUrl("http://www.kestrove.example/");
  EXPECT_TRUE(link->Jump());
  // Refused are a drive path, two other schemes, a space inside the address, a line break followed
  // by what could pass for an option, and an empty address.
  struct Case {
    const char *url;
  } refused[] = {{"C:\\WINDOWS\\NOTEPAD.EXE"}, {"file:///etc/passwd"}, {"javascript:alert(1)"},
                 {"http://a b"},              {"https://x\n--help"},  {""}};
  for (const Case &c : refused) {
    link->SetUrl(c.url);
    EXPECT_FALSE(link->Jump()) << c.url;
  }
  link->SetUrl("mailto:info@kestrove.example");
  EXPECT_TRUE(link->Jump());
  // The address below is acceptable, so the false result can come only from an opener that does
  // not exist.
  w9x::testing::SetDesktopOpener((dir_ / "no-such-opener").c_str());
  link->SetUrl("https://www.kestrove.example/");
  EXPECT_FALSE(link->Jump()) << "a failed opener is reported";
  // A count of 1 also shows that the direct Jump calls above did not run OnClick.
  link->Click();
  EXPECT_EQ(clicks, 1) << "the handler runs, jump or not";
  // The opener is set through a free function and not on the form, so it has to be put back here
  // or it would outlast this test.
  w9x::testing::SetDesktopOpener(nullptr);
}

TEST_F(PacksTest, LinkSizesToItsCaption) {
  auto *link = Put<TLMDSimpleLabel>(form_.get(), 0, 0, 10, 10);
  link->SetCaption("Kestrove Home Page");
  // The caption has already replaced the 10 pixels given to Put; a larger font must widen the
  // label again without a new SetCaption.
  int w = link->Width();
  EXPECT_GT(w, 60);
  link->Font()->SetSize(16);
  EXPECT_GT(link->Width(), w);
  EXPECT_FALSE(link->UseAsJump());
  link->SetUseAsJump(true);
  EXPECT_EQ(link->Cursor(), crHandPoint);
}

TEST_F(PacksTest, PanelFillWithClearBrushLetsTheParentShow) {
  form_->SetColor(clRed);
  auto *clear = Put<TLMDPanelFill>(form_.get(), 200, 10, 100, 60);
  clear->SetFillStyle(lfsBrush);
  clear->SetBrushStyle(bsClear);
  clear->SetBevelOuter(bvNone);
  auto *panel = Put<TLMDPanelFill>(form_.get(), 10, 10, 100, 60);
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clBlack);
  TBitmap fill;
  fill.SetSize(4, 4);
  fill.Canvas()->Brush()->SetColor(clBlue);
  fill.Canvas()->FillRect(Rect(0, 0, 4, 4));
  panel->SetFillBitmap(&fill);
  form_->Show();
  // Grabs the window anew on each call, so every check sees the property changes made just before
  // it. The points (60, 40) and (250, 40) are the centres of the two panels.
  auto at = [&](int x, int y) { return ColorOf(vcl::qt::WidgetOf(form_.get())->grab().toImage().pixel(x, y)); };
  EXPECT_EQ(at(60, 40), clBlue) << "bitmap fill";
  EXPECT_EQ(at(250, 40), clRed) << "a clear panel that never had a colour set";
  panel->SetFillStyle(lfsBrush);
  EXPECT_EQ(at(60, 40), clBlack) << "solid brush in the colour";
  panel->SetBrushStyle(bsClear);
  EXPECT_EQ(at(60, 40), clRed) << "clear brush: the form shows";
  EXPECT_EQ(panel->FillBitmap()->Width(), 4) << "the bitmap is kept";
}

TEST_F(PacksTest, FormFillCoversTheFormBehindItsControls) {
  // No SetParent or SetBounds follows: the constructor alone has to place the fill on its owner
  // and align it to the client area.
  auto *fill = new TLMDFormFill(form_.get());
  EXPECT_EQ(fill->Parent(), form_.get());
  EXPECT_EQ(fill->Align(), alClient);
  TBitmap wood;
  // A bitmap of one colour gives the same pixels whether it is tiled or stretched, so the check
  // does not depend on the fill style.
  wood.SetSize(2, 2);
  wood.Canvas()->Brush()->SetColor(0x103050);
  wood.Canvas()->FillRect(Rect(0, 0, 2, 2));
  fill->SetFillBitmap(&wood);
  auto *button = Put<TLMD3DShapeLabelButton>(form_.get(), 10, 10, 80, 30);
  button->SetShapeColor(clYellow);
  button->SetBevelWidth(0);
  form_->Show();
  QImage img = vcl::qt::WidgetOf(form_.get())->grab().toImage();
  EXPECT_EQ(ColorOf(img.pixel(300, 250)), 0x103050);
  EXPECT_EQ(ColorOf(img.pixel(50, 25)), clYellow) << "controls stay in front";
}

TEST_F(PacksTest, SpinButtonHalvesRunTheirEvents) {
  auto *spin = Put<TJOVSpinButton>(form_.get(), 0, 0, 15, 30);
  std::vector<std::string> log;
  spin->OnTopClick = [&](TObject *) { log.push_back("top"); };
  spin->OnBottomClick = [&](TObject *) { log.push_back("bottom"); };
  VclTest::UserClick(spin, 7, 3);
  VclTest::UserClick(spin, 7, 27);
  spin->TopClick();
  std::vector<std::string> expect = {"top", "bottom", "top"};
  EXPECT_EQ(log, expect);
}

TEST_F(PacksTest, IconComboTakesTheFirstIconOfAProgram) {
  auto *combo = new TJOVIconCombo(form_.get());
  const auto &ico = assets::Icon("tessivar");
  std::filesystem::create_directories(c_ / "Prog");
  auto write = [](const std::filesystem::path &p, std::span<const uint8_t> bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  };
  // A host program with its icon beside it (another letter case).
  const uint8_t elf[] = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
  write(c_ / "Prog" / "Tessivar.exe", elf);
  write(c_ / "Prog" / "TESSIVAR.ICO", ico);
  combo->SetFileName("c:\\prog\\tessivar.exe");
  // Stops here on an empty list, because Icons(0) would then throw EListError.
  ASSERT_EQ(combo->IconCount(), 1);
  EXPECT_EQ(combo->Icons(0)->Width(), 32);
  EXPECT_EQ(combo->ItemIndex(), 0);
  // However large the host program is (a sanitizer build's is over 64 MB): only its start is read.
  std::filesystem::resize_file(c_ / "Prog" / "Tessivar.exe", 100u << 20);
  combo->SetFileName("c:\\prog\\tessivar.exe");
  ASSERT_EQ(combo->IconCount(), 1);

  // A Windows program file: its first icon resource (the 32 x 32 image of the asset).
  auto u32 = [&](size_t at) { return uint32_t(ico[at]) | uint32_t(ico[at + 1]) << 8 | uint32_t(ico[at + 2]) << 16 | uint32_t(ico[at + 3]) << 24; };
  // An .ico file has a 6-byte header followed by 16-byte entries, which hold the image's size at
  // byte 8 and its file offset at byte 12. The slice is the bare image, the form in which a
  // program file stores it as an icon resource.
  uint32_t size = u32(6 + 8), offset = u32(6 + 12);
  std::vector<uint8_t> image(ico.begin() + offset, ico.begin() + offset + size);
  using namespace packs::testing;
  // The type 14 group entry names its image by id 1, which must match the id of the type 3
  // resource beside it.
  write(c_ / "Prog" / "Other.exe", BuildPe({{14, 1, GroupIcon({{32, 32, 8, size, 1}})}, {3, 1, image}}));
  combo->SetFileName("C:\\Prog\\Other.exe");
  ASSERT_EQ(combo->IconCount(), 1);
  EXPECT_EQ(combo->Icons(0)->Width(), 32);

  // No file, or a host program without an icon: none.
  combo->SetFileName("C:\\Prog\\Missing.exe");
  EXPECT_EQ(combo->IconCount(), 0);
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_THROW(combo->Icons(0), EListError);
  // The first four bytes mark a host program, and no Plain.ico is written, so neither source can
  // supply an icon.
  write(c_ / "Prog" / "Plain.exe", std::span<const uint8_t>(elf, 4));
  combo->SetFileName("C:\\Prog\\Plain.exe");
  EXPECT_EQ(combo->IconCount(), 0);
  // Outside the drives: none.
  combo->SetFileName("C:\\..\\..\\machine.ini");
  EXPECT_EQ(combo->IconCount(), 0);
}

}  // namespace
