// The maintenance window in Qt: it shows the screen it is given (lists,
// enabled states, texts, the run's progress) and reports what the user does;
// closing it asks its owner first.
#include "ui/qt/maintenance_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "maintenance/manutencao_tabela.h"
#include "maintenance/manutencao_tabelas.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "qt_test_support.h"
#include "runtime/globais.h"
#include "runtime/lancador.h"
#include "runtime/utilitario.h"
#include "support/temp_folder.h"
#include "ui/qt/qt_ui.h"
#include "support/test_env.h"

namespace ui::qt {
namespace {

using testing::App;
using testing::ButtonNamed;
namespace m = maintenance;

// Records every action as a line.
class RecordedEvents final : public m::MaintenanceWindowEvents {
 public:
  void OnTypeChosen(int type) override { Add("type " + std::to_string(type)); }
  void OnFoldersChosen(m::EscolhaPastas folders) override {
    Add("folders " + std::to_string(static_cast<int>(folders)));
  }
  void OnYearChosen(const std::string& year) override { Add("year " + year); }
  void OnMonthChosen(const std::string& month) override { Add("month " + month); }
  void OnTableTyped(const std::string& path) override { Add("table " + path); }
  void OnPickTable() override { Add("pick"); }
  void OnBackup() override { Add("backup"); }
  void OnRun() override { Add("run"); }
  void OnCloseButton() override { Add("close button"); }
  // Records the request and answers allow_close, which starts false, so a close is refused until
  // the test allows it.
  bool OnCloseRequest() override {
    Add("close request");
    return allow_close;
  }

  std::vector<std::string> actions;
  bool allow_close = false;

 private:
  void Add(std::string action) { actions.push_back(std::move(action)); }
};

// The lists of the window in their order: type, folders, year, month.
std::vector<QComboBox*> Lists(QWidget* window) {
  // The test relies on findChildren giving the lists in the order the window created them, and
  // checks below that there are four.
  const QList<QComboBox*> lists = window->findChildren<QComboBox*>();
  return std::vector<QComboBox*>(lists.begin(), lists.end());
}

TEST(QtMaintenanceWindowTest, ShowsTheScreenAndReportsTheUsersActions) {
  App();
  QtMaintenanceView view;
  RecordedEvents events;
  view.Open(events, true);
  MaintenanceWindow* window = view.window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle().toStdString(), m::kMaintenanceTitle);

  m::MaintenanceScreen screen;
  screen.years = {"2019", "2021"};
  screen.year = "2021";
  screen.months = {"03", "11"};
  screen.folders = m::EscolhaPastas::kMes;
  screen.year_enabled = true;
  screen.month_enabled = true;
  // Only the parts of the screen set here are checked; everything else keeps MaintenanceScreen's
  // defaults.
  view.Show(screen);

  const std::vector<QComboBox*> lists = Lists(window);
  ASSERT_EQ(lists.size(), 4u);
  QComboBox* folders = lists[1];
  QComboBox* year = lists[2];
  QComboBox* month = lists[3];
  EXPECT_EQ(lists[0]->count(), 2);
  EXPECT_EQ(lists[0]->itemText(1).toStdString(), "Fixar/Corrigir");
  ASSERT_EQ(folders->count(), 6);
  EXPECT_EQ(folders->itemText(1).toStdString(), "Apenas pasta \"Dados\"");
  // EscolhaPastas::kMes shows as the fourth item of the folder list.
  EXPECT_EQ(folders->currentIndex(), 3);
  EXPECT_EQ(year->count(), 2);
  EXPECT_EQ(year->currentText().toStdString(), "2021");
  // No month is selected even though the list has items, because the screen sets a year here but
  // no month.
  EXPECT_EQ(month->currentIndex(), -1);
  EXPECT_TRUE(year->isEnabled());
  EXPECT_TRUE(month->isEnabled());
  QPushButton* pick = static_cast<QPushButton*>(ButtonNamed(window, "Tabela"));
  ASSERT_NE(pick, nullptr);
  EXPECT_FALSE(pick->isEnabled());

  // What the user does reaches the owner.
  emit folders->activated(2);
  year->setCurrentIndex(0);
  emit year->activated(0);
  // textEdited also comes only from the user, so setText alone would report nothing.
  window->findChild<QLineEdit*>()->setText("/x/NFe.tps");
  emit window->findChild<QLineEdit*>()->textEdited("/x/NFe.tps");
  ButtonNamed(window, "Executar")->click();
  ButtonNamed(window, QString::fromUtf8(m::kBackupButton))->click();
  ButtonNamed(window, "Fechar")->click();
  // Each action reaches the owner once, in the order it happened, and folders reports the index
  // chosen.
  EXPECT_EQ(events.actions,
            (std::vector<std::string>{"folders 2", "year 2019", "table /x/NFe.tps", "run", "backup",
                                      "close button"}));

