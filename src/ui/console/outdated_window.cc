/*
 * Prints the out-of-date question and polls the terminal without blocking. Open prints the
 * question and resets the answer. Answer reads a line only when input is waiting and keeps the
 * first valid answer. Close resets the state so the view can be opened again.
 */
#include "ui/console/outdated_window.h"

#include "text/clip.h"

namespace ui::console {

using installation::OutdatedAnswer;

ConsoleOutdatedView::ConsoleOutdatedView(std::istream& in, std::ostream& out, bool terminal)
    : in_(in), out_(out), terminal_(terminal) {}

void ConsoleOutdatedView::Open(const std::string& title,
                               const std::vector<std::string>& prompts) {
  open_ = true;
  answer_ = OutdatedAnswer::kNone;
  out_ << '\n' << "[" << title << "]\n";
  for (const auto& prompt : prompts) out_ << prompt << '\n';
  if (terminal_) {
    out_ << "  1) " << installation::kOutdatedYesButton << '\n'
         << "  2) " << installation::kOutdatedNoButton << '\n'
         << "Opção [1]: ";
  }
  out_ << std::flush;
}

OutdatedAnswer ConsoleOutdatedView::Answer() {
  // The stored answer is returned without reading once an answer is set, the window is closed,
  // there is no terminal, or nothing has been typed, so the caller never blocks here.
  if (answer_ != OutdatedAnswer::kNone || !open_ || !terminal_ || !InputWaiting(in_)) {
    return answer_;
  }
  std::string line;
  if (!std::getline(in_, line)) {
    // Nobody can type any more: as if the window were closed.
    answer_ = OutdatedAnswer::kNo;
    return answer_;
  }
  const std::string answer = std::string(text::Apara(line));
  // Enter alone picks button 1, "Sim".
  if (answer.empty() || answer == "1") {
    answer_ = OutdatedAnswer::kYes;
  } else if (answer == "2") {
    answer_ = OutdatedAnswer::kNo;
  } else {
    // Any other text leaves the answer at kNone and asks again; the next typed line is read on a
    // later call.
    out_ << "Opção inválida: digite 1 ou 2.\nOpção [1]: " << std::flush;
  }
  return answer_;
}

void ConsoleOutdatedView::Close() {
  open_ = false;
  answer_ = OutdatedAnswer::kNone;
}

}  // namespace ui::console
