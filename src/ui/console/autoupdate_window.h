// The Autoupdate window on a terminal: each status line, with its status
// column, goes to standard output once it is complete (when the next line
// starts, or when the window closes), so that a run can be followed and
// checked by scripts. The window's closing also prints the text left under
// the list (a failure's reason). Nothing waits after the session: there is
// no window to look at. A hidden run prints nothing.
#pragma once

#include <cstddef>
#include <string>

#include "ui/ui.h"
#include "updater/autoupdate_view.h"

namespace ui::console {

// Width of a printed line's text before its status column, in characters.
inline constexpr std::size_t kStatusLineWidth = 70;

class ConsoleAutoupdateView final : public updater::AutoupdateView {
 public:
  explicit ConsoleAutoupdateView(Ui& ui) : ui_(ui) {}

  void Open(updater::AutoupdateWindowEvents& events, bool visible) override;
  void Show(const updater::AutoupdateScreen& screen) override;
  int LineHeight() const override { return 1; }
  bool StaysOpenAfterSession() const override { return false; }
  void ShowDetail(const std::string& line) override;
  void Close() override;

 private:
  // Prints the lines before end that are not printed yet.
  void PrintUpTo(std::size_t end);

  Ui& ui_;
  bool open_ = false;
  bool visible_ = false;
  bool title_printed_ = false;
  std::size_t printed_ = 0;  // lines printed so far
  updater::AutoupdateScreen screen_;
};

// A status line as printed: the text (its run of dots ending at
// kStatusLineWidth) and, when set, " " + the status column without its
// blanks.
std::string StatusLine(const updater::Qstat& line);

}  // namespace ui::console
