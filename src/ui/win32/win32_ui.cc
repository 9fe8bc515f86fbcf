/*
 * Implements the Ui interface with native windows. Timers live in a TimerList measured on the
 * injected clock. They run from Yield and from the WM_TIMER of a message-only driver window, which
 * also fires while a modal loop such as a message box or file dialog holds the thread. After every
 * start, stop or run, ArmDriver re-aims that one system timer at the next due time. Modal displays
 * disable the thread's other windows through ThreadModal while they are shown, and folder picking
 * tries the shell's item dialog before the older browse dialog.
 */
#include "ui/win32/win32_ui.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <utility>

#include "ui/win32/fatal_error_window.h"
#include "ui/win32/message_box.h"
#include "ui/win32/wait_window.h"
#include "ui/win32/window.h"

namespace ui::win32 {
namespace {

constexpr wchar_t kDriverClass[] = L"CorvaneServicesTimers";
constexpr UINT_PTR kDriverTimer = 1;
// Upper bound of a driver sleep, so that a clock that jumps (a fake clock in
// tests, a suspended machine) is noticed soon.
constexpr std::int64_t kMaxDriverSleepMs = 50;

// COM for the folder dialog, on this thread for as long as the call.
class ComScope {
 public:
  // Shell dialogs need a single-threaded apartment.
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    // Any success, including S_FALSE when COM was already set up on this thread, counts as one
    // initialisation that must be balanced.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  // RPC_E_CHANGED_MODE: COM was already there, multithreaded; dialogs still work.
  bool ready() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// The folder dialog of Vista on into folder ("" when cancelled); false when
// the dialog cannot be made, so that the older one is tried.
bool PickWithFileDialog(HWND owner, const std::wstring& title, std::string& folder) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog)))) {
    return false;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Folders only, file-system paths only, and the chosen path must exist.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(title.c_str());
  // Cleared first, so a cancelled or failed dialog leaves folder empty. The function still returns
  // true in that case, so the older dialog is not tried.
  folder.clear();
  if (SUCCEEDED(dialog->Show(owner))) {
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->GetResult(&item))) {
      PWSTR path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        folder = Utf8(path);
        CoTaskMemFree(path);
      }
      item->Release();
    }
  }
  dialog->Release();
  return true;
}

std::string PickWithBrowseDialog(HWND owner, const std::wstring& title) {
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&browse);
  if (!list) return "";
  // 32768 wide characters is the longest extended-length path; the string is then trimmed at its
  // terminator.
  std::wstring path(32768, L'\0');
  std::string folder;
  if (SHGetPathFromIDListEx(list, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT)) {
    path.resize(static_cast<std::size_t>(lstrlenW(path.c_str())));
    folder = Utf8(path);
  }
  CoTaskMemFree(list);
  return folder;
}

}  // namespace

Win32Ui::Win32Ui(platform::Clock& clock, std::ostream& status)
    : clock_(clock), status_(status), timers_(clock) {
  InitControls();
  // The class is registered once per process. If that or the window creation fails, driver_ stays
  // null and timers run only from Yield.
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Win32Ui::DriverProcedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kDriverClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  if (registered) {
    driver_ = CreateWindowExW(0, kDriverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // The static procedure finds this object through the window's user data.
    if (driver_) SetWindowLongPtrW(driver_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

Win32Ui::~Win32Ui() {
  if (WaitPointer()) SetWaitPointer(false);
  CloseWaitWindow();
  if (driver_) {
    KillTimer(driver_, kDriverTimer);
    // Clearing the user data first makes any WM_TIMER still queued do nothing once this object is
    // gone.
    SetWindowLongPtrW(driver_, GWLP_USERDATA, 0);
    DestroyWindow(driver_);
  }
}

LRESULT CALLBACK Win32Ui::DriverProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kDriverTimer) {
    if (auto* ui = reinterpret_cast<Win32Ui*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      ui->RunTimers();
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Win32Ui::Yield() {
  Window::PumpPending();
  RunTimers();
}

int Win32Ui::ShowMessage(const MessageBox& box) {
  HWND owner = GetActiveWindow();
  ThreadModal modal;
  return RunMessageBox(box, owner);
}

void Win32Ui::ShowFatalError(const std::string& message, int timeout_seconds) {
  ThreadModal modal;
  FatalErrorWindow window(message);
  int timeout_timer = 0;
  if (timeout_seconds > 0) {
    // Multiplied in 64 bits so large timeouts do not overflow int: 3,000,000 seconds is
    // 3,000,000,000 ms. The callback stops its own timer and zeroes the id, so the StopTimer after
    // the loop runs only when the timeout never fired. The lambda refers to locals, so the timer
    // must not outlive this call.
    timeout_timer = StartTimer(static_cast<std::int64_t>(timeout_seconds) * 1000, [&] {
      StopTimer(timeout_timer);
      timeout_timer = 0;
      window.Close();
    });
  }
  window.ShowAndRaise();
  Window::PumpUntil([&] { return window.closed(); });
  if (timeout_timer != 0) StopTimer(timeout_timer);
}

void Win32Ui::ShowStatus(const std::string& text) { status_ << text << std::endl; }

int Win32Ui::StartTimer(std::int64_t interval_ms, std::function<void()> callback) {
  const int id = timers_.Start(interval_ms, std::move(callback));
  // Re-armed so that a deadline sooner than the one the driver is waiting for is not missed.
  ArmDriver();
  return id;
}

void Win32Ui::StopTimer(int id) {
  timers_.Stop(id);
  ArmDriver();
}

void Win32Ui::OpenWaitWindow(const std::string& text, bool visible) {
  CloseWaitWindow();
  // ThreadModal is created before the wait window, so only the windows already open are disabled,
  // not the wait window itself.
  if (visible) wait_modal_ = std::make_unique<ThreadModal>();
  wait_window_ = std::make_unique<WaitWindow>(text);
  if (visible) wait_window_->ShowAndRaise();
}

void Win32Ui::SetWaitWindowText(const std::string& text) {
  if (wait_window_) wait_window_->SetText(text);
}

bool Win32Ui::WaitWindowStopPressed() { return wait_window_ && wait_window_->stop_pressed(); }

void Win32Ui::CloseWaitWindow() {
  // The window goes first, so the modal's re-enabling and reactivation happen once it is gone.
  wait_window_.reset();
  wait_modal_.reset();
}

std::string Win32Ui::PickFolder(const std::string& title) {
  ComScope com;
  if (!com.ready()) return "";
  const std::wstring wide_title = Wide(title);
  HWND owner = GetActiveWindow();
  std::string folder;
  // The older dialog is tried only when the item dialog cannot be created at all.
  if (PickWithFileDialog(owner, wide_title, folder)) return folder;
  return PickWithBrowseDialog(owner, wide_title);
}

void Win32Ui::SetWaitCursor(bool on) {
  if (on != WaitPointer()) SetWaitPointer(on);
}

void Win32Ui::Beep() { MessageBeep(MB_ICONWARNING); }

void Win32Ui::RunTimers() {
  timers_.RunDue();
  ArmDriver();
}

void Win32Ui::ArmDriver() {
  if (!driver_) return;
  const auto next = timers_.NextDueMs();
  if (!next) {
    KillTimer(driver_, kDriverTimer);
    return;
  }
  const std::int64_t wait =
      std::clamp<std::int64_t>(*next - clock_.MonotonicMs(), USER_TIMER_MINIMUM, kMaxDriverSleepMs);
  SetTimer(driver_, kDriverTimer, static_cast<UINT>(wait), nullptr);
}

}  // namespace ui::win32
