// The terminal the program was started from, if any.
#pragma once

namespace platform {

// Whether both standard input and standard output are a terminal, so that a
// question can be asked and answered there.
bool StandardStreamsAreTerminal();
// Whether standard input has something to read now (a line typed, or its
// end), without waiting.
bool StandardInputWaiting();

}  // namespace platform
