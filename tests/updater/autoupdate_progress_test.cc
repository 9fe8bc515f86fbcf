// The Autoupdate window's logic through a scripted view: the status lines as
// they are shown (dots, the 10-character column, separators), the
// current-activity line, the window's growth, the title, how it ends after
// the session and the fatal stop.
#include "updater/autoupdate_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_autoupdate_view.h"
#include "support/utilitario_fixture.h"

namespace updater {
namespace {

std::string Dots(std::size_t n) { return std::string(n, '.'); }

struct Call {
  enum Kind { kAdd, kStatus, kShow } kind;
  std::string text;
};
Call Add(std::string text) { return {Call::kAdd, std::move(text)}; }
Call Column(std::string text) { return {Call::kStatus, std::move(text)}; }
Call Activity(std::string text) { return {Call::kShow, std::move(text)}; }

class AutoupdateProgressTest : public test_support::UtilitarioTest {
 protected:
  void Run(AutoupdateProgress& progress, const std::vector<Call>& calls) {
    for (const Call& call : calls) {
      switch (call.kind) {
        case Call::kAdd: progress.AdicionaStatus(call.text, true); break;
        case Call::kStatus: progress.AdicionaStatus(call.text, false); break;
        case Call::kShow: progress.MostraStatus(call.text); break;
      }
    }
  }

