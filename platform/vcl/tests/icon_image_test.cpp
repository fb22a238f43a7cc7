// TIcon: the best image of an .ico file, masks and alpha, PNG entries, damaged files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "support/graphics_support.h"
#include "vcl/qt/Graphics.h"

using namespace vclgfx::test;

namespace {

using pictures::IconImage;
using pictures::MakeIco;

// The info header of a w x w icon image (twice the height: colours, then the AND mask).
void IconHeader(Bytes &b, int w, int bits) {
  BmpSpec s;
  s.width = w;
  s.height = 2 * w;
  s.bits = bits;
  pictures::PutInfoHeader(b, s);
}

// An 8-bit w x w DIB entry: left half index 1 (red), right half index 2 (blue); the AND
// mask makes the top-left pixel transparent.
IconImage DibEntry8(int w) {
  Bytes b;
  IconHeader(b, w, 8);
  for (int i = 0; i < 256; ++i) Put32(b, i == 1 ? 0xFF0000 : i == 2 ? 0x0000FF : 0);
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x) b.push_back(x < w / 2 ? 1 : 2);
  size_t andStride = ((size_t(w) + 31) / 32) * 4;
  for (int row = 0; row < w; ++row) {
    Bytes line(andStride, 0);
    if (row == w - 1) line[0] = 0x80;  // the last stored row is the top one
    b.insert(b.end(), line.begin(), line.end());
  }
  return {w, w, 8, b};
}

// A 32-bit entry with half-transparent green pixels.
IconImage DibEntry32(int w) {
  Bytes b;
  IconHeader(b, w, 32);
  for (int i = 0; i < w * w; ++i) Put32(b, 0x8000FF00);
  b.resize(b.size() + ((size_t(w) + 31) / 32) * 4 * w, 0);
  return {w, w, 32, b};
}

IconImage PngEntry(int w) {
  QImage img(w, w, QImage::Format_ARGB32);
  img.fill(qRgba(1, 2, 3, 255));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return {w, w, 32, Bytes(bytes.begin(), bytes.end())};
}

void Load(TIcon &icon, const Bytes &data) {
  TMemoryStream ms;
  // Writing leaves the position at the end of the stream, so it is set back to 0 before loading.
  // An empty input skips the write and loads from an empty stream.
  if (!data.empty()) ms.WriteBuffer(data.data(), int32_t(data.size()));
  ms.SetPosition(0);
  icon.LoadFromStream(&ms);
}

TEST(Icon, TakesTheLargestDeepestImage) {
  Bytes ico = MakeIco({DibEntry8(16), DibEntry32(32), DibEntry8(32)});
  TIcon icon;
  Load(icon, ico);
  EXPECT_EQ(icon.ImageCount(), 3);
  EXPECT_EQ(icon.Width(), 32);
  QImage img = icon.ToImage();
  EXPECT_EQ(img.pixel(5, 5), qRgba(0, 255, 0, 0x80));
  TMemoryStream ms;
  icon.SaveToStream(&ms);
  EXPECT_EQ(size_t(ms.Size()), ico.size());
}

TEST(Icon, AndMaskMakesPixelsTransparent) {
  TIcon icon;
  Load(icon, MakeIco({DibEntry8(16)}));
  QImage img = icon.ToImage();
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
  EXPECT_EQ(img.pixel(1, 0), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(15, 15), qRgb(0, 0, 255));
}

TEST(Icon, PngEntriesLoad) {
  TIcon icon;
  Load(icon, MakeIco({DibEntry8(16), PngEntry(48)}));
  EXPECT_EQ(icon.Width(), 48);
  EXPECT_EQ(icon.ToImage().pixel(3, 3), qRgb(1, 2, 3));
}

TEST(Icon, DamagedFilesRaiseAndSizeIsFixed) {
  Bytes good = MakeIco({DibEntry8(16)});
  TIcon icon;
  Load(icon, good);
  for (size_t n = 0; n < good.size(); n += 5) {
    Bytes cut(good.begin(), good.begin() + long(n));
    try {
      Load(icon, cut);
      ADD_FAILURE() << "cut at " << n << " loaded";
    } catch (const EInvalidGraphic &e) {
      EXPECT_EQ(e.Message(), "Icon image is not valid");
    }
  }
  Bytes lying = good;
  lying[18] = 0xFF;  // entry offset far outside
  EXPECT_THROW(Load(icon, lying), EInvalidGraphic);
  Bytes none = good;
  none[4] = 0;  // no images
  EXPECT_THROW(Load(icon, none), EInvalidGraphic);
  EXPECT_EQ(icon.Width(), 16);
  EXPECT_THROW(icon.SetWidth(32), EInvalidGraphicOperation);
  TBitmap bmp;
  try {
    bmp.Assign(&icon);
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TIcon to a TBitmap");
  }
}

}  // namespace
