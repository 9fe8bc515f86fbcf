// Each window drawn offscreen and saved as a PNG, so that a person can look at
// what the program shows (the pictures go to window-pictures/ in the build
// folder). The checks catch a window that draws nothing or cuts its text.
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "qt_test_support.h"
#include "support/fake_clock.h"
#include "support/scripted_ui.h"
#include "ui/qt/autoupdate_window.h"
#include "ui/qt/fatal_error_window.h"
#include "ui/qt/maintenance_window.h"
#include "ui/qt/outdated_window.h"
#include "ui/qt/subfolder_window.h"
#include "ui/qt/wait_window.h"
#include "updater/autoupdate_progress.h"

namespace ui::qt {
namespace {

using testing::App;

std::string PictureFolder() {
  const std::filesystem::path folder = WINDOW_PICTURES_DIR;
  std::filesystem::create_directories(folder);
  return folder.string();
}

// Shows the window, lets it lay itself out, saves its picture and checks it:
// drawn (more than a background and a frame colour) and every label wide
// enough for its text.
void Picture(QWidget* window, const std::string& name) {
  window->show();
  App().processEvents();
  const QImage image = window->grab().toImage();
  ASSERT_FALSE(image.isNull()) << name;
  const std::string file = PictureFolder() + "/" + name + ".png";
  ASSERT_TRUE(image.save(QString::fromStdString(file))) << file;

  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 8u) << name << ": nothing drawn?";
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (label->text().isEmpty() || label->wordWrap()) continue;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << name << ": label cut: " << label->text().toStdString();
  }
  window->hide();
}

TEST(QtWindowPicturesTest, EveryWindowIsDrawnWhole) {
  App();
  SubfolderWindow subfolder(
      tabwarden::SubfolderWarning{"/srv/dados/sistema/nova", 1234567, "/srv/dados/sistema", 0});
  Picture(&subfolder, "subfolder_warning");

  OutdatedWindow outdated(QString::fromUtf8("Atualização"),
                          {QString::fromUtf8("Existe uma versão mais nova deste programa."),
                           QString::fromUtf8("Deseja atualizar agora?")});
  Picture(&outdated, "outdated");

  FatalErrorWindow fatal(QString::fromUtf8("Pasta /srv/dados não pode ser acessada."));
  Picture(&fatal, "fatal_error");

  WaitWindow wait(QString::fromUtf8("Aguardando o fim de:\nmerivault.exe (ESTACAO-1)"));
  Picture(&wait, "wait");

  // The maintenance window in the middle of a run.
  MaintenanceWindow maintenance;
  maintenance::MaintenanceScreen screen;
  screen.years = {"2024", "2025", "2026"};
  screen.configuration_enabled = false;
  screen.processing_visible = true;
  screen.processing = "Processando /srv/dados/Dados/2025/11/NFe.tps...";
  screen.progress_visible = true;
  screen.progress_maximum = 40;
  screen.progress = 14;
  screen.successes =
      "/srv/dados/Dados/2025/12/NFe.tps (1,4 s)\r\n/srv/dados/Dados/2026/01/NFe.tps (0,9 s)\r\n"
      "/srv/dados/Dados/Emitente.tps (0,1 s)\r\n";
  screen.errors =
      "/srv/dados/Dados/2025/12/CTe.tps: (2) Erro ao abrir a tabela: 52-Arquivo em uso - "
      "/srv/dados/Dados/2025/12/CTe.tps (10,2 s)\r\n";
  screen.close_button = maintenance::kCancelButton;
  maintenance.ShowScreen(screen);
  Picture(&maintenance, "maintenance_running");

  // The Autoupdate window in the middle of a session: a download going on.
  platform::FakeClock clock{platform::DayNumber(2026, 12, 13), platform::TimeValue(4, 0, 0)};
  ScriptedUi scripted(clock);
  QtAutoupdateView autoupdate;
  updater::AutoupdateProgress progress(autoupdate, scripted, clock, true);
  progress.Abre("Merivault - Autoupdate", "1.7.11");
  for (const char* line : {"Atualização iniciada em 13/12/2026 às 04:00:00", "-",
                           "Pasta do Sistema: /srv/merivault",
                           "Pasta dos Dados:  /srv/merivault", "-"}) {
    progress.AdicionaStatus(line, true);
  }
  for (const char* step : {"Localizando sistemas instalados...",
                           "Consultando última versão dos sistemas disponível na internet...",
                           "Verificanco sistemas que precisam de atualização..."}) {
    progress.AdicionaStatus(step, true);
    progress.AdicionaStatus("OK", false);
  }
  progress.AdicionaStatus("               merivault para 4.2.118", true);
  progress.AdicionaStatus("Obtendo a lista de servidores de atualização disponíveis...", true);
  progress.AdicionaStatus("OK", false);
  progress.AdicionaStatus("Baixando sistemas...", true);
  progress.AdicionaStatus("merivault...", true);
  progress.AdicionaStatus("45%", false);
  progress.MostraStatus("Baixando merivault.exe de download1.skyfetch.example");
  Picture(autoupdate.window(), "autoupdate");
}

}  // namespace
}  // namespace ui::qt
