// TPicture: formats by extension, the bitmap it gives, conversions and their refusals.
#include <gtest/gtest.h>

#include "support/graphics_support.h"
#include "vcl/GifImage.h"
#include "vcl/Jpeg.h"
#include "vcl/detail/Dib.h"

using namespace vclgfx::test;

namespace {

// The width of 3 is what later tests look for to recognise this picture. Three pixels take 9
// bytes, so each row of the file is also padded to 12.
Bytes SmallBmp() {
  vcl::detail::Dib d;
  d.Reset(3, 2, 24);
  for (auto &p : d.pixels) p = 0x336699;
  return vcl::detail::WriteBmp(d);
}

// An 8 x 8 bitmap, one JPEG block, is enough because the tests look at the class and the size, not
// at the colours.
Bytes SmallJpeg() {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(8, 8);
  TJPEGImage j;
  j.Assign(&b);
  TMemoryStream ms;
  j.SaveToStream(&ms);
  const auto *p = static_cast<const uint8_t *>(ms.Memory());
  return Bytes(p, p + ms.Size());
}

// A placeable metafile of 2 x 1 inches and an empty metafile record behind it.
Bytes SmallWmf() {
  Bytes b;
  Put32(b, 0x9AC6CDD7);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, 0);
  // Right and bottom edge in units; left and top are the zeros before them. With 1440 units to the
  // inch, 2880 x 1440 is 2 x 1 inches.
  Put16(b, 2880);
  Put16(b, 1440);
  Put16(b, 1440);  // units per inch
  Put32(b, 0);
  uint16_t sum = 0;
  // The checksum is the XOR of the ten 16-bit words before it, so it can only be worked out once
  // these 20 bytes are complete, and it lands at offset 20.
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(U16(b, i));
  Put16(b, sum);
  Put16(b, 1);
  Put16(b, 9);
  Put16(b, 0x300);
  // The size counts 16-bit words: 9 for the header and 3 for the end record, which is also the
  // largest record.
  Put32(b, 12);
  Put16(b, 0);
  Put32(b, 3);
  Put16(b, 0);
  Put32(b, 3);  // end record
  Put16(b, 0);
  return b;
}

class Picture : public GraphicsMachine {};

TEST_F(Picture, ChoosesTheClassByExtensionInAnyCase) {
  std::string bmp = Put("a.BmP", SmallBmp());
  std::string jpg = Put("b.jpeg", SmallJpeg());
  std::string wmf = Put("c.WMF", SmallWmf());
  TPicture pic;
  pic.LoadFromFile(bmp);
  EXPECT_NE(dynamic_cast<TBitmap *>(pic.Graphic()), nullptr);
  pic.LoadFromFile(jpg);
  EXPECT_NE(dynamic_cast<TJPEGImage *>(pic.Graphic()), nullptr);
  pic.LoadFromFile(wmf);
  auto *meta = dynamic_cast<TMetafile *>(pic.Graphic());
  ASSERT_NE(meta, nullptr);
  // 2880 / 1440 * 96 = 192.
  EXPECT_EQ(meta->Width(), 192);  // two inches at 96 dpi
  EXPECT_EQ(meta->Height(), 96);
  for (const char *ext : {"bmp", "ico", "wmf", "emf", "gif", "jpg", "jpeg", "GIF"})
    EXPECT_TRUE(TPicture::SupportsExtension(ext)) << ext;
}

TEST_F(Picture, OtherExtensionsFailWithTheLibrarysText) {
  Bytes bmp = SmallBmp();
  struct Case {
    const char *name;
    const char *message;
  };
  // All of these files hold the same valid bitmap, so only the name can be the reason for the
  // refusal. The message repeats the extension in the case it was written, and keeps the lone dot
  // when there is none.
  const Case cases[] = {
      {"logo.sys", "Unknown picture file extension (.sys)"},
      {"pic.dib", "Unknown picture file extension (.dib)"},
      {"x.theme", "Unknown picture file extension (.theme)"},
      {"Photo.Png", "Unknown picture file extension (.Png)"},
      {"noext", "Unknown picture file extension (.)"},
  };
  for (const Case &c : cases) {
    std::string path = Put(c.name, bmp);
    TPicture pic;
    try {
      pic.LoadFromFile(path);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const EInvalidGraphic &e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(pic.Graphic(), nullptr);
  }
}

TEST_F(Picture, AFailedLoadKeepsTheOldPicture) {
  std::string good = Put("good.bmp", SmallBmp());
  // The right signature but only three bytes, so the load gets past the extension and fails on the
  // content.
  std::string bad = Put("bad.bmp", Bytes{'B', 'M', 0});
  TPicture pic;
  pic.LoadFromFile(good);
  TGraphic *before = pic.Graphic();
  EXPECT_THROW(pic.LoadFromFile(bad), EInvalidGraphic);
  // A missing file raises a different class than a damaged one. Its extension is a supported one,
  // so the failure comes from opening it.
  EXPECT_THROW(pic.LoadFromFile("C:\\nothere.gif"), EFOpenError);
  // The same object, not an equal copy: pointers taken before a failed load stay valid.
  EXPECT_EQ(pic.Graphic(), before);
  EXPECT_EQ(pic.Width(), 3);
}

TEST_F(Picture, BitmapOfAnotherKindIsAnEmptyBitmap) {
  std::string jpg = Put("b.jpg", SmallJpeg());
  TPicture pic;
  pic.LoadFromFile(jpg);
  // This call changes the picture: a graphic of another kind is dropped for a new empty bitmap,
  // which the picture then holds. Code that only wants to look at the graphic must use Graphic().
  TBitmap *b = pic.Bitmap();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->Empty());
  EXPECT_EQ(pic.Graphic(), b);
}

