// The requests to stop that a program takes from outside: the termination
// signal, Ctrl+C and a closed terminal (SIGTERM, SIGINT and SIGHUP here; a
// server takes the first two).
#pragma once

namespace platform {

// Holds the stop requests back from every thread, so that only
// WaitForStopRequest receives them, and ignores the broken-pipe signal (a
// client that hangs up is a failed write, not the program's end). Call it
// before any thread starts: threads inherit the setting.
void HoldStopRequests();
// Waits up to timeout_ms for a stop request; true when one came.
bool WaitForStopRequest(int timeout_ms);

// While it lives, a stop request does not end the process: it is noted, and
// the work in hand asks requested() between its steps and ends them in
// order (a half-done installation is put back first). When it goes, the
// former handling returns and a request noted meanwhile is delivered again,
// so the process then ends as it was asked to. One at a time, on the main
// thread.
class DeferredStopRequests {
 public:
  DeferredStopRequests();
  ~DeferredStopRequests();
  DeferredStopRequests(const DeferredStopRequests&) = delete;
  DeferredStopRequests& operator=(const DeferredStopRequests&) = delete;

  // Whether a stop was asked for since this object was made.
  bool requested() const;
};

}  // namespace platform
