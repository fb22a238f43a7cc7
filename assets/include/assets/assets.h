#pragma once
// The program pictures, built into the programs. Names are the file names under
// assets/ (with or without the extension):
//   splash.bmp               554 x 313, 256 colours: the start-up splash picture
//   logo.bmp                 293 x 216, true colour: the product logo (flat key colour around it)
//   skin_background.bmp      632 x 230, 256 colours: the built-in background skin (dark wood)
//   skin_button.bmp          73 x 73, 256 colours: the built-in button face (golden weave)
//   led_previous.bmp, led_play.bmp, led_stop.bmp, led_next.bmp
//                            18 x 18, 256 colours: the sound-panel glyphs on black
//   tray1.bmp .. tray5.bmp   29 x 29, 256 colours: the tray icon designs on silver
//   uninstall_background.bmp 407 x 78, 256 colours: the uninstaller's background (dark wood)
//   tessivar.ico, uninstall.ico  32 x 32 and 16 x 16, 256 colours: the programs' icons
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

// The file's bytes, as built into the program (nothing is copied). Throws std::out_of_range
// naming the picture when there is none of that name.
std::span<const uint8_t> Data(std::string_view name);
bool Has(std::string_view name);
std::vector<std::string> Names();

// Shorthands: Bitmap("splash") is Data("splash.bmp"), Icon("uninstall") is Data("uninstall.ico").
inline std::span<const uint8_t> Bitmap(std::string_view name) { return Data(std::string(name) + ".bmp"); }
inline std::span<const uint8_t> Icon(std::string_view name) { return Data(std::string(name) + ".ico"); }

} // namespace assets
