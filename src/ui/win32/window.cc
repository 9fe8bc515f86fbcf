/*
 * Provides the base for this program's top-level windows plus shared helpers: UTF-8 conversion, a
 * process-wide wait pointer, ThreadModal, and message pumps. CreateTopLevel registers one window
 * class and creates the window with this object as its creation parameter. It then runs a fixed
 * order: DPI, font, the subclass's Build to add controls, sizing from 96-DPI units, centring, and
 * the subclass's Layout to place them. Procedure finds the object through the window's user data
 * and forwards messages to the virtual OnMessage, handling DPI changes and the wait pointer
 * itself. Dispatch routes messages through IsDialogMessage, which is how Tab, Enter and Esc reach
 * the subclasses.
 */
#include "ui/win32/window.h"

#include <algorithm>

namespace ui::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"CorvaneServicesWindow";

// Calls of Windows 10 on, looked up so that older systems still run the
// programs (at the system's DPI).
using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using GetDpiForSystemCall = UINT(WINAPI*)();
using SystemParametersInfoForDpiCall = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// The user32 handle is looked up once. A null result means the call does not exist on this system,
// and each caller then falls back.
template <typename Call>
Call User32(const char* name) {
  static HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

UINT SystemDpi() {
  static auto call = User32<GetDpiForSystemCall>("GetDpiForSystem");
  if (call) return call();
  // Without GetDpiForSystem, the screen's logical pixels per inch is used, or 96 if that reads as
  // zero or less.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT DpiOf(HWND hwnd) {
  static auto call = User32<GetDpiForWindowCall>("GetDpiForWindow");
  if (call && hwnd) {
    const UINT dpi = call(hwnd);
    // A zero from GetDpiForWindow, or no window, falls back to the system DPI.
    if (dpi > 0) return dpi;
  }
  return SystemDpi();
}

// The message font of NONCLIENTMETRICS at dpi.
LOGFONTW MessageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  static auto for_dpi = User32<SystemParametersInfoForDpiCall>("SystemParametersInfoForDpi");
  if (for_dpi && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return metrics.lfMessageFont;
  }
  // The legacy metrics come at the system DPI and are rescaled: a height of -12 at 96 becomes -18
  // for 144.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight,
                                            static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    return metrics.lfMessageFont;
  }
  LOGFONTW font{};
  // Last resort is 9 points, negative to request character height; at 96 DPI that is -12.
  font.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(font.lfFaceName, L"Segoe UI", LF_FACESIZE);
  return font;
}

void AdjustForDpi(RECT& rect, DWORD style, DWORD ex_style, UINT dpi) {
  static auto call = User32<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
  // Without the per-DPI call, or if it fails, the frame is computed for the system DPI.
  if (!call || !call(&rect, style, FALSE, ex_style, dpi)) AdjustWindowRectEx(&rect, style, FALSE, ex_style);
}

// Read by every window's WM_SETCURSOR, so the wait pointer survives mouse moves.
bool g_wait_pointer = false;

// A system icon (IDI_WARNING, ...) drawn for size pixels: scaled down from
// its large picture by the common controls 6, else as Windows loads it.
HICON LoadSystemIcon(const wchar_t* icon, int size) {
  using LoadIconWithScaleDownCall = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  // GetModuleHandleW does not load comctl32, so the scaled-down call is used only when the
  // controls library is already in the process.
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  auto call = controls ? reinterpret_cast<LoadIconWithScaleDownCall>(reinterpret_cast<void*>(
                             GetProcAddress(controls, "LoadIconWithScaleDown")))
                       : nullptr;
  HICON handle = nullptr;
  if (call && SUCCEEDED(call(nullptr, icon, size, size, &handle)) && handle) return handle;
  return static_cast<HICON>(LoadImageW(nullptr, icon, IMAGE_ICON, size, size, 0));
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  // Two passes: the first asks for the needed length, the second converts. Empty input or a failed
  // measure gives an empty string.
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  }
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  // The same two-pass scheme as Wide, in the other direction.
  std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  }
  return utf8;
}

void InitControls() {
  // Runs once per process, though both Win32Ui and CreateTopLevel call it; the result is not used.
  static const bool done = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)done;
}

void SetWaitPointer(bool on) {
  g_wait_pointer = on;
  // The pointer changes now; WM_SETCURSOR in Procedure keeps it whenever a window would otherwise
  // reset it.
  SetCursor(LoadCursorW(nullptr, on ? IDC_WAIT : IDC_ARROW));
}

bool WaitPointer() { return g_wait_pointer; }

ThreadModal::ThreadModal() : active_(GetActiveWindow()) {
  // Only this thread's top-level windows that are visible and enabled at construction are disabled
  // and remembered, so windows made afterwards stay usable.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM data) -> BOOL {
        if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
          EnableWindow(hwnd, FALSE);
          reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&disabled_));
}