TEST_F(Picture, ConversionIntoABitmapTakesBitmapsJpegAndGifOnly) {
  TPicture pic;
  TBitmap target;
  pic.LoadFromFile(Put("a.jpg", SmallJpeg()));
  target.Assign(&pic);
  EXPECT_EQ(target.Width(), 8);
  pic.LoadFromFile(Put("c.wmf", SmallWmf()));
  try {
    target.Assign(pic.Graphic());
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TMetafile to a TBitmap");
  }
  // The refused assignment left the 8 pixel wide JPEG content in place.
  EXPECT_EQ(target.Width(), 8);
  TIcon icon;
  EXPECT_THROW(target.Assign(&icon), EConvertError);
}

TEST_F(Picture, ChangesAreReportedAndCopiesAreIndependent) {
  TPicture pic;
  int changes = 0;
  pic.OnChange = [&](TObject *) { ++changes; };
  pic.LoadFromFile(Put("a.bmp", SmallBmp()));
  EXPECT_EQ(changes, 1);
  pic.Bitmap()->Canvas()->Pixels(0, 0);  // reading changes nothing
  EXPECT_EQ(changes, 1);
  // The bitmap belongs to the picture, so changing it directly must reach the picture's OnChange
  // too.
  pic.Bitmap()->SetWidth(5);
  EXPECT_EQ(changes, 2);
  TPicture copy;
  copy.Assign(&pic);
  EXPECT_NE(copy.Graphic(), pic.Graphic());
  // Widening the source to 9 must not show in the copy, which stays at 5.
  pic.Bitmap()->SetWidth(9);
  EXPECT_EQ(copy.Width(), 5);
}

TEST_F(Picture, RegisteredFormatsCanBeAdded) {
  TPicture::RegisterFileFormat("dib", "Device independent bitmaps", [] { return std::make_unique<TBitmap>(); });
  TPicture pic;
  pic.LoadFromFile(Put("x.dib", SmallBmp()));
  EXPECT_EQ(pic.Width(), 3);
  // The registration is shared by the whole class, so it has to be taken back: another test
  // expects .dib to be refused.
  TPicture::UnregisterGraphicClass("dib");
  EXPECT_FALSE(TPicture::SupportsExtension("dib"));
  EXPECT_NE(TPicture::GraphicFilter().find("*.gif"), std::string::npos);
}

TEST_F(Picture, MetafilesAreCheckedAndSized) {
  Bytes wmf = SmallWmf();
  // Byte 20 is the low byte of the stored checksum. The header itself stays correct, so the
  // mismatch alone must cause the error.
  wmf[20] ^= 1;  // checksum
  TMetafile m;
  TMemoryStream ms;
  ms.WriteBuffer(wmf.data(), int32_t(wmf.size()));
  ms.SetPosition(0);
  EXPECT_THROW(m.LoadFromStream(&ms), EInvalidGraphic);
  // An enhanced metafile: 1000 x 500 hundredths of a millimetre on a 100 px / 10 mm device.
  Bytes emf;
  Put32(emf, 1);
  Put32(emf, 88);
  for (int i = 0; i < 4; ++i) Put32(emf, 0);
  Put32(emf, 0);
  Put32(emf, 0);
  Put32(emf, 1000);
  Put32(emf, 500);
  Put32(emf, 0x464D4520);
  // Seven zero words fill offsets 44 to 71, which puts the device size in pixels at 72 and in
  // millimetres at 80, and ends the header at 88.
  for (int i = 0; i < 7; ++i) Put32(emf, 0);
  Put32(emf, 100);
  Put32(emf, 100);
  Put32(emf, 10);
  Put32(emf, 10);
  TMemoryStream es;
  es.WriteBuffer(emf.data(), int32_t(emf.size()));
  es.SetPosition(0);
  m.LoadFromStream(&es);
  EXPECT_TRUE(m.Enhanced());
  // The frame is 10 x 5 millimetres and the device has 100 / 10 = 10 pixels to the millimetre,
  // hence 100 x 50. The object that refused the damaged file takes this one normally.
  EXPECT_EQ(m.Width(), 100);
  EXPECT_EQ(m.Height(), 50);
}

}  // namespace
