/*
 * Looks at descriptors 0 and 1 directly.
 */
#include "platform/terminal.h"

#include <poll.h>
#include <unistd.h>

namespace platform {

bool StandardStreamsAreTerminal() { return ::isatty(0) == 1 && ::isatty(1) == 1; }

bool StandardInputWaiting() {
  pollfd input{0, POLLIN, 0};
  // A zero timeout never blocks, and POLLHUP counts so that a closed input reports its end as
  // waiting.
  return ::poll(&input, 1, 0) == 1 && (input.revents & (POLLIN | POLLHUP)) != 0;
}

}  // namespace platform
