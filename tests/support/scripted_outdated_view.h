// The out-of-date window for tests: records what it was opened with and
// reports the button a test presses. Header only: test_support, which every
// test program links, stays below the installation library.
#pragma once

#include <string>
#include <vector>

#include "installation/outdated_view.h"

namespace installation {

class ScriptedOutdatedView final : public OutdatedView {
 public:
  // The window as the code under test left it.
  bool open() const { return open_; }
  const std::string& title() const { return title_; }
  const std::vector<std::string>& prompts() const { return prompts_; }
  int opened_count() const { return opened_count_; }
  // Presses a button on the open window (ignored when none is open).
  void Press(OutdatedAnswer answer) {
    if (open_) answer_ = answer;
  }

  void Open(const std::string& title, const std::vector<std::string>& prompts) override {
    open_ = true;
    answer_ = OutdatedAnswer::kNone;
    title_ = title;
    prompts_ = prompts;
    ++opened_count_;
  }
  OutdatedAnswer Answer() override { return answer_; }
  void Close() override {
    open_ = false;
    answer_ = OutdatedAnswer::kNone;
  }

 private:
  bool open_ = false;
  OutdatedAnswer answer_ = OutdatedAnswer::kNone;
  int opened_count_ = 0;
  std::string title_;
  std::vector<std::string> prompts_;
};

}  // namespace installation