ThreadModal::~ThreadModal() {
  for (HWND hwnd : disabled_) {
    // Windows destroyed in the meantime are skipped. The window active at construction is
    // reactivated only if it still exists and is visible.
    if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
  }
  if (active_ && IsWindow(active_) && IsWindowVisible(active_)) SetActiveWindow(active_);
}

Window::Window() = default;

Window::~Window() {
  // Destroy runs before the font is deleted, since the controls were using it.
  Destroy();
  if (font_) DeleteObject(font_);
  if (background_) DeleteObject(background_);
}

// Units are pixels at 96 DPI. MulDiv rounds, so 11 units at 144 DPI give 16.5, rounded to 17.
int Window::Scale(int units) const { return MulDiv(units, static_cast<int>(dpi_), 96); }

int Window::LineHeight() const { return TextSize(L"Ág").cy; }

SIZE Window::TextSize(const std::wstring& text) const {
  SIZE size{0, 0};
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, font_);
  // Empty text still yields the font's line height, with zero width.
  if (text.empty()) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    size.cy = metrics.tmHeight;
  } else {
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return size;
}

int Window::WrappedHeight(const std::wstring& text, int width) const {
  RECT rect{0, 0, width, 0};
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, font_);
  // DT_CALCRECT measures without drawing, extending rect.bottom to the wrapped height at the given
  // width. DT_NOPREFIX keeps & literal, the way SS_NOPREFIX labels show it.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return rect.bottom - rect.top;
}

// At least 23 units, or more when the font's line plus 9 units is taller.
int Window::ButtonHeight() const { return std::max(Scale(23), LineHeight() + Scale(9)); }

int Window::ButtonWidth(const std::wstring& text) const {
  std::wstring shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Mnemonic markers are dropped before measuring: "&Ok" is measured as "Ok" and "A&&B" as
    // "A&B", while a trailing & is kept.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  // At least 75 units wide; otherwise the text plus 24 units of padding.
  return std::max<int>(Scale(75), TextSize(shown).cx + Scale(24));
}

void Window::ShowAndRaise() {
  if (!hwnd_) return;
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
  // Paints right away instead of waiting for the next pump.
  UpdateWindow(hwnd_);
}

