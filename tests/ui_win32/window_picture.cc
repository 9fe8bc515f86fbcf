/*
 * Captures a window's client area as 0x00RRGGBB pixels, writes them out as a PNG through zlib,
 * counts colours and checks the layout of the window's controls. Capture repaints the window and
 * pumps messages first. It then tries three ways of reading the pixels in a fixed order and keeps
 * the first result that ColourCount shows to hold more than two colours. WritePng builds each PNG
 * chunk by hand. LayoutFaults measures each visible child's text in that child's own font against
 * the child's client area.
 */
#include "window_picture.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <set>

#include "ui/win32/window.h"

namespace ui::win32::testing {
namespace {

// Writes the most significant byte first, as PNG needs for lengths and sizes; for example, 300 is
// written as the bytes 00 00 01 2C.
void PutBig32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the four type bytes and the data but not the length, so the body is built on
  // its own before it is appended and checksummed.
  std::string body(type, 4);
  body += data;
  out += body;
  PutBig32(out, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  // One extra element is reserved for the terminator that GetWindowTextW writes. The string is
  // then cut to the count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A button's text as shown: "&x" is "x" underlined, "&&" is "&".
std::wstring Shown(const std::wstring& text) {
  std::wstring shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The next character is kept whatever it is. "Criar &Pasta" gives "Criar Pasta", "a&&b" gives
    // "a&b", and a final lone '&' stays as it is.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

}  // namespace

void PumpPending() { Window::PumpPending(); }

namespace {

// The window as drawn into a bitmap by one way of reading it back.
enum class Reading { kPrintWindow, kWindowDc, kScreen };

Picture Read(HWND window, Reading reading) {
  Picture picture;
  // The client area, as the Qt pictures show a window: the title is
  // checked as text, and Wine without a window manager draws no frame.
  RECT rect{};
  // A window with no readable client rectangle, or with an empty one, yields a picture of width 0,
  // which Capture's callers treat as unreadable.
  if (!GetClientRect(window, &rect)) return picture;
  POINT origin{0, 0};
  // The client area's top-left corner in screen coordinates is needed only by the screen reading.
  ClientToScreen(window, &origin);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return picture;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool drawn = false;
  if (memory && bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    switch (reading) {
      case Reading::kPrintWindow:
        // The window's own rendering, children included
        // (PW_CLIENTONLY | PW_RENDERFULLCONTENT).
        drawn = PrintWindow(window, memory, 1 | 2) != FALSE;
        break;
      case Reading::kWindowDc: {
        HDC source = GetDC(window);
        drawn = source && BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        if (source) ReleaseDC(window, source);
        break;
      }
      case Reading::kScreen:
        drawn = BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != FALSE;
        break;
    }
    // Makes sure GDI has finished drawing into the bitmap before its bits are read below.
    GdiFlush();
    SelectObject(memory, old);
  }
  if (drawn) {
    picture.width = width;
    picture.height = height;
    const auto* source = static_cast<const std::uint32_t*>(bits);
    picture.pixels.assign(source, source + static_cast<std::size_t>(width) * height);
    // The top byte is not part of the colour. It is cleared so that equal colours compare equal
    // whichever reading produced them.
    for (auto& pixel : picture.pixels) pixel &= 0xFFFFFF;
  }
  // The bitmap, the memory DC and the screen DC are freed on every path, whether or not the
  // drawing succeeded.
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return picture;
}

}  // namespace

Picture Capture(HWND window) {
  // RDW_UPDATENOW paints synchronously, including the children and the frame. PumpPending then
  // handles whatever the painting posted.
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpPending();
  // Windows renders through PrintWindow; Wine's leaves the bitmap blank but
  // keeps each window's pixels where its window DC reads them.
  Picture picture;
  for (Reading reading : {Reading::kPrintWindow, Reading::kWindowDc, Reading::kScreen}) {
    picture = Read(window, reading);
    // One colour means a blank bitmap, and two are at most a background and a frame. If every
    // reading stays at two or fewer colours, the screen reading's picture is returned as it is.
    if (ColourCount(picture) > 2) break;
  }
  return picture;
}

bool WritePng(const Picture& picture, const std::string& file) {
  // Rejects the empty picture that Capture returns when nothing could be read.
  if (picture.width <= 0 || picture.height <= 0) return false;
  std::string raw;
  // Each row is one filter byte followed by three bytes per pixel; a 100x50 picture needs 50 × (1
  // + 300) = 15050 bytes.
  raw.reserve(static_cast<std::size_t>(picture.height) * (1 + 3 * picture.width));
  for (int y = 0; y < picture.height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t pixel = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      raw += static_cast<char>((pixel >> 16) & 0xFF);
      raw += static_cast<char>((pixel >> 8) & 0xFF);
      raw += static_cast<char>(pixel & 0xFF);
    }
  }
  // compressBound gives the largest size the output can reach. compress2 writes the size it
  // actually used back into packed_size, and the string is then cut to that size.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    return false;
  }
  packed.resize(packed_size);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBig32(header, static_cast<std::uint32_t>(picture.width));
  PutBig32(header, static_cast<std::uint32_t>(picture.height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  // The file is the signature, then IHDR, then one IDAT holding every deflated row, then an empty
  // IEND, in that order.
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", "");

  // The wide open lets paths with accents work. The unique_ptr closes the file on every return.
  std::unique_ptr<FILE, int (*)(FILE*)> out(_wfopen(Wide(file).c_str(), L"wb"), &fclose);
  if (!out) return false;
  return fwrite(png.data(), 1, png.size(), out.get()) == png.size();
}

std::size_t ColourCount(const Picture& picture) {
  std::set<std::uint32_t> colours;
  // Only every other pixel of every other row is sampled; a 100x50 picture gives 50 × 25 = 1250
  // samples.
  for (int y = 0; y < picture.height; y += 2) {
    for (int x = 0; x < picture.width; x += 2) {
      colours.insert(picture.pixels[static_cast<std::size_t>(y) * picture.width + x]);
    }
  }
  return colours.size();
}

std::vector<std::string> LayoutFaults(HWND window) {
  std::vector<std::string> faults;
  // Only our windows promise one font; a system dialog chooses its own.
  HFONT expected_font = nullptr;
  // Window::Of gives null for windows not created through Window. The font check is then off, and
  // only the text room is checked.
  if (Window* ours = Window::Of(window)) expected_font = ours->font();
  HDC dc = GetDC(window);
  // Only direct children are walked, in z-order, so a control nested inside another child is not
  // measured.
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring kind = ClassOf(child);
    const std::wstring text = TextOf(child);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
    const std::string name = Utf8(kind) + " \"" + Utf8(text) + "\"";
    if (!IsWindowVisible(child)) continue;
    const bool is_icon = kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON;
    // Icons and progress bars show no text, so their font is not compared.
    if (!is_icon && kind != L"msctls_progress32" && expected_font && font != expected_font) {
      faults.push_back(name + ": not the window's font");
    }
    if (text.empty() || is_icon) continue;
    RECT client{};
    GetClientRect(child, &client);
    // Measures in the font the control reports, or in the system font when it reports none.
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    if (kind == L"Static") {
      const LONG_PTR type = style & SS_TYPEMASK;
      // Left-aligned labels wrap. DT_CALCRECT at the label's width gives the height the wrapped
      // text needs; two lines of 16 pixels need 32, which a label 20 high fails.
      if (type == SS_LEFT) {
        RECT need{0, 0, client.right, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        if (need.bottom > client.bottom) {
          faults.push_back(name + ": wrapped text taller than its label (" + std::to_string(need.bottom) +
                           " > " + std::to_string(client.bottom) + ")");
        }
      } else {
        // Other static types do not wrap, so the single line must fit in both width and height.
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        if (size.cx > client.right || size.cy > client.bottom) {
          faults.push_back(name + ": text " + std::to_string(size.cx) + "x" + std::to_string(size.cy) +
                           " in a label of " + std::to_string(client.right) + "x" +
                           std::to_string(client.bottom));
        }
      }
    } else if (kind == L"Button") {
      const std::wstring shown = Shown(text);
      SIZE size{};
      GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
      const bool group = (style & BS_TYPEMASK) == BS_GROUPBOX;
      // A push button's frame and focus rectangle, a group's corner and gaps.
      const int room = client.right - (group ? 16 : 8);
      if (size.cx > room || size.cy > client.bottom) {
        faults.push_back(name + ": text " + std::to_string(size.cx) + " wide in room for " +
                         std::to_string(room));
      }
    }
    // Restores the DC's font before the next child, so each child is measured in its own font.
    SelectObject(dc, old);
  }
  ReleaseDC(window, dc);
  return faults;
}

}  // namespace ui::win32::testing
