// What Skyfetch's run shows in its Autoupdate window: the status lines
// (QSTAT), the current-activity line, the title, the window's height as the
// list grows, and how the window ends after the session. In a hidden run the
// window is never shown and no status text is kept; the same calls still
// come, and do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "runtime/utilitario.h"
#include "ui/ui.h"
#include "updater/autoupdate_view.h"

namespace updater {

// How long a displayed window stays open after the session, unless the user
// closes it.
inline constexpr std::int64_t kAutoupdateCloseAfterMs = 180'000;

// The text a status call stores, at most 200 characters: "-" gives an empty
// (separator) line, "OK" gives " OK", a text with "..." is followed by 150
// dots, anything else is only clipped.
std::string TextoPreparado(std::string_view text);

// A finished download as a terminal shows it: "  name: 292,0 kB em 0,10 s
// (2920,0 kB/s)", with ", continuado" when part of it came earlier.
std::string TextoDownload(const std::string& nome, std::int64_t tamanho, std::int64_t recebidos,
                          std::int64_t ms);

// The window's title: the title detection set (display name + " - " +
// "Autoupdate"), or "Autoupdate" when it set none, then " " + version.
std::string TituloAutoupdate(std::string_view detected_title, std::string_view version);

// Sizes for lines status lines of line_height units each: the window is
// line_height x (lines + 3) + 12 high, the list 10 less, and the
// current-activity line starts 8 above the window's bottom, so every line
// stays visible as the list grows.
AutoupdateLayout LayoutFor(int line_height, int lines);

// A fatal stop of the run: in a displayed run the fatal-error window
// (through the utility, which leaves it out in service mode), in a hidden
// run "*** " + message into the log log_number; then the end with exit
// code 1.
runtime::Fim ErroFatalAutoupdate(runtime::Utilitario& util, bool display, int log_number,
                                 std::string_view message);

class AutoupdateProgress final : private AutoupdateWindowEvents {
 public:
  // display: the run's display mode; false runs with the window hidden.
  // clock paces the wait for the window's close.
  AutoupdateProgress(AutoupdateView& view, ui::Ui& ui, platform::Clock& clock, bool display);
  AutoupdateProgress(const AutoupdateProgress&) = delete;
  AutoupdateProgress& operator=(const AutoupdateProgress&) = delete;
  ~AutoupdateProgress() override;

  // Sets the window up and opens it: the title (TituloAutoupdate), hidden
  // in a hidden run, else showing "Inicializando...". No timer runs yet.
  void Abre(std::string_view detected_title, std::string_view version);

  // With new_line a new status line with the prepared text; without, the
  // prepared text (its first 10 characters) goes into the last line's
  // status column. Either clears the current-activity line and redraws.
  void AdicionaStatus(std::string_view text, bool new_line);
  // The current-activity line becomes clip(text).
  void MostraStatus(std::string_view text);
  // A finished download: its name, size and speed, where the view has room.
  void MostraDownload(const std::string& nome, std::int64_t tamanho, std::int64_t recebidos,
                      std::int64_t ms);

  // The session has ended: a displayed run without a local staging folder
  // keeps the window open for three minutes (the user may close it
  // earlier); otherwise, or when the view shows nothing after the session,
  // it closes at once.
  void EndSession(bool local_mode);
  // Yields to the event loop, a pause of 10 ms between yields, until the
  // window has closed.
  void WaitUntilClosed();

  bool closed() const { return closed_; }
  const std::vector<Qstat>& QSTAT() const { return screen_.qstat; }
  const AutoupdateScreen& screen() const { return screen_; }

 private:
  void OnClosed() override;
  void Redraw();
  void Close();

  AutoupdateView& view_;
  ui::Ui& ui_;
  platform::Clock& clock_;
  bool display_;
  bool opened_ = false;
  bool closed_ = false;
  int timer_ = 0;  // the close timer; 0 none
  AutoupdateScreen screen_;
};

}  // namespace updater
