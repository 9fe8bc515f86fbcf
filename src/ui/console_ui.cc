/*
 * Runs the Ui's dialogs on text streams. Message boxes print their lines and numbered buttons and
 * read a choice. The wait window prints its text and treats any typed line as its stop button, and
 * folder picking reads one line. Without a terminal, ShowMessage returns 0 and PickFolder returns
 * "" without reading. ShowMessage and PickFolder block on getline, while the wait window polls
 * through InputWaiting.
 */
#include "ui/console_ui.h"

#include <vector>

#include "platform/terminal.h"
#include "text/clip.h"

namespace ui {
namespace {

// The 1-based number typed, or 0 when the text is not a number in 1..count.
int ParseChoice(const std::string& text, std::size_t count) {
  // More than four characters is refused before parsing, which keeps number well inside int. With
  // three buttons, "2" gives 2, while "0" or "4" gives 0.
  if (text.empty() || text.size() > 4) return 0;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number >= 1 && static_cast<std::size_t>(number) <= count ? number : 0;
}

}  // namespace

bool ConsoleUi::TerminalPresent() { return platform::StandardStreamsAreTerminal(); }

ConsoleUi::ConsoleUi(platform::Clock& clock, std::istream& in, std::ostream& out, bool terminal,
                     std::ostream& err)
    : timers_(clock), in_(in), out_(out), err_(err), terminal_(terminal) {}

int ConsoleUi::ShowMessage(const MessageBox& box) {
  if (!terminal_) return 0;

  const std::vector<ButtonChoice> choices = ButtonChoices(box);
  const int default_answer = DefaultAnswer(box);
  // The default is shown by its position in the list. When no choice carries the default value, 1
  // is shown, though Enter still returns default_answer.
  std::size_t default_number = 1;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].value == default_answer) default_number = i + 1;
  }

  out_ << '\n';
  if (!box.caption.empty()) out_ << "[" << box.caption << "]\n";
  for (const auto& line : MessageLines(box.text)) out_ << line << '\n';
  for (std::size_t i = 0; i < choices.size(); ++i) {
    out_ << "  " << (i + 1) << ") " << choices[i].text << '\n';
  }
  for (;;) {
    out_ << "Opção [" << default_number << "]: " << std::flush;
    std::string line;
    // End of input answers with the default, after a line end so the next output starts on its own
    // line.
    if (!std::getline(in_, line)) {
      out_ << '\n';
      return default_answer;
    }
    const std::string answer = std::string(text::Apara(line));
    if (answer.empty()) return default_answer;
    // The 1-based number selects the choice's value, which need not equal the number.
    if (const int number = ParseChoice(answer, choices.size())) return choices[number - 1].value;
    out_ << "Opção inválida: digite de 1 a " << choices.size() << ".\n";
  }
}

void ConsoleUi::ShowFatalError(const std::string& message, int /*timeout_seconds*/) {
  err_ << kFatalErrorTitle << '\n';
  for (const auto& line : MessageLines(message)) err_ << line << '\n';
  err_ << std::flush;
}

// std::endl flushes each status line, so a reader of the output sees it at once.
void ConsoleUi::ShowStatus(const std::string& text) { out_ << text << std::endl; }

void ConsoleUi::OpenWaitWindow(const std::string& text, bool visible) {
  wait_open_ = true;
  wait_visible_ = visible;
  wait_pressed_ = false;
  wait_text_ = text;
  if (!visible) return;
  out_ << '\n' << "[" << kWaitTitle << "]\n" << kWaitPrompt << '\n';
  PrintWaitLines(text);
  if (terminal_) out_ << "(Enter: " << kWaitStopButton << ")\n";
  out_ << std::flush;
}

void ConsoleUi::SetWaitWindowText(const std::string& text) {
  // Unchanged text is not printed again, and nothing is printed after the window closes.
  if (!wait_open_ || text == wait_text_) return;
  wait_text_ = text;
  if (!wait_visible_) return;
  PrintWaitLines(text);
  out_ << std::flush;
}

bool ConsoleUi::WaitWindowStopPressed() {
  // Once pressed, the answer sticks until the window closes; a hidden window, or one without a
  // terminal, never reads input.
  if (wait_pressed_ || !wait_open_ || !wait_visible_ || !terminal_) return wait_pressed_;
  if (InputWaiting(in_)) {
    std::string line;
    // The whole typed line is consumed, so whatever was typed counts as pressing stop.
    std::getline(in_, line);
    wait_pressed_ = true;
  }
  return wait_pressed_;
}

void ConsoleUi::CloseWaitWindow() {
  // Everything is cleared so that a later OpenWaitWindow starts fresh and a press does not carry
  // over.
  wait_open_ = false;
  wait_visible_ = false;
  wait_pressed_ = false;
  wait_text_.clear();
}

std::string ConsoleUi::PickFolder(const std::string& title) {
  if (!terminal_) return "";
  out_ << '\n' << title << "\nPasta (Enter cancela): " << std::flush;
  std::string line;
  if (!std::getline(in_, line)) {
    out_ << '\n';
    return "";
  }
  return std::string(text::Apara(line));
}

bool InputWaiting(std::istream& in) {
  // For std::cin the platform decides; for any other stream, only characters already in its buffer
  // count.
  if (&in == &std::cin) return platform::StandardInputWaiting();
  return in.rdbuf() != nullptr && in.rdbuf()->in_avail() > 0;
}

void ConsoleUi::PrintWaitLines(const std::string& text) {
  for (const auto& line : TextLines(text)) out_ << "  " << line << '\n';
}

}  // namespace ui
