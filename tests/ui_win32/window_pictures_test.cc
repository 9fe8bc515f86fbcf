// Each native window drawn and saved as a PNG, so that a person can look at
// what the program shows on Windows (the pictures go to
// window-pictures-win32/ in the build folder). The checks catch a window
// that draws nothing, cuts a text, falls back to another font or shows its
// accented title through the wrong code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/fake_clock.h"
#include "ui/win32/autoupdate_window.h"
#include "ui/win32/fatal_error_window.h"
#include "ui/win32/maintenance_window.h"
#include "ui/win32/outdated_window.h"
#include "ui/win32/subfolder_window.h"
#include "ui/win32/wait_window.h"
#include "ui/win32/win32_ui.h"
#include "window_picture.h"

namespace ui::win32 {
namespace {

using testing::Capture;

std::string PictureFolder() {
  const std::filesystem::path folder = WINDOW_PICTURES_DIR;
  std::filesystem::create_directories(folder);
  return folder.string();
}

std::wstring TitleOf(HWND hwnd) {
  wchar_t title[256] = {};
  GetWindowTextW(hwnd, title, 256);
  return title;
}

// Shows the window, saves its picture and checks it: drawn (more than a
// background and a frame colour), its title as given, every text room
// enough, one font.
void Picture(HWND window, const std::string& name, const std::wstring& title) {
  ASSERT_NE(window, nullptr) << name;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  testing::PumpPending();
  const testing::Picture picture = Capture(window);
  ASSERT_GT(picture.width, 0) << name;
  const std::string file = PictureFolder() + "/" + name + ".png";
  ASSERT_TRUE(testing::WritePng(picture, file)) << file;
  EXPECT_GT(testing::ColourCount(picture), 8u) << name << ": nothing drawn?";
  EXPECT_EQ(TitleOf(window), title) << name;
  for (const std::string& fault : testing::LayoutFaults(window)) ADD_FAILURE() << name << ": " << fault;
  ShowWindow(window, SW_HIDE);
}

TEST(Win32WindowPicturesTest, EveryWindowIsDrawnWhole) {
  SubfolderWindow subfolder(tabwarden::SubfolderWarning{"C:\\Dados\\Sistema\\Nova", 1234567,
                                                        "C:\\Dados\\Sistema", 0});
  Picture(subfolder.hwnd(), "subfolder_warning", L"Aten\u00e7\u00e3o");

  OutdatedWindow outdated("Atualização",
                          {"Existe uma versão mais nova deste programa.", "Deseja atualizar agora?"});
  Picture(outdated.hwnd(), "outdated", L"Atualiza\u00e7\u00e3o");

  FatalErrorWindow fatal("Pasta C:\\Dados não pode ser acessada.|Verifique a rede.");
  Picture(fatal.hwnd(), "fatal_error", L"Erro Fatal");

  WaitWindow wait("Aguardando o fim de:\r\nmerivault.exe (ESTACAO-1)");
  Picture(wait.hwnd(), "wait", L"Por favor, aguarde.");

  // The maintenance window in the middle of a run.
  MaintenanceWindow maintenance;
  maintenance::MaintenanceScreen screen;
  screen.years = {"2024", "2025", "2026"};
  screen.configuration_enabled = false;
  screen.processing_visible = true;
  screen.processing = "Processando C:\\Dados\\2025\\11\\NFe.tps...";
  screen.progress_visible = true;
  screen.progress_maximum = 40;
  screen.progress = 14;
  screen.successes =
      "C:\\Dados\\2025\\12\\NFe.tps (1,4 s)\r\nC:\\Dados\\2026\\01\\NFe.tps (0,9 s)\r\n"
      "C:\\Dados\\Emitente.tps (0,1 s)\r\n";
  screen.errors =
      "C:\\Dados\\2025\\12\\CTe.tps: (2) Erro ao abrir a tabela: 52-Arquivo em uso - "
      "C:\\Dados\\2025\\12\\CTe.tps (10,2 s)\r\n";
  screen.close_button = maintenance::kCancelButton;
  maintenance.ShowScreen(screen);
  Picture(maintenance.hwnd(), "maintenance_running", L"Manuten\u00e7\u00e3o nas Tabelas do Sistema");

  // The Autoupdate window in the middle of a session: a download going on.
  // The lines are as the session prepares them: a text with "..." followed
  // by a run of dots that the list cuts at the status column; the layout
  // grows by a line each, as it does there.
  AutoupdateWindow autoupdate;
  updater::AutoupdateScreen session;
  session.title = "Merivault - Autoupdate 1.7.11";
  const char* lines[][2] = {
      {"Atualização iniciada em 13/12/2026 às 04:00:00", ""},
      {"", ""},
      {"Pasta do Sistema: C:\\Merivault", ""},
      {"Pasta dos Dados:  C:\\Merivault", ""},
      {"", ""},
      {"Localizando sistemas instalados...", " OK"},
      {"Consultando última versão dos sistemas disponível na internet...", " OK"},
      {"Verificanco sistemas que precisam de atualização...", " OK"},
      {"               merivault para 4.2.118", ""},
      {"Obtendo a lista de servidores de atualização disponíveis...", " OK"},
      {"Baixando sistemas...", ""},
      {"merivault...", "45%"},
  };
  for (const auto& line : lines) {
    std::string text = line[0];
    if (text.find("...") != std::string::npos) text += std::string(200, '.');
    session.qstat.push_back({text, line[1]});
  }
  session.status_atual = "Baixando merivault.exe de download1.skyfetch.example";
  const int line_height = autoupdate.LineHeightUnits();
  const int count = static_cast<int>(session.qstat.size());
  session.layout.window_height = line_height * (count + 3) + 12;
  session.layout.list_height = session.layout.window_height - 10;
  session.layout.status_atual_top = session.layout.window_height - 8;
  autoupdate.ShowScreen(session);
  Picture(autoupdate.hwnd(), "autoupdate", L"Merivault - Autoupdate 1.7.11");
}

// A message box is modal: its picture is taken from a timer while it waits,
// then its second button is pressed.
TEST(Win32WindowPicturesTest, MessageBoxIsDrawnWithItsButtons) {
  platform::FakeClock clock{platform::DayNumber(2026, 12, 13), platform::TimeValue(4, 0, 0)};
  Win32Ui ui(clock);
  MessageBox box;
  box.caption = "Atenção";
  box.text = "Não foi possível criar a pasta C:\\Dados.|Verifique as permissões e tente novamente.";
  box.icon = Icon::kExclamation;
  box.custom_buttons = "&Tentar|Criar &Pasta|&Sair";
  box.default_button = 1;
  bool pictured = false;
  const int timer = ui.StartTimer(0, [&] {
    HWND dialog = GetActiveWindow();
    if (!dialog || pictured) return;
    pictured = true;
    Picture(dialog, "message_box", L"Aten\u00e7\u00e3o");
    ShowWindow(dialog, SW_SHOWNORMAL);
    HWND button = FindWindowExW(dialog, nullptr, L"Button", L"Criar &Pasta");
    if (button) {
      PostMessageW(button, BM_CLICK, 0, 0);
    } else {
      // Task dialogs draw their buttons inside one control: press by id.
      PostMessageW(dialog, TDM_CLICK_BUTTON, 1001, 0);
    }
  });
  EXPECT_EQ(ui.ShowMessage(box), 2);
  ui.StopTimer(timer);
  EXPECT_TRUE(pictured);
}

}  // namespace
}  // namespace ui::win32
