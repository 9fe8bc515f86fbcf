// The console the program was started from, on Windows.
#include "platform/terminal.h"

#include "platform/win32_detail.h"

namespace platform {

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

}  // namespace

bool StandardStreamsAreTerminal() {
  return IsConsole(STD_INPUT_HANDLE) && IsConsole(STD_OUTPUT_HANDLE);
}

bool StandardInputWaiting() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr) return false;
  switch (::GetFileType(input)) {
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      if (!::GetConsoleMode(input, &mode)) return true;  // a device such as NUL: its end at once
      // A line is ready once Enter was pressed; key presses alone are not.
      DWORD count = 0;
      if (!::GetNumberOfConsoleInputEvents(input, &count) || count == 0) return false;
      INPUT_RECORD records[128];
      DWORD read = 0;
      if (!::PeekConsoleInputW(input, records, count < 128 ? count : 128, &read)) return false;
      for (DWORD i = 0; i < read; ++i) {
        if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown &&
            records[i].Event.KeyEvent.wVirtualKeyCode == VK_RETURN) {
          return true;
        }
      }
      return false;
    }
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) {
        return true;  // the writer has gone: the end is there to read
      }
      return available > 0;
    }
    default:
      return true;  // a file: reading never waits
  }
}

}  // namespace platform
