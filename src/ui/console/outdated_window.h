// The out-of-date window on the terminal: the title, the prompts and the
// numbered buttons are printed when it opens; with a terminal, a line typed
// on it chooses ("1" or Enter: "Sim", "2": "Não"). Lines are read only when
// typed, so the caller keeps yielding and its timers may close the window.
// Without a terminal no button is ever pressed.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "installation/outdated_view.h"
#include "ui/console_ui.h"

namespace ui::console {

class ConsoleOutdatedView final : public installation::OutdatedView {
 public:
  explicit ConsoleOutdatedView(std::istream& in = std::cin, std::ostream& out = std::cout,
                               bool terminal = ConsoleUi::TerminalPresent());

  void Open(const std::string& title, const std::vector<std::string>& prompts) override;
  installation::OutdatedAnswer Answer() override;
  void Close() override;

 private:
  std::istream& in_;
  std::ostream& out_;
  bool terminal_;
  bool open_ = false;
  installation::OutdatedAnswer answer_ = installation::OutdatedAnswer::kNone;
};

}  // namespace ui::console
