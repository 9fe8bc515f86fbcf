// The out-of-date window as the version guard drives it: opened with its
// texts, asked for the button pressed while the guard yields, closed by the
// guard (after a button, another window's close request or its time limit).
// Implemented by ui::qt::QtOutdatedView (src/ui/qt/outdated_window.h), the
// terminal's ui::console::ConsoleOutdatedView (src/ui/console/outdated_window.h)
// and, in tests, installation::ScriptedOutdatedView
// (tests/support/scripted_outdated_view.h).
#pragma once

#include <string>
#include <vector>

namespace installation {

// Buttons of the out-of-date window.
inline constexpr const char* kOutdatedYesButton = "Sim";
inline constexpr const char* kOutdatedNoButton = "Não";

// The button pressed on the out-of-date window.
enum class OutdatedAnswer {
  kNone,  // none yet
  kYes,   // "Sim"
  kNo,    // "Não", or the window closed
};

class OutdatedView {
 public:
  virtual ~OutdatedView() = default;

  // Opens the window: a title, its prompts (one paragraph each) and the
  // buttons "Sim" and "Não". It stays open while the caller yields, so the
  // caller's timers can close it; one at a time.
  virtual void Open(const std::string& title, const std::vector<std::string>& prompts) = 0;
  // The button pressed since the window opened; kNone while none was, and
  // after Close.
  virtual OutdatedAnswer Answer() = 0;
  virtual void Close() = 0;
};

}  // namespace installation
