// A picture that cannot be loaded is refused with a message that names the file and the reason.
#include <gtest/gtest.h>

#include "support/graphics_support.h"
#include "vcl/Jpeg.h"

using namespace vclgfx::test;

namespace {

using PictureRefusal = GraphicsMachine;

struct RefusalCase {
  const char *name;
  Bytes data;
  const char *prefix;  // the class library's text the message starts with
  const char *reason;  // what the message says about the data
};

void PrintTo(const RefusalCase &c, std::ostream *os) {
  *os << "{" << ::testing::PrintToString(std::string_view(c.name)) << ", " << c.data.size() << " bytes}";
}

class PictureRefusalTest : public PictureRefusal, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PictureRefusalTest, NamesTheFileAndTheReason) {
  const std::string path = Put(GetParam().name, GetParam().data);
  TPicture picture;
  try {
    picture.LoadFromFile(path);
    FAIL() << "loaded";
  } catch (const EInvalidGraphic &e) {
    EXPECT_EQ(e.Message().rfind(GetParam().prefix, 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find(GetParam().reason), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureRefusalTest,
    ::testing::Values(RefusalCase{"garbage.jpg", Bytes(300, 0x5A), "JPEG error #", "Not a JPEG file"},
                      RefusalCase{"cut.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'}, "JPEG error #",
                                  ": "}));

}  // namespace
