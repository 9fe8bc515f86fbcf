#include "ui/console/autoupdate_window.h"

#include "text/clip.h"

namespace ui::console {

namespace {

// Characters, not bytes: texts are UTF-8.
std::size_t Length(std::string_view text) {
  std::size_t chars = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  }
  return chars;
}

}  // namespace

std::string StatusLine(const updater::Qstat& line) {
  std::string shown = line.linha;
  const std::size_t core_end = shown.find_last_not_of('.');
  const std::string core = core_end == std::string::npos ? "" : shown.substr(0, core_end + 1);
  // A sentence's full stop is not a leader; the leader is a long run.
  if (shown.size() - core.size() > 3) {
    // The dots lead the eye to the status column; on a terminal they end at
    // its fixed place, and a text too long for it keeps "..." only.
    const std::size_t core_chars = Length(core);
    const std::size_t dots =
        core_chars + 3 <= kStatusLineWidth ? kStatusLineWidth - core_chars : 3;
    shown = core + std::string(dots, '.');
  }
  const std::string_view status = text::Apara(line.status);
  if (status.empty()) return shown;
  const std::size_t chars = Length(shown);
  if (chars < kStatusLineWidth) shown += std::string(kStatusLineWidth - chars, ' ');
  return shown + " " + std::string(status);
}

void ConsoleAutoupdateView::Open(updater::AutoupdateWindowEvents& /*events*/, bool visible) {
  // Nobody can close a terminal's window: the events are never needed.
  open_ = true;
  visible_ = visible;
  title_printed_ = false;
  printed_ = 0;
}

void ConsoleAutoupdateView::Show(const updater::AutoupdateScreen& screen) {
  if (!open_) return;
  screen_ = screen;
  if (!visible_) return;
  if (!title_printed_) {
    ui_.ShowStatus("[" + screen.title + "]");
    title_printed_ = true;
  }
  // The last line may still get its status.
  if (!screen.qstat.empty()) PrintUpTo(screen.qstat.size() - 1);
}

void ConsoleAutoupdateView::ShowDetail(const std::string& line) {
  if (open_ && visible_) ui_.ShowStatus(line);
}

void ConsoleAutoupdateView::Close() {
  if (!open_) return;
  open_ = false;
  if (!visible_) return;
  PrintUpTo(screen_.qstat.size());
  const std::string_view left = text::Clip(screen_.status_atual);
  if (!left.empty()) ui_.ShowStatus(std::string(left));
}

void ConsoleAutoupdateView::PrintUpTo(std::size_t end) {
  for (; printed_ < end && printed_ < screen_.qstat.size(); ++printed_) {
    ui_.ShowStatus(StatusLine(screen_.qstat[printed_]));
  }
}

}  // namespace ui::console
