// The subfolder warning for tests: records every warning shown and answers
// from a queue. Header only: test_support, which every test program links,
// stays below the tabwarden library.
#pragma once

#include <deque>
#include <vector>

#include "tabwarden/subfolder_warning_view.h"

namespace tabwarden {

class ScriptedSubfolderWarningView final : public SubfolderWarningView {
 public:
  // The buttons the next warnings press, in order; with the queue empty
  // "Continuar".
  void QueueChoice(SubfolderChoice choice) { choices_.push_back(choice); }
  // The warnings shown, in order.
  const std::vector<SubfolderWarning>& warnings() const { return warnings_; }

  SubfolderChoice Show(const SubfolderWarning& warning) override {
    warnings_.push_back(warning);
    if (choices_.empty()) return SubfolderChoice::kContinue;
    const SubfolderChoice choice = choices_.front();
    choices_.pop_front();
    return choice;
  }

 private:
  std::deque<SubfolderChoice> choices_;
  std::vector<SubfolderWarning> warnings_;
};

}  // namespace tabwarden
