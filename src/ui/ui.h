// The user interface as the domain code sees it: an event loop it yields to
// during waits, timers, message boxes and the small windows (fatal error,
// wait, folder picker). Each program wires one backend at start: Qt windows,
// the console (service mode, hidden runs, machines without a display) or a
// scripted backend in tests. A large window has its own view interface beside
// the domain code that drives it (installation/outdated_view.h), implemented
// by each backend.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace ui {

// Standard buttons of a message box; also the values it returns.
enum Button : int {
  kButtonOk = 1,
  kButtonYes = 2,
  kButtonNo = 4,
  kButtonAbort = 8,
  kButtonRetry = 16,
  kButtonIgnore = 32,
  kButtonCancel = 64,
  kButtonHelp = 128,
};

enum class Icon { kNone, kInformation, kExclamation, kQuestion, kError };

struct MessageBox {
  std::string text;       // "|" starts a new line
  std::string caption;
  Icon icon = Icon::kExclamation;
  int buttons = kButtonOk;  // a sum of Button values; ignored when custom_buttons is set
  // Button texts separated by "|" ("Tentar|Criar Pasta|Sair"); the answer is
  // the 1-based number of the button chosen.
  std::string custom_buttons;
  int default_button = 0;  // a Button value or custom number; 0: the first button
};

// What a window crash marker records of a window.
struct WindowInfo {
  std::string title;
  int width = 0;
  int height = 0;
  int control_count = 0;
};

class Ui {
 public:
  virtual ~Ui() = default;

  // Processes pending events (repaints, button presses, due timers) and
  // returns. Waits call this in their loop.
  virtual void Yield() = 0;

  // Shows a message box and returns the button chosen. Callers in service
  // mode never call this: they take 0 without asking.
  virtual int ShowMessage(const MessageBox& box) = 0;

  // Whether anybody can answer a question. False for a console without a
  // terminal: callers then take their service-mode path.
  virtual bool CanAsk() const = 0;

  // The fatal-error window: shows message until the user closes it or
  // timeout_seconds pass, then returns.
  virtual void ShowFatalError(const std::string& message, int timeout_seconds) = 0;
  // Size and controls of the fatal-error window, for its crash marker.
  virtual WindowInfo FatalErrorWindowInfo() const = 0;

  // A status line for whoever watches (standard output on the console).
  virtual void ShowStatus(const std::string& text) = 0;

  // Repeating timer: callback runs from Yield every interval_ms until stopped.
  // Returns its id (> 0).
  virtual int StartTimer(std::int64_t interval_ms, std::function<void()> callback) = 0;
  virtual void StopTimer(int id) = 0;

  // The wait window: the processes being waited for (text, lines separated by
  // CR LF) and a button that gives up waiting. It stays open while the caller
  // yields and runs its own timer; one wait window at a time. Opened hidden
  // it shows nothing, and its button can then never be pressed.
  virtual void OpenWaitWindow(const std::string& text, bool visible) = 0;
  virtual void SetWaitWindowText(const std::string& text) = 0;
  // Whether the button was pressed (or the window closed) since it opened.
  virtual bool WaitWindowStopPressed() = 0;
  virtual void CloseWaitWindow() = 0;
  // Size and controls of the wait window, for its crash marker.
  virtual WindowInfo WaitWindowInfo() const = 0;

  // A folder picker under title; the folder chosen, or "" when cancelled.
  virtual std::string PickFolder(const std::string& title) = 0;

  // The busy pointer over every window while on is true. Calls do not nest:
  // one false restores the normal pointer. Backends without a pointer do
  // nothing.
  virtual void SetWaitCursor(bool on) { (void)on; }
  // The system's warning sound; nothing where there is none.
  virtual void Beep() {}
};

// Texts of the fatal-error window.
inline constexpr const char* kFatalErrorTitle = "Erro Fatal";
inline constexpr const char* kFatalErrorCloseButton = "Fechar a Aplicação";
// The fatal-error window as designed: its title, fixed size and controls
// (icon, text area, button). Backends without windows report it as well.
WindowInfo FatalErrorWindowDesign();

// Texts of the wait window.
inline constexpr const char* kWaitTitle = "Por favor, aguarde.";
inline constexpr const char* kWaitPrompt =
    "É necessário aguardar que os processos abaixo sejam encerrados:";
inline constexpr const char* kWaitStopButton = "Parar de Aguardar";
// The wait window as designed: title, fixed size and controls (icon, prompt,
// text area, button).
WindowInfo WaitWindowDesign();
// A size as windows show it: "." between thousands, no decimals, then
// " bytes" ("1.234.567 bytes").
std::string BytesText(std::uint64_t bytes);

// A window's own event loop: runs ui's events (and due timers) until done()
// holds, letting pause_ms pass on clock between two looks.
void RunUntil(Ui& ui, platform::Clock& clock, const std::function<bool()>& done,
              std::int64_t pause_ms);

// Lines of a CR LF (or LF) separated text; a final line break adds no line.
std::vector<std::string> TextLines(const std::string& text);

// Lines of a message text ("|" separated).
std::vector<std::string> MessageLines(const std::string& text);
// Texts of custom buttons ("|" separated, "&" accelerators removed, "&&" -> "&").
std::vector<std::string> ButtonTexts(const std::string& custom_buttons);

// One button of a message box as shown: its text and the value it returns.
struct ButtonChoice {
  std::string text;
  int value = 0;
};
// The buttons of a box in the order shown: the custom buttons numbered 1..n,
// or the standard buttons named in box.buttons (OK when none is).
std::vector<ButtonChoice> ButtonChoices(const MessageBox& box);
// The text shown on a standard button.
std::string StandardButtonText(Button button);
// The answer of a box whose default is taken (Enter, nobody answering):
// box.default_button when it names one of the box's buttons, else the first.
int DefaultAnswer(const MessageBox& box);

}  // namespace ui