void Window::Hide() {
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

void Window::Destroy() {
  if (!hwnd_) return;
  HWND hwnd = hwnd_;
  // DestroyWindow ends in WM_NCDESTROY, where Procedure already clears hwnd_; the assignment below
  // covers a failed destroy. Icons are freed only after their static controls are gone, and
  // controls_ is emptied because child windows die with their parent.
  DestroyWindow(hwnd);
  hwnd_ = nullptr;
  for (auto& icon : icons_) {
    if (icon.handle) DestroyIcon(icon.handle);
  }
  icons_.clear();
  controls_.clear();
}

Window* Window::Of(HWND hwnd) {
  if (!hwnd) return nullptr;
  // Any control maps to its top-level window. The class name check keeps the user data of other
  // classes' windows from being read as a Window.
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (!root) return nullptr;
  wchar_t name[64] = {};
  GetClassNameW(root, name, 64);
  if (lstrcmpW(name, kWindowClass) != 0) return nullptr;
  return reinterpret_cast<Window*>(GetWindowLongPtrW(root, GWLP_USERDATA));
}

void Window::Dispatch(MSG& msg) {
  if (Window* window = Of(msg.hwnd); window && window->hwnd_ &&
                                     IsDialogMessageW(window->hwnd_, &msg)) {
    return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool Window::PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT is posted again so an outer loop still ends; false tells the caller to stop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    Dispatch(msg);
  }
  return true;
}

void Window::PumpUntil(const std::function<bool()>& done) {
  // done is checked before each blocking wait, so it must become true while some message is being
  // handled, such as a button's WM_COMMAND or a timer. A GetMessage error (-1) returns without
  // posting anything.
  while (!done()) {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
  }
}

bool Window::CreateTopLevel(const std::string& title, DWORD style, DWORD ex_style, int width,
                            int height, HWND owner) {
  InitControls();
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Window::Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kWindowClass;
    // The program's own icon when its resources have one (id 1).
    window_class.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    return RegisterClassExW(&window_class) != 0;
  }();
  // On failure hwnd_ stays null, which callers such as Show check.
  if (!registered) return false;

  // Placed on the primary monitor first; its DPI is known once it exists.
  dpi_ = SystemDpi();
  // WS_EX_CONTROLPARENT lets dialog navigation reach the controls. This object travels as the
  // creation parameter to WM_NCCREATE, and the 100 by 100 size is replaced below.
  hwnd_ = CreateWindowExW(ex_style | WS_EX_CONTROLPARENT, kWindowClass, Wide(title).c_str(), style,
                          CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, owner, nullptr,
                          GetModuleHandleW(nullptr), this);
  if (!hwnd_) return false;
  // The window may now sit on a monitor with its own DPI.
  dpi_ = DpiOf(hwnd_);
  MakeFont();
  // Build runs after the font exists, so AddControl can hand the font to each control.
  Build();
  SetClientSize(width, height);
  // Centred on the monitor's work area.
  RECT window;
  GetWindowRect(hwnd_, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  // Centred in the work area; a window larger than the work area starts at its left or top edge
  // rather than off-screen.
  const int x = work.left + std::max<LONG>(0, (work.right - work.left - (window.right - window.left)) / 2);
  const int y = work.top + std::max<LONG>(0, (work.bottom - work.top - (window.bottom - window.top)) / 2);
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Layout comes last, once the final client size is set.
  Layout();
  return true;
}

void Window::SetClientSize(int width, int height) {
  // Width and height are 96-DPI units: 601 units at 120 DPI are 751 pixels, then grown to the
  // outer size the window's style needs.
  RECT rect{0, 0, Scale(width), Scale(height)};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  AdjustForDpi(rect, style, ex_style, dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE Window::ClientSize() const {
  RECT rect{};
  GetClientRect(hwnd_, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

HWND Window::AddControl(const wchar_t* window_class, const std::wstring& text, DWORD style, int id,
                        DWORD ex_style) {
  // The control is made at zero size; Layout places it later.
  HWND control = CreateWindowExW(ex_style, window_class, text.c_str(), style | WS_CHILD | WS_VISIBLE,
                                 0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  if (control) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // Recorded so that MakeFont can give every control the new font after a DPI change.
    controls_.push_back(control);
  }
  return control;
}

HWND Window::AddLabel(const std::wstring& text, bool wrap) {
  return AddControl(WC_STATICW, text, (wrap ? SS_LEFT : SS_LEFTNOWORDWRAP) | SS_NOPREFIX);
}

HWND Window::AddButton(const std::wstring& text, int id, bool is_default) {
  return AddControl(WC_BUTTONW, text, WS_TABSTOP | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), id);
}

HWND Window::AddGroup(const std::wstring& text) {
  return AddControl(WC_BUTTONW, text, BS_GROUPBOX);
}

HWND Window::AddIcon(const wchar_t* icon, int size) {
  HWND control = AddControl(WC_STATICW, L"", SS_ICON | SS_REALSIZECONTROL);
  HICON handle = LoadSystemIcon(icon, Scale(size));
  if (control && handle) SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(handle), 0);
  // The name and unit size are kept so MakeFont can reload the icon at a new DPI; an entry is
  // added even when the control or icon is null.
  icons_.push_back({control, icon, size, handle});
  return control;
}

void Window::Place(HWND control, int x, int y, int width, int height) {
  MoveWindow(control, x, y, width, height, TRUE);
}

LRESULT Window::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return Default(message, wparam, lparam);
}

LRESULT Window::Default(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void Window::MakeFont() {
  const LOGFONTW logical = MessageFont(dpi_);
  HFONT font = CreateFontIndirectW(&logical);
  // If the new font cannot be made, the old one stays.
  if (!font) return;
  // Each control switches before the old font is deleted, so none draws with a deleted font. On
  // the first call from CreateTopLevel there are no controls or icons yet.
  for (HWND control : controls_) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_) DeleteObject(font_);
  font_ = font;
  for (auto& icon : icons_) {
    // Each icon is reloaded at the new scale, and the old handle is destroyed only after the
    // control holds the new one.
    if (HICON handle = LoadSystemIcon(icon.icon, Scale(icon.size))) {
      SendMessageW(icon.control, STM_SETICON, reinterpret_cast<WPARAM>(handle), 0);
      if (icon.handle) DestroyIcon(icon.handle);
      icon.handle = handle;
    }
  }
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // User data is still zero for messages before WM_NCCREATE, so those go to DefWindowProcW below.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* window = static_cast<Window*>(create->lpCreateParams);
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window || window->hwnd_ != hwnd) return DefWindowProcW(hwnd, message, wparam, lparam);

  switch (message) {
    case WM_DPICHANGED: {
      // The new DPI is in HIWORD of wparam, and lparam holds the rectangle Windows suggests for
      // that DPI.
      window->dpi_ = HIWORD(wparam);
      window->MakeFont();
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      window->Layout();
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_SETCURSOR:
      if (g_wait_pointer) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        // Returning TRUE stops the default handling from restoring the class arrow.
        return TRUE;
      }
      break;
    case WM_NCDESTROY: {
      // The subclass sees WM_NCDESTROY before the link is cut. Afterwards messages go to
      // DefWindowProcW and hwnd_ is null, which Destroy checks.
      LRESULT result = window->OnMessage(message, wparam, lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      window->hwnd_ = nullptr;
      return result;
    }
    default:
      break;
  }
  return window->OnMessage(message, wparam, lparam);
}

}  // namespace ui::win32
