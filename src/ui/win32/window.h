// What every native window shares: UTF-8 texts turned into UTF-16 at the
// calls, the message font of the monitor's DPI (Segoe UI on current
// Windows), positions given in 96-DPI units and scaled, the child controls
// made with that font, text measured with it, and the pumping of messages
// with each window's keyboard navigation (Tab, Enter, Esc, accelerators).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/win32/windows_api.h"

namespace ui::win32 {

// UTF-16 of UTF-8 text (bytes that are not UTF-8 become U+FFFD), and back.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// Loads the common controls (version 6 when the program's manifest asks
// for it) once; every window calls it before making controls.
void InitControls();

// The pointer over every window of ours: the busy one while on.
void SetWaitPointer(bool on);
bool WaitPointer();

// While it lives, the other windows of this thread take no input: the
// dialogs are modal to the calling thread. Made before the dialog shows
// (windows made after it stay enabled); restores only what it disabled.
class ThreadModal {
 public:
  ThreadModal();
  ThreadModal(const ThreadModal&) = delete;
  ThreadModal& operator=(const ThreadModal&) = delete;
  ~ThreadModal();

 private:
  std::vector<HWND> disabled_;
  HWND active_ = nullptr;
};

// A top-level window of ours. Subclasses make their controls in Build and
// place them in Layout, both in 96-DPI units through Scale; on a move to a
// monitor of another DPI the font is made anew and Layout runs again.
class Window {
 public:
  Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND hwnd() const { return hwnd_; }
  UINT dpi() const { return dpi_; }
  HFONT font() const { return font_; }

  // Pixels of a length in 96-DPI units at the window's DPI.
  int Scale(int units) const;
  // Height of one line of the font, in pixels.
  int LineHeight() const;
  // Width and height of a single line in the font (no "&" handling).
  SIZE TextSize(const std::wstring& text) const;
  // Height of text wrapped at width pixels.
  int WrappedHeight(const std::wstring& text, int width) const;
  // Height of a push button, in pixels, and the width that shows text.
  int ButtonHeight() const;
  int ButtonWidth(const std::wstring& text) const;

  void ShowAndRaise();
  void Hide();
  void Destroy();

  // The window of ours that hwnd is, or that holds hwnd; nullptr otherwise.
  static Window* Of(HWND hwnd);
  // Handles one message as the pumps do: the keyboard navigation of our
  // windows, then the usual dispatch.
  static void Dispatch(MSG& msg);
  // Processes the messages waiting and returns. False when WM_QUIT came
  // (it is posted again for whoever loops outside).
  static bool PumpPending();
  // Waits for and processes messages until done() holds or WM_QUIT comes.
  static void PumpUntil(const std::function<bool()>& done);

 protected:
  // Makes the window: a client area of width x height units (the caller
  // places it centred on the screen), hidden.
  bool CreateTopLevel(const std::string& title, DWORD style, DWORD ex_style, int width,
                      int height, HWND owner = nullptr);
  // Changes the client size (units) keeping the window's position.
  void SetClientSize(int width, int height);
  // Client size in pixels.
  SIZE ClientSize() const;

  // A child control with the window's font.
  HWND AddControl(const wchar_t* window_class, const std::wstring& text, DWORD style,
                  int id = 0, DWORD ex_style = 0);
  HWND AddLabel(const std::wstring& text, bool wrap = false);
  HWND AddButton(const std::wstring& text, int id, bool is_default = false);
  HWND AddGroup(const std::wstring& text);
  // An icon of the system's (IDI_WARNING, IDI_INFORMATION, ...) at size units.
  HWND AddIcon(const wchar_t* icon, int size);
  void Place(HWND control, int x, int y, int width, int height);

  virtual void Build() = 0;
  virtual void Layout() = 0;
  // Messages of the window; the default handling is that of DefWindowProc.
  virtual LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Default(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void MakeFont();

  HWND hwnd_ = nullptr;
  UINT dpi_ = 96;
  HFONT font_ = nullptr;
  struct IconControl {
    HWND control;
    const wchar_t* icon;
    int size;
    HICON handle;
  };
  std::vector<IconControl> icons_;
  std::vector<HWND> controls_;
  HBRUSH background_ = nullptr;
};

}  // namespace ui::win32
