// The Autoupdate window on the terminal, driven by the run's status calls:
// which lines are printed when, how a line and its status column look, and
// that a hidden run prints nothing.
#include "ui/console/autoupdate_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/scripted_ui.h"
#include "updater/autoupdate_progress.h"

namespace ui::console {
namespace {

using Lines = std::vector<std::string>;

// A run of n dots, used to build the padded lines expected below.
std::string Dots(std::size_t n) { return std::string(n, '.'); }

// Members are built in declaration order, so clock and ui exist before view, which is given ui.
class ConsoleAutoupdateViewTest : public ::testing::Test {
 protected:
  platform::FakeClock clock{platform::DayNumber(2026, 12, 13), platform::TimeValue(4, 0, 0)};
  ScriptedUi ui{clock};
  ConsoleAutoupdateView view{ui};
};

TEST_F(ConsoleAutoupdateViewTest, PrintsEachLineOnceItIsComplete) {
  // The last argument says whether the run is shown: true here, false in HiddenRunPrintsNothing.
  updater::AutoupdateProgress progress(view, ui, clock, true);
  progress.Abre("Merivault - Autoupdate", "1.7.11");
  EXPECT_EQ(ui.statuses(), (Lines{"[Merivault - Autoupdate 1.7.11]"}));

  // AdicionaStatus with true starts a new line and with false sets the status of the current one.
  // A line is printed only when the next one starts, because until then its status may still
  // change.
  progress.AdicionaStatus("Localizando sistemas instalados...", true);
  progress.MostraStatus("lendo merivault.exe");
  EXPECT_EQ(ui.statuses().size(), 1u);  // its status may still come
  progress.AdicionaStatus("OK", false);
  EXPECT_EQ(ui.statuses().size(), 1u);
  progress.AdicionaStatus("-", true);
  ASSERT_EQ(ui.statuses().size(), 2u);
  // The trailing "..." gives way to dots that fill the text to 70 columns: the 31 letters of
  // "Localizando sistemas instalados" plus 39 dots, then the status " OK".
  EXPECT_EQ(ui.statuses()[1], "Localizando sistemas instalados" + Dots(39) + " OK");

  progress.AdicionaStatus("Baixando sistemas...", true);
  progress.AdicionaStatus("...", false);
  progress.AdicionaStatus("45%", false);
  progress.AdicionaStatus("*** Falhou ***", false);
  progress.AdicionaStatus("", true);
  progress.AdicionaStatus("Atualização abortada.", true);
  progress.MostraStatus("Falha ao baixar os componentes");
  progress.EndSession(false);
  // Nobody looks at a terminal's window: it closes at once.
  EXPECT_TRUE(progress.closed());
  EXPECT_FALSE(ui.has_timers());
  // In this expected list the "-" line prints as an empty line, and the Baixando line keeps only
  // its last status, without the trailing " ***".
  EXPECT_EQ(ui.statuses(),
            (Lines{"[Merivault - Autoupdate 1.7.11]",
                   "Localizando sistemas instalados" + Dots(39) + " OK",
                   "",
                   "Baixando sistemas" + Dots(53) + " *** Falhou",
                   "",
                   "Atualização abortada.",
                   "Falha ao baixar os componentes"}));
}

TEST_F(ConsoleAutoupdateViewTest, LineLayout) {
  struct Case {
    updater::Qstat line;
    std::string printed;
  } cases[] = {
      {{"Pasta do Sistema: /srv/merivault", ""}, "Pasta do Sistema: /srv/merivault"},
      {{"", ""}, ""},
      {{"Atualização abortada.", ""}, "Atualização abortada."},
      {{"FIM DA ATUALIZAÇÃO", " OK"}, "FIM DA ATUALIZAÇÃO" + std::string(52, ' ') + " OK"},
      // Letters count once however many bytes they take.
      {{"Verificação..." + Dots(150), "3/10"}, "Verificação" + Dots(59) + " 3/10"},
      {{"merivault..." + Dots(150), ""}, "merivault" + Dots(61)},
      {{std::string(80, 'x') + "..." + Dots(117), " OK"}, std::string(80, 'x') + "... OK"},
      {{std::string(67, 'x') + "..." + Dots(130), "45%"}, std::string(67, 'x') + "... 45%"},
  };
  // In these cases a line that ends in "..." or has a status is filled to 70 columns, with dots
  // after "..." and with spaces otherwise, so the 18 letters of FIM DA ATUALIZAÇÃO get 52 spaces.
  // Text already 70 or more columns long is kept whole, and only its extra dots are dropped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.linha.substr(0, 20));
    EXPECT_EQ(StatusLine(c.line), c.printed);
  }
}

TEST_F(ConsoleAutoupdateViewTest, HiddenRunPrintsNothing) {
  updater::AutoupdateProgress progress(view, ui, clock, false);
  progress.Abre("Merivault - Autoupdate", "1.7.11");
  progress.AdicionaStatus("Baixando sistemas...", true);
  progress.AdicionaStatus("OK", false);
  progress.MostraStatus("Falha");
  progress.EndSession(false);
  EXPECT_TRUE(progress.closed());
  // A hidden run prints nothing at all, not even the title, yet it still ends closed.
  EXPECT_TRUE(ui.statuses().empty());
}

}  // namespace
}  // namespace ui::console
