#include "platform/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace platform {
namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void HoldStopRequests() {
  // Taken by a waiting thread, not by a handler: what a server does to stop
  // is not async-signal-safe.
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool WaitForStopRequest(int timeout_ms) {
  const sigset_t set = StopSet();
  const timespec wait{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000 * 1000};
  return sigtimedwait(&set, nullptr, &wait) > 0;
}

}  // namespace platform
