// The requests to stop that a long-running server takes from outside: the
// termination signal and Ctrl+C (SIGTERM and SIGINT here).
#pragma once

namespace platform {

// Holds the stop requests back from every thread, so that only
// WaitForStopRequest receives them, and ignores the broken-pipe signal (a
// client that hangs up is a failed write, not the program's end). Call it
// before any thread starts: threads inherit the setting.
void HoldStopRequests();
// Waits up to timeout_ms for a stop request; true when one came.
bool WaitForStopRequest(int timeout_ms);

}  // namespace platform
