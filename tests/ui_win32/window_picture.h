// Pictures of native windows for the tests: a window as drawn, saved as a
// PNG, and the checks that it shows what it should (drawn at all, its texts
// not cut, one font).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/win32/windows_api.h"

namespace ui::win32::testing {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// The window's client area as drawn; empty when it cannot be read. The
// window is painted first.
Picture Capture(HWND window);
// Writes picture as an 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const Picture& picture, const std::string& file);
// Different colours in the picture (every other pixel of every other row).
std::size_t ColourCount(const Picture& picture);
// What is wrong with the window's controls: a text wider than its label or
// button, a wrapped text taller than its label, a control without the
// window's font. Empty when nothing is.
std::vector<std::string> LayoutFaults(HWND window);
// Processes the messages waiting, so that windows lay out and paint.
void PumpPending();

}  // namespace ui::win32::testing
