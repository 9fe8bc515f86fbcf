// Stop requests on Windows: the console's Ctrl+C, Ctrl+Break and close, and
// the end of the session, taken by a console control handler.
#include "platform/stop_signals.h"

#include <atomic>

#include "platform/win32_detail.h"

namespace platform {

namespace {

// Set once HoldStopRequests ran: requests go to WaitForStopRequest.
std::atomic<bool> g_held{false};
// Signalled by a held request; reset by the wait that takes it.
HANDLE StopEvent() {
  static const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return event;
}
// The first request noted while a DeferredStopRequests lives; 0: none.
std::atomic<DWORD> g_deferred{0};
std::atomic<bool> g_deferring{false};

BOOL WINAPI OnStopRequest(DWORD kind) {
  if (g_deferring.load()) {
    DWORD none = 0;
    g_deferred.compare_exchange_strong(none, kind + 1);
    return TRUE;
  }
  if (g_held.load()) {
    ::SetEvent(StopEvent());
    return TRUE;
  }
  return FALSE;  // Windows' own handling: the process ends
}

}  // namespace

void HoldStopRequests() {
  (void)StopEvent();
  g_held = true;
  ::SetConsoleCtrlHandler(OnStopRequest, TRUE);
}

bool WaitForStopRequest(int timeout_ms) {
  return ::WaitForSingleObject(StopEvent(), timeout_ms < 0 ? 0 : static_cast<DWORD>(timeout_ms)) ==
         WAIT_OBJECT_0;
}

DeferredStopRequests::DeferredStopRequests() {
  g_deferred = 0;
  g_deferring = true;
  ::SetConsoleCtrlHandler(OnStopRequest, TRUE);
}

DeferredStopRequests::~DeferredStopRequests() {
  g_deferring = false;
  const DWORD noted = g_deferred.exchange(0);
  if (!g_held.load()) ::SetConsoleCtrlHandler(OnStopRequest, FALSE);
  if (noted == 0) return;
  // Delivered again with the former handling.
  if (g_held.load()) {
    ::SetEvent(StopEvent());
  } else {
    ::ExitProcess(0xC000013A);  // STATUS_CONTROL_C_EXIT, as Windows ends a program on Ctrl+C
  }
}

bool DeferredStopRequests::requested() const { return g_deferred.load() != 0; }

}  // namespace platform
