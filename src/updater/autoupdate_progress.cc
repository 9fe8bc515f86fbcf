/*
 * Keeps everything the Autoupdate window shows in one AutoupdateScreen and hands the whole screen
 * to the view on each change, so the view holds no state of its own. Abre fills the title and
 * first layout and opens the view. AdicionaStatus and MostraStatus edit the screen and redraw.
 * EndSession either closes at once or starts a timer whose callback closes the window.
 * WaitUntilClosed runs the UI until closed_ is set, either by Close or by the view's OnClosed. In
 * a hidden run the status and download calls return before touching the screen. The free functions
 * only build texts and sizes.
 */
#include "updater/autoupdate_progress.h"

#include <cstdio>

#include "text/clip.h"

namespace updater {

namespace {

constexpr std::size_t kPreparedChars = 200;
constexpr std::size_t kLinhaChars = 300;
constexpr std::size_t kStatusChars = 10;
constexpr std::size_t kDots = 150;
constexpr std::int64_t kWaitStepMs = 10;

}  // namespace

std::string TextoPreparado(std::string_view text) {
  const std::string_view clipped = text::Clip(text);
  // A "-" is stored as an empty line, which shows as a separator.
  if (clipped == kSeparatorLine) return "";
  if (clipped == kOk) return kOkShown;
  std::string prepared(clipped);
  // For example, "Baixando..." gets 150 dots appended, and the result is then cut to 200
  // characters.
  if (clipped.find(kEllipsis) != std::string_view::npos) prepared += std::string(kDots, '.');
  return std::string(text::Corta(prepared, kPreparedChars));
}

std::string TituloAutoupdate(std::string_view detected_title, std::string_view version) {
  std::string title(text::Clip(detected_title));
  if (title.empty()) title = kAutoupdateCaption;
  return title + " " + std::string(version);
}

AutoupdateLayout LayoutFor(int line_height, int lines) {
  AutoupdateLayout layout;
  // For example, line_height 8 with 2 lines gives a window 8 × 5 + 12 = 52 high, a list 42 high,
  // and the current-activity line at 44.
  layout.window_height = line_height * (lines + 3) + 12;
  layout.list_height = layout.window_height - 10;
  layout.status_atual_top = layout.window_height - 8;
  return layout;
}

runtime::Fim ErroFatalAutoupdate(runtime::Utilitario& util, bool display, int log_number,
                                 std::string_view message) {
  // In a displayed run the utility's fatal-error path ends the run itself.
  if (display) return util.ErroFatal(message, 1);
  // Nobody sees a hidden run: the log is where the reason can be found.
  util.AnotaLog(std::string(kFatalLogPrefix) + std::string(message), log_number);
  return util.Encerra(1, "");
}

AutoupdateProgress::AutoupdateProgress(AutoupdateView& view, ui::Ui& ui, platform::Clock& clock,
                                       bool display)
    : view_(view), ui_(ui), clock_(clock), display_(display) {}

AutoupdateProgress::~AutoupdateProgress() {
  // The timer's callback captures this, so it must not fire after destruction.
  if (timer_ != 0) ui_.StopTimer(timer_);
}

void AutoupdateProgress::Abre(std::string_view detected_title, std::string_view version) {
  screen_.title = TituloAutoupdate(detected_title, version);
  screen_.layout = LayoutFor(view_.LineHeight(), 0);
  // opened_ is set only after Open, because Redraw shows nothing before it.
  view_.Open(*this, display_);
  opened_ = true;
  if (display_) {
    MostraStatus(kInicializando);
  } else {
    view_.Show(screen_);  // the title, for whoever lists windows
  }
}

void AutoupdateProgress::AdicionaStatus(std::string_view text, bool new_line) {
  if (!display_ || closed_) return;
  const std::string prepared = TextoPreparado(text);
  if (new_line) {
    // The new line's status column starts empty. The layout is recomputed with the new count, so
    // the window grows by one line height.
    screen_.qstat.push_back(Qstat{std::string(text::Corta(text::Clip(prepared), kLinhaChars)), ""});
    screen_.layout = LayoutFor(view_.LineHeight(), static_cast<int>(screen_.qstat.size()));
  } else if (!screen_.qstat.empty()) {
    // With no line yet, the status-column text is dropped.
    screen_.qstat.back().status = std::string(text::Corta(text::Clip(prepared), kStatusChars));
  }
  // Clears the current-activity line and redraws once for both changes.
  MostraStatus("");
}

void AutoupdateProgress::MostraStatus(std::string_view text) {
  if (!display_ || closed_) return;
  screen_.status_atual = std::string(text::Clip(text));
  Redraw();
}

std::string TextoDownload(const std::string& nome, std::int64_t tamanho, std::int64_t recebidos,
                          std::int64_t ms) {
  const auto decimal = [](double valor, int casas = 1) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.*f", casas, valor);
    std::string s = texto;
    // A comma is used as the decimal separator.
    for (char& c : s) {
      if (c == '.') c = ',';
    }
    return s;
  };
  // A time under 1 ms counts as 1 ms, which keeps the division finite. For example, 299008 bytes
  // in 100 ms gives "292,0 kB em 0,10 s (2920,0 kB/s)".
  const double segundos = static_cast<double>(ms < 1 ? 1 : ms) / 1000.0;
  std::string linha = "  " + nome + ": " + decimal(static_cast<double>(tamanho) / 1024.0) +
                       " kB em " + decimal(segundos, 2) + " s (" +
                      decimal(static_cast<double>(recebidos) / 1024.0 / segundos) + " kB/s)";
  // Fewer bytes received than the size means the rest was already on disk.
  if (recebidos < tamanho) linha += ", continuado";
  return linha;
}

void AutoupdateProgress::MostraDownload(const std::string& nome, std::int64_t tamanho,
                                        std::int64_t recebidos, std::int64_t ms) {
  if (!display_ || closed_ || !opened_) return;
  // The status line it belongs to goes first.
  Redraw();
  view_.ShowDetail(TextoDownload(nome, tamanho, recebidos, ms));
}

void AutoupdateProgress::EndSession(bool local_mode) {
  if (closed_) return;
  if (!display_ || local_mode || !view_.StaysOpenAfterSession()) {
    Close();
    return;
  }
  // Only one timer is ever armed. Its callback is Close, which also stops the timer.
  if (timer_ == 0) timer_ = ui_.StartTimer(kAutoupdateCloseAfterMs, [this] { Close(); });
  Redraw();
}

void AutoupdateProgress::WaitUntilClosed() {
  ui::RunUntil(ui_, clock_, [this] { return closed_; }, kWaitStepMs);
}

// The view's Close is not called here, because the view is already gone.
void AutoupdateProgress::OnClosed() {
  // The view has gone already: only our side is left to end.
  if (timer_ != 0) ui_.StopTimer(timer_);
  timer_ = 0;
  closed_ = true;
}

void AutoupdateProgress::Redraw() {
  if (opened_) view_.Show(screen_);
}

void AutoupdateProgress::Close() {
  if (closed_) return;
  if (timer_ != 0) ui_.StopTimer(timer_);
  timer_ = 0;
  closed_ = true;
  // A view that was never opened is not closed.
  if (opened_) view_.Close();
}

}  // namespace updater