  // A run: the configuration disabled, the progress shown, "&Cancelar".
  screen.configuration_enabled = false;
  screen.processing_visible = true;
  screen.processing = "Processando /x/NFe.tps...";
  screen.progress_visible = true;
  screen.progress_maximum = 10;
  screen.progress = 3;
  // The successes use CRLF, and the text box is expected to show them with plain newlines.
  screen.successes = "/x/b.tps (0,2 s)\r\n/x/a.tps (0,1 s)\r\n";
  screen.close_button = m::kCancelButton;
  // This one Show call moves the window into its running state: the lists are disabled, the
  // progress bar shows 3 of 10, and the close button reads Cancelar.
  view.Show(screen);
  EXPECT_FALSE(folders->isEnabled());
  EXPECT_NE(ButtonNamed(window, "Cancelar"), nullptr);
  const QProgressBar* progress = window->findChild<QProgressBar*>();
  EXPECT_FALSE(progress->isHidden());
  EXPECT_EQ(progress->value(), 3);
  EXPECT_EQ(window->findChildren<QPlainTextEdit*>()[0]->toPlainText().toStdString(),
            "/x/b.tps (0,2 s)\n/x/a.tps (0,1 s)\n");

  // Closing asks the owner; refused, the window stays.
  events.actions.clear();
  window->close();
  App().processEvents();
  // The first close goes to OnCloseRequest, which refuses, so the window stays visible; once
  // allow_close is set, the second close hides it.
  EXPECT_TRUE(window->isVisible());
  events.allow_close = true;
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(events.actions, (std::vector<std::string>{"close request", "close request"}));
  view.Close();
}

// The window as the run drives it: after its third table the window is
// saved as a picture, for a person to look at.
class PicturedView final : public m::MaintenanceView {
 public:
  explicit PicturedView(QtMaintenanceView& view) : view_(view) {}
  // Every call is passed on to the wrapped QtMaintenanceView, and TableDone and RunEnded also
  // count their calls.
  void Open(m::MaintenanceWindowEvents& events, bool visible) override { view_.Open(events, visible); }
  void Show(const m::MaintenanceScreen& screen) override { view_.Show(screen); }
  std::string PickTable(const std::string& start) override { return view_.PickTable(start); }
  void TableDone(const m::TableOutcome& outcome) override {
    // At the third table the window is grabbed before that table's outcome is passed on, and
    // running_screen_shown records whether the progress bar is visible at that moment. The folder
    // is created first because the picture cannot be saved into a folder that does not exist.
    if (++tables == 3) {
      const std::filesystem::path folder = WINDOW_PICTURES_DIR;
      std::filesystem::create_directories(folder);
      saved = view_.window()->grab().save(
          QString::fromStdString((folder / "maintenance_run.png").string()));
      running_screen_shown = !view_.window()->findChild<QProgressBar*>()->isHidden();
    }
    view_.TableDone(outcome);
  }
  void RunEnded(const m::RunSummary& summary) override {
    ++runs;
    view_.RunEnded(summary);
  }
  void Close() override { view_.Close(); }
  ui::WindowInfo Info() const override { return view_.Info(); }

  int tables = 0;
  int runs = 0;
  bool saved = false;
  bool running_screen_shown = false;

 private:
  QtMaintenanceView& view_;
};

TEST(QtMaintenanceWindowTest, ARunDrivesTheWindowAndItsPictureIsSaved) {
  App();
  platform::testing::TempFolder folder;
  runtime::Globais glo;
  glo.PastaConfiguracao = folder.path();
  glo.PastaDados = folder / "Dados";
  glo.PastaOriginal = folder / "sistema";
  // /bin/true exits at once with success, so the repair component needs no real program.
  glo.Componentes["tpsfix.exe"] = "/bin/true";
  // The data, system and mon folders must exist before the run starts.
  for (const std::string& sub : {glo.PastaDados, glo.PastaOriginal, folder / "mon"}) {
    ASSERT_TRUE(platform::MakeDirectory(sub).ok());
  }
  for (int i = 0; i < 6; ++i) {
    // Files the catalogue does not know: each passes at once.
    ASSERT_TRUE(platform::WriteFile(glo.PastaDados + "/anexo" + std::to_string(i) + ".tps", "x").ok());
  }
  platform::SystemClock clock;
  std::ostringstream status;
  QtUi qt_ui(clock, status);
  platform::testing::TestEnv machine{clock};
  runtime::Utilitario util(glo, machine, qt_ui);
  runtime::Lancador lancador(glo, util);
  m::ManutencaoTabela etapa(glo, util, clock, lancador, machine.env().files);
  QtMaintenanceView qt_view;
  PicturedView view(qt_view);
  m::ManutencaoTabelas janela(glo, util, clock, qt_ui, view, etapa, nullptr, 0);

  // The user: "Apenas pasta Dados", "Executar", and "Fechar" once it is done.
  QWidget* window = qt_view.window();
  // Abre returns only once the window is done, which the checks below rely on, so the user's
  // clicks come from this 50 ms timer while the window runs.
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    // Acts once before any run or table, and only when Executar is enabled: it picks the second
    // folder choice and runs. After the run it presses Fechar and stops polling.
    if (view.runs == 0 && ButtonNamed(window, "Executar")->isEnabled() && view.tables == 0) {
      QComboBox* folders = Lists(window)[1];
      folders->setCurrentIndex(1);
      emit folders->activated(1);
      ButtonNamed(window, "Executar")->click();
    } else if (view.runs == 1) {
      ButtonNamed(window, "Fechar")->click();
      user.stop();
    }
  });
  user.start(50);
  janela.Abre();

  EXPECT_EQ(view.runs, 1);
  EXPECT_EQ(view.tables, 7);  // the six and the process table of the run
  EXPECT_TRUE(view.saved);
  EXPECT_TRUE(view.running_screen_shown);
  // When the run is over, the processing text reads "Pronto!".
  EXPECT_EQ(janela.screen().processing, "Pronto!");
}

}  // namespace
}  // namespace ui::qt
