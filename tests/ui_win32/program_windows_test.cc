// The built programs on a display show their native windows: Tabwarden its
// maintenance window, Skyfetch its Autoupdate window. Each is found among the
// program's own windows, saved as a picture (window-pictures-win32/) and
// checked to be drawn; then the program is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "maintenance/maintenance_view.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/temp_folder.h"
#include "support/win32_api.h"
#include "ui/win32/window.h"
#include "window_picture.h"

namespace ui::win32 {
namespace {

using platform::JoinPath;

std::wstring Classe(HWND hwnd) {
  wchar_t classe[64] = {};
  GetClassNameW(hwnd, classe, 64);
  return classe;
}

// The visible top-level windows of the process.
std::vector<HWND> JanelasDoProcesso(int pid) {
  struct Busca {
    DWORD pid;
    std::vector<HWND> achadas;
  } busca{static_cast<DWORD>(pid), {}};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* b = reinterpret_cast<Busca*>(param);
        DWORD dono = 0;
        GetWindowThreadProcessId(hwnd, &dono);
        if (dono == b->pid && IsWindowVisible(hwnd)) b->achadas.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&busca));
  return busca.achadas;
}

// One of them that is no message box (of the class "#32770"); nullptr when none.
HWND JanelaDoProcesso(int pid, const std::wstring& classe_excluida) {
  for (HWND hwnd : JanelasDoProcesso(pid)) {
    if (Classe(hwnd) != classe_excluida) return hwnd;
  }
  return nullptr;
}

// Waits up to a minute for the window; nullptr when the program ended or
// showed none.
HWND EsperaJanela(int pid, const std::wstring& classe_excluida = L"#32770") {
  for (int i = 0; i < 600; ++i) {
    if (HWND hwnd = JanelaDoProcesso(pid, classe_excluida)) return hwnd;
    int codigo = 0;
    if (platform::ChildExitCode(pid, &codigo)) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return nullptr;
}

std::wstring Titulo(HWND hwnd) {
  wchar_t titulo[256] = {};
  GetWindowTextW(hwnd, titulo, 256);
  return titulo;
}

// Ends the program: its windows are asked to close, then it is ended.
void Encerra(int pid) {
  int codigo = 0;
  for (int i = 0; i < 50 && !platform::ChildExitCode(pid, &codigo); ++i) {
    if (HWND hwnd = JanelaDoProcesso(pid, L"")) PostMessageW(hwnd, WM_CLOSE, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (platform::ChildExitCode(pid, &codigo)) return;
  if (HANDLE processo = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
    TerminateProcess(processo, 1);
    CloseHandle(processo);
  }
}

void Retrata(HWND janela, const std::string& nome) {
  testing::Picture picture;
  // Drawn once it has laid out: a few tries while the program paints.
  for (int i = 0; i < 20 && testing::ColourCount(picture) <= 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    picture = testing::Capture(janela);
  }
  const std::filesystem::path pasta = WINDOW_PICTURES_DIR;
  std::filesystem::create_directories(pasta);
  const std::string arquivo = (pasta / (nome + ".png")).string();
  ASSERT_TRUE(testing::WritePng(picture, arquivo)) << arquivo;
  EXPECT_GT(testing::ColourCount(picture), 8u) << nome << ": nothing drawn?";
  // The layout is checked by the windows' own tests: a font belongs to the
  // process that made it, so another process cannot measure its texts.
}

int Inicia(const std::string& programa, const std::string& parametros, const std::string& pasta) {
  platform::StartOptions opcoes;
  opcoes.working_directory = pasta;
  int pid = 0;
  const platform::Status s = platform::StartProcess(programa, parametros, opcoes, &pid);
  EXPECT_TRUE(s.ok()) << programa << ": " << s.ToString();
  return pid;
}

TEST(Win32ProgramsTest, TabwardenShowsItsMaintenanceWindow) {
  platform::testing::TempFolder tmp;
  const std::string sistema = tmp / "Sistema";
  const std::string base = tmp / "Base";
  ASSERT_TRUE(platform::MakeDirectory(sistema).ok());
  ASSERT_TRUE(platform::MakeDirectory(base).ok());
  const std::string programa = JoinPath(sistema, "tabwarden.exe");
  ASSERT_TRUE(platform::CopyFile(TABWARDEN_PROGRAMA, programa, true, platform::DefaultFileSystem()).ok());
  // The table tool beside it, without which the window opens on a warning.
  ASSERT_TRUE(platform::CopyFile(TPSFIX_PROGRAMA, JoinPath(sistema, "tpsfix.exe"), true,
                                 platform::DefaultFileSystem()).ok());
  // The installation is set up without dialogs first, so that the
  // displayed run opens the maintenance window at once.
  int codigo = -1;
  platform::StartOptions opcoes;
  opcoes.working_directory = sistema;
  ASSERT_TRUE(platform::RunProcess(programa, platform::JoinCommandLine({"pc=" + base, "svc=1"}),
                                   opcoes, &codigo).ok());
  ASSERT_EQ(codigo, 0);

  const int pid = Inicia(programa, platform::JoinCommandLine({"pc=" + base}), sistema);
  ASSERT_GT(pid, 0);
  const HWND janela = EsperaJanela(pid);
  if (janela == nullptr) {
    Encerra(pid);
    FAIL() << "tabwarden.exe showed no window";
  }
  EXPECT_EQ(Titulo(janela), Wide(maintenance::kMaintenanceTitle));
  Retrata(janela, "program_tabwarden");
  // A fresh installation with its table tool opens on no warning.
  for (HWND outra : JanelasDoProcesso(pid)) {
    if (outra != janela) ADD_FAILURE() << "another window is open: " << Utf8(Titulo(outra));
  }
  Encerra(pid);
}

TEST(Win32ProgramsTest, SkyfetchShowsItsAutoupdateWindow) {
  platform::testing::TempFolder tmp;
  const std::string sistema = tmp / "Sistema";
  const std::string atualizacao = JoinPath(sistema, "tmp/update");
  ASSERT_TRUE(platform::MakeDirectory(sistema).ok());
  ASSERT_TRUE(platform::MakeDirectory(JoinPath(sistema, "tmp")).ok());
  ASSERT_TRUE(platform::MakeDirectory(atualizacao).ok());
  // Run as its own copy in the update folder, as the system's Skyfetch
  // starts it; the service is a closed port, so the window stays on its
  // failure until closed.
  const std::string programa = JoinPath(atualizacao, "skyfetch.exe");
  ASSERT_TRUE(platform::CopyFile(SKYFETCH_PROGRAMA, programa, true, platform::DefaultFileSystem()).ok());
  ASSERT_TRUE(platform::WriteFile(JoinPath(sistema, "skyfetch.ini"),
                                  "[Servico]\r\nEndereco=http://127.0.0.1:9\r\n").ok());

  const int pid =
      Inicia(programa, platform::JoinCommandLine({"po=" + sistema, "pc=" + sistema, "manual=1"}),
             atualizacao);
  ASSERT_GT(pid, 0);
  const HWND janela = EsperaJanela(pid);
  if (janela == nullptr) {
    Encerra(pid);
    FAIL() << "skyfetch.exe showed no window";
  }
  Retrata(janela, "program_skyfetch");
  Encerra(pid);
}

}  // namespace
}  // namespace ui::win32
