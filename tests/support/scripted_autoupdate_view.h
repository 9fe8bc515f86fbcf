// The Autoupdate window for tests: records every screen it was shown and
// lets a test close it as the user would. Header only: test_support, which
// every test program links, stays below the updater library.
#pragma once

#include <vector>

#include "updater/autoupdate_view.h"

namespace updater {

class ScriptedAutoupdateView final : public AutoupdateView {
 public:
  explicit ScriptedAutoupdateView(int line_height = 10) : line_height_(line_height) {}

  // What StaysOpenAfterSession answers (true unless set).
  void set_stays_open_after_session(bool stays) { stays_open_ = stays; }

  bool opened() const { return opened_; }
  bool visible() const { return visible_; }
  bool closed() const { return closed_; }
  // The screen shown last, and every one shown.
  const AutoupdateScreen& screen() const { return screens_.back(); }
  const std::vector<AutoupdateScreen>& screens() const { return screens_; }

  // The user closes the window (title bar).
  void UserCloses() {
    if (!opened_ || closed_) return;
    closed_ = true;
    AutoupdateWindowEvents* events = events_;
    events_ = nullptr;
    if (events != nullptr) events->OnClosed();
  }

  void Open(AutoupdateWindowEvents& events, bool visible) override {
    events_ = &events;
    opened_ = true;
    visible_ = visible;
  }
  void Show(const AutoupdateScreen& screen) override { screens_.push_back(screen); }
  int LineHeight() const override { return line_height_; }
  bool StaysOpenAfterSession() const override { return stays_open_; }
  void Close() override {
    closed_ = true;
    events_ = nullptr;
  }

 private:
  int line_height_;
  bool stays_open_ = true;
  AutoupdateWindowEvents* events_ = nullptr;
  bool opened_ = false;
  bool visible_ = false;
  bool closed_ = false;
  std::vector<AutoupdateScreen> screens_;
};

}  // namespace updater
