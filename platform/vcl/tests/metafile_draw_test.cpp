// Metafiles drawn: a Windows metafile and an enhanced metafile of our own, their shapes where they belong.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "support/graphics_support.h"
#include "vcl/qt/Graphics.h"

using namespace vclgfx::test;

namespace {

// 100 x 80 units at 96 per inch: a red rectangle on the left half, a blue polygon on the right half.
Bytes ShapesWmf() {
  Bytes records;
  int objects = 0;
  uint32_t maxRecord = 0;
  auto record = [&](uint16_t function, std::initializer_list<uint32_t> words16) {
    uint32_t size = 3 + uint32_t(words16.size());
    maxRecord = std::max(maxRecord, size);
    Put32(records, size);
    Put16(records, function);
    for (uint32_t w : words16) Put16(records, w);
  };
  record(0x020B, {0, 0});    // SetWindowOrg y, x
  record(0x020C, {80, 100});  // SetWindowExt height, width
  record(0x02FA, {5, 0, 0, 0, 0});  // CreatePenIndirect: no pen
  record(0x012D, {0});
  record(0x02FC, {0, 0x00FF, 0x0000, 0});  // CreateBrushIndirect: solid red (0x000000FF)
  record(0x012D, {1});
  record(0x041B, {80, 50, 0, 0});  // Rectangle bottom, right, top, left
  record(0x02FC, {0, 0x0000, 0x00FF, 0});  // solid blue (0x00FF0000)
  record(0x012D, {2});
  record(0x0324, {4, 50, 0, 100, 0, 100, 80, 50, 80});  // Polygon: the right half
  objects = 3;
  record(0x0000, {});

  Bytes b;
  Put32(b, 0x9AC6CDD7);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, 100);
  Put16(b, 80);
  Put16(b, 96);
  Put32(b, 0);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(U16(b, i));
  Put16(b, sum);
  Put16(b, 1);
  Put16(b, 9);
  Put16(b, 0x300);
  Put32(b, 9 + uint32_t(records.size() / 2));
  Put16(b, uint32_t(objects));
  Put32(b, maxRecord);
  Put16(b, 0);
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

// 100 x 80 pixels: a green rectangle on the top half, a red ellipse on the bottom half.
Bytes ShapesEmf() {
  Bytes records;
  int count = 0;
  auto record = [&](uint32_t type, std::initializer_list<uint32_t> values) {
    Put32(records, type);
    Put32(records, 8 + 4 * uint32_t(values.size()));
    for (uint32_t v : values) Put32(records, v);
    ++count;
  };
  record(37, {0x80000008});                  // SelectObject NULL_PEN
  record(39, {1, 0, 0x0000FF00, 0});         // CreateBrushIndirect 1: solid green
  record(37, {1});
  record(43, {0, 0, 100, 40});               // Rectangle
  record(39, {2, 0, 0x000000FF, 0});         // brush 2: solid red
  record(37, {2});
  record(42, {0, 40, 100, 80});              // Ellipse
  record(14, {0, 16, 20});                   // EOF
  Bytes b;
  Put32(b, 1);
  Put32(b, 88);
  for (uint32_t v : {0u, 0u, 99u, 79u}) Put32(b, v);        // bounds in pixels
  for (uint32_t v : {0u, 0u, 2500u, 2000u}) Put32(b, v);    // frame in 0.01 mm
  Put32(b, 0x464D4520);
  Put32(b, 0x10000);
  Put32(b, 88 + uint32_t(records.size()));
  Put32(b, uint32_t(count + 1));
  Put16(b, 3);
  Put16(b, 0);
  for (int i = 0; i < 3; ++i) Put32(b, 0);  // description, palette
  for (uint32_t v : {1000u, 800u, 250u, 200u}) Put32(b, v);  // device pixels and millimetres
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

bool Near(QColor c, QColor want) {
  return c.alpha() > 200 && std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
         std::abs(c.blue() - want.blue()) < 40;
}

class MetafileDraw : public GraphicsMachine {};

TEST_F(MetafileDraw, WindowsMetafileShowsItsShapes) {
  TMetafile m;
  {
    TMemoryStream ms;
    Bytes bytes = ShapesWmf();
    ms.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    ms.SetPosition(0);
    m.LoadFromStream(&ms);
  }
  EXPECT_EQ(m.Width(), 100);
  EXPECT_EQ(m.Height(), 80);
  QImage img = m.ToImage();
  ASSERT_EQ(img.width(), 100);
  EXPECT_TRUE(Near(img.pixelColor(25, 40), Qt::red)) << img.pixelColor(25, 40).name().toStdString();
  EXPECT_TRUE(Near(img.pixelColor(75, 40), Qt::blue)) << img.pixelColor(75, 40).name().toStdString();

  // Drawn stretched onto a bitmap: the shapes scale with the rectangle.
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(200, 160);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(Rect(0, 0, 200, 160));
  b.Canvas()->StretchDraw(Rect(0, 0, 200, 160), &m);
  EXPECT_EQ(b.Canvas()->Pixels(50, 80) & 0xFFFFFF, clRed);
  EXPECT_EQ(b.Canvas()->Pixels(150, 80) & 0xFFFFFF, clBlue);
  EXPECT_EQ(b.Canvas()->Pixels(98, 80) & 0xFFFFFF, clRed);
}

TEST_F(MetafileDraw, EnhancedMetafileShowsItsShapes) {
  Bytes bytes = ShapesEmf();
  TMetafile m;
  TMemoryStream ms;
  ms.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  ms.SetPosition(0);
  m.LoadFromStream(&ms);
  ASSERT_TRUE(m.Enhanced());
  EXPECT_EQ(m.Width(), 100);
  EXPECT_EQ(m.Height(), 80);
  QImage img = m.ToImage();
  ASSERT_EQ(img.height(), 80);
  EXPECT_TRUE(Near(img.pixelColor(50, 20), Qt::green)) << img.pixelColor(50, 20).name().toStdString();
  EXPECT_TRUE(Near(img.pixelColor(50, 60), Qt::red)) << img.pixelColor(50, 60).name().toStdString();
  EXPECT_FALSE(Near(img.pixelColor(2, 78), Qt::red)) << "outside the ellipse";
}

TEST_F(MetafileDraw, RecordsThatCannotBePlayedLeaveTheFrame) {
  Bytes bytes = ShapesEmf();
  bytes.resize(88 + 12);  // a record cut in the middle
  Put32(bytes, 0);
  TMetafile m;
  TMemoryStream ms;
  ms.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  ms.SetPosition(0);
  m.LoadFromStream(&ms);
  QImage img = m.ToImage();
  EXPECT_EQ(img.width(), 100);
  EXPECT_FALSE(Near(img.pixelColor(50, 20), Qt::green));
}

}  // namespace
