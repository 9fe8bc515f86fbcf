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

constexpr int kDeferredSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The first stop request noted while a DeferredStopRequests lives; 0: none.
volatile sig_atomic_t deferred_signal = 0;
struct sigaction former_actions[3];

extern "C" void NoteStopRequest(int signal_number) {
  if (deferred_signal == 0) deferred_signal = signal_number;
}

}  // namespace

DeferredStopRequests::DeferredStopRequests() {
  deferred_signal = 0;
  struct sigaction action {};
  action.sa_handler = NoteStopRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kDeferredSignals[i], &action, &former_actions[i]);
}

DeferredStopRequests::~DeferredStopRequests() {
  for (int i = 0; i < 3; ++i) sigaction(kDeferredSignals[i], &former_actions[i], nullptr);
  const int noted = deferred_signal;
  deferred_signal = 0;
  if (noted != 0) raise(noted);
}

bool DeferredStopRequests::requested() const { return deferred_signal != 0; }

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
