// Helpers of the picture tests: a temporary machine whose display depth they set, and the
// shared picture builders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/builders.h"
#include "testing/machine_test.h"
#include "w9x/machine.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace vclgfx::test {

using pictures::BmpSpec;
using pictures::Bytes;
using pictures::MakeBmp;
using pictures::Put16;
using pictures::Put32;
using pictures::U16;
using pictures::U32;

class GraphicsMachine : public w9x::test::MachineFilesTest {
 protected:
  // Sets the machine's display depth (8, 16 or 24 bits per pixel).
  void SetDisplayBits(int bits) {
    auto m = w9x::Machine(root_);
    auto d = m.Display();
    d.colors = bits;
    m.SetDisplay(d);
  }
  // Writes a host file under drive C: and gives its Windows path.
  std::string Put(const std::string &name, const Bytes &data) {
    MachineFilesTest::Put(name, std::string_view(reinterpret_cast<const char *>(data.data()), data.size()));
    return "C:\\" + name;
  }
  Bytes Slurp(const std::string &name) const {
    std::string s = MachineFilesTest::Slurp(name);
    return Bytes(s.begin(), s.end());
  }
};

inline TColor Rgb(int r, int g, int b) { return static_cast<TColor>(RGB(BYTE(r), BYTE(g), BYTE(b))); }

}  // namespace vclgfx::test