  ScriptedAutoupdateView view;
};

TEST_F(AutoupdateProgressTest, StatusCallsGiveTheLinesShown) {
  // 50 letters of two bytes each, then "...": the cut counts characters.
  std::string accented;
  for (int i = 0; i < 25; ++i) accented += "çã";
  struct Case {
    const char* name;
    std::vector<Call> calls;
    std::vector<Qstat> lines;
    std::string activity = "";  // the current-activity line at the end
  };
  const Case cases[] = {
      {"dots then OK",
       {Add("Baixando sistemas..."), Column("OK")},
       {{"Baixando sistemas..." + Dots(150), " OK"}}},
      {"separator is an empty line",
       {Add("Pasta do Sistema: /srv/sistema"), Add("-"), Add("FIM DA ATUALIZAÇÃO")},
       {{"Pasta do Sistema: /srv/sistema", ""}, {"", ""}, {"FIM DA ATUALIZAÇÃO", ""}}},
      {"failure cut to the column",
       {Add("Baixando sistemas..."), Column("*** Falhou ***")},
       {{"Baixando sistemas..." + Dots(150), "*** Falhou"}}},
      {"a status with dots is ten dots",
       {Add("merivault..."), Column("...")},
       {{"merivault..." + Dots(150), Dots(10)}}},
      {"the column keeps the latest status of the last line only",
       {Add("Primeira..."), Column("OK"), Add("Segunda..."), Column("..."), Column("45%"),
        Column("3/10")},
       {{"Primeira..." + Dots(150), " OK"}, {"Segunda..." + Dots(150), "3/10"}}},
      {"trailing blanks clipped, leading kept",
       {Add("  recuado   "), Column("  7%   ")},
       {{"  recuado", "  7%"}}},
      {"text with dots is cut at 200 characters",
       {Add(std::string(120, 'x') + "...")},
       {{std::string(120, 'x') + "..." + Dots(77), ""}}},
      {"cut counts letters, not bytes",
       {Add(accented + "...")},
       {{accented + "..." + Dots(147), ""}}},
      {"long text without dots is kept to 200 characters",
       {Add(std::string(250, 'y'))},
       {{std::string(200, 'y'), ""}}},
      {"a status before any line is dropped",
       {Column("OK"), Add("Localizando sistemas instalados...")},
       {{"Localizando sistemas instalados..." + Dots(150), ""}}},
      {"a new line clears the current activity",
       {Add("Baixando sistemas..."), Activity("merivault.exe 45%"), Add("outra")},
       {{"Baixando sistemas..." + Dots(150), ""}, {"outra", ""}},
       ""},
      {"a status clears the current activity",
       {Add("Baixando sistemas..."), Activity("merivault.exe 45%"), Column("OK")},
       {{"Baixando sistemas..." + Dots(150), " OK"}},
       ""},
      {"the current activity is clipped",
       {Add("Baixando sistemas..."), Activity("Falha ao baixar os componentes   ")},
       {{"Baixando sistemas..." + Dots(150), ""}},
       "Falha ao baixar os componentes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAutoupdateView shown;
    AutoupdateProgress progress(shown, ui, clock, true);
    progress.Abre("", "1.7.11");
    Run(progress, c.calls);
    const AutoupdateScreen& screen = shown.screen();
    ASSERT_EQ(screen.qstat.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(screen.qstat[i].linha, c.lines[i].linha) << "line " << i;
      EXPECT_EQ(screen.qstat[i].status, c.lines[i].status) << "line " << i;
    }
    EXPECT_EQ(screen.status_atual, c.activity);
  }
}

TEST_F(AutoupdateProgressTest, EveryCallRedrawsTheWindow) {
  AutoupdateProgress progress(view, ui, clock, true);
  progress.Abre("", "1.7.11");
  ASSERT_TRUE(view.opened());
  EXPECT_TRUE(view.visible());
  EXPECT_EQ(view.screen().status_atual, kInicializando);
  EXPECT_TRUE(view.screen().qstat.empty());

  const std::size_t before = view.screens().size();
  progress.AdicionaStatus("Localizando sistemas instalados...", true);
  ASSERT_GT(view.screens().size(), before);
  EXPECT_EQ(view.screen().qstat.size(), 1u);
  const std::size_t after_line = view.screens().size();
  progress.MostraStatus("Conectando");
  ASSERT_GT(view.screens().size(), after_line);
  EXPECT_EQ(view.screen().status_atual, "Conectando");
}

TEST_F(AutoupdateProgressTest, HiddenRunKeepsNoStatusText) {
  AutoupdateProgress progress(view, ui, clock, false);
  progress.Abre("Merivault - Autoupdate", "1.7.11");
  ASSERT_TRUE(view.opened());
  EXPECT_FALSE(view.visible());
  Run(progress, {Add("Baixando sistemas..."), Column("OK"), Activity("merivault.exe 45%")});
  EXPECT_TRUE(progress.QSTAT().empty());
  for (const AutoupdateScreen& screen : view.screens()) {
    EXPECT_TRUE(screen.qstat.empty());
    EXPECT_EQ(screen.status_atual, kStatusAtualInicial);
  }
  EXPECT_EQ(view.screen().title, "Merivault - Autoupdate 1.7.11");
}

TEST_F(AutoupdateProgressTest, WindowGrowsALineHeightWithEveryLine) {
  for (int line_height : {10, 13}) {
    SCOPED_TRACE(line_height);
    ScriptedAutoupdateView shown(line_height);
    AutoupdateProgress progress(shown, ui, clock, true);
    progress.Abre("", "1.7.11");
    EXPECT_EQ(shown.screen().layout.window_height, 3 * line_height + 12);
    for (int n = 1; n <= 20; ++n) {
      progress.AdicionaStatus(n % 5 == 0 ? "-" : "Linha " + std::to_string(n), true);
      const AutoupdateLayout layout = shown.screen().layout;
      EXPECT_EQ(layout.window_height, line_height * (n + 3) + 12) << n << " lines";
      EXPECT_EQ(layout.list_height, layout.window_height - 10);
      EXPECT_EQ(layout.status_atual_top, layout.window_height - 8);
      // Every line fits in the list, with room to spare.
      EXPECT_GE(layout.list_height, n * line_height);
      progress.AdicionaStatus("OK", false);  // a status changes no height
      EXPECT_EQ(shown.screen().layout, layout);
    }
    EXPECT_EQ(shown.screen().layout,
              (AutoupdateLayout{23 * line_height + 12, 23 * line_height + 2,
                                23 * line_height + 4}));
  }
}

TEST_F(AutoupdateProgressTest, TitleNamesTheSystemAndVersion) {
  struct Case {
    const char* detected;
    const char* title;
  } cases[] = {
      {"", "Autoupdate 1.7.11"},
      {"   ", "Autoupdate 1.7.11"},
      {"Merivault - Autoupdate", "Merivault - Autoupdate 1.7.11"},
      {"Merivault - Autoupdate  ", "Merivault - Autoupdate 1.7.11"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TituloAutoupdate(c.detected, "1.7.11"), c.title) << '"' << c.detected << '"';
  }
  AutoupdateProgress progress(view, ui, clock, true);
  progress.Abre("Merivault - Autoupdate", "1.7.11");
  EXPECT_EQ(view.screen().title, "Merivault - Autoupdate 1.7.11");
}

TEST_F(AutoupdateProgressTest, DisplayedWindowStaysThreeMinutesAfterTheSession) {
  AutoupdateProgress progress(view, ui, clock, true);
  progress.Abre("", "1.7.11");
  progress.AdicionaStatus("FIM DA ATUALIZAÇÃO", true);
  progress.EndSession(false);
  EXPECT_FALSE(progress.closed());
  EXPECT_FALSE(view.closed());

  // Should the timer never fire, the user closes it in the end.
  const std::int64_t start = clock.MonotonicMs();
  int yields = 0;
  ui.set_on_yield([&] {
    if (++yields > 100'000) view.UserCloses();
  });
  progress.WaitUntilClosed();
  const std::int64_t waited = clock.MonotonicMs() - start;
  EXPECT_GE(waited, 180'000);
  EXPECT_LE(waited, 180'100);
  EXPECT_TRUE(view.closed());
  EXPECT_FALSE(ui.has_timers());
  // What it showed stays as it was; later calls change nothing.
  const std::size_t shown = view.screens().size();
  progress.AdicionaStatus("depois", true);
  EXPECT_EQ(view.screens().size(), shown);
}

TEST_F(AutoupdateProgressTest, UserMayCloseTheWindowEarlier) {
  AutoupdateProgress progress(view, ui, clock, true);
  progress.Abre("", "1.7.11");
  progress.EndSession(false);
  clock.Advance(5000);
  ui.Yield();
  view.UserCloses();
  EXPECT_TRUE(progress.closed());
  EXPECT_FALSE(ui.has_timers());
  const std::int64_t before = clock.MonotonicMs();
  progress.WaitUntilClosed();
  EXPECT_EQ(clock.MonotonicMs(), before);  // returned at once
}

TEST_F(AutoupdateProgressTest, ClosesAtOnceWhenHiddenLocalOrOnATerminal) {
  struct Case {
    bool display;
    bool local;
    bool stays_open;  // the view shows anything after the session
  } cases[] = {{false, false, true}, {true, true, true}, {false, true, true}, {true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "display " << c.display << " local " << c.local
                                      << " stays open " << c.stays_open);
    ScriptedAutoupdateView shown;
    shown.set_stays_open_after_session(c.stays_open);
    AutoupdateProgress progress(shown, ui, clock, c.display);
    progress.Abre("", "1.7.11");
    progress.EndSession(c.local);
    EXPECT_TRUE(progress.closed());
    EXPECT_TRUE(shown.closed());
    EXPECT_FALSE(ui.has_timers());
  }
}

TEST_F(AutoupdateProgressTest, FatalStopShowsTheWindowOrWritesTheLog) {
  const int log = util.RegistraLog("autoupdate");
  const std::string message = "Nenhum sistema foi encontrado em /srv/sistema";

  runtime::Fim fim = ErroFatalAutoupdate(util, true, log, message);
  EXPECT_TRUE(fim);
  EXPECT_EQ(fim.codigo(), 1);
  ASSERT_EQ(ui.fatal_errors().size(), 1u);
  EXPECT_EQ(ui.fatal_errors()[0].message, message);
  EXPECT_FALSE(util.ExisteArquivo(util.CaminhoLog(log)));  // nothing logged

  fim = ErroFatalAutoupdate(util, false, log, message);
  EXPECT_TRUE(fim);
  EXPECT_EQ(fim.codigo(), 1);
  EXPECT_EQ(ui.fatal_errors().size(), 1u);  // no window for a hidden run
  EXPECT_NE(Le(util.CaminhoLog(log)).find("*** " + message), std::string::npos);
}

}  // namespace
}  // namespace updater

namespace updater {
namespace {

TEST(TextoDownloadTest, SizeTimeAndSpeedAsATerminalShowsThem) {
  EXPECT_EQ(TextoDownload("manual.chm.zip", 307200, 307200, 150),
            "  manual.chm.zip: 300,0 kB em 0,15 s (2000,0 kB/s)");
  // Resumed: only what this transfer brought counts for the speed.
  EXPECT_EQ(TextoDownload("a.zip", 2048, 1024, 1000), "  a.zip: 2,0 kB em 1,00 s (1,0 kB/s), continuado");
  // A transfer faster than the clock still gets a speed.
  EXPECT_EQ(TextoDownload("b.zip", 1024, 1024, 0), "  b.zip: 1,0 kB em 0,00 s (1000,0 kB/s)");
}

}  // namespace
}  // namespace updater
