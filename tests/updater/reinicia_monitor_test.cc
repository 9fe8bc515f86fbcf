/*
 * Checks that ReiniciaMonitor brings the monitor back the way tmp/update.st in the system folder
 * says it ran: as a program started with the configuration folder, or as services. Each case
 * builds a fresh system folder, a shell script standing in for merimon.exe that writes its
 * arguments to a file, and a RecordingServices that lists the services started. It then compares
 * both.
 */
#include "updater/reinicia_monitor.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "support/fake_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/test_env.h"

namespace updater {
namespace {




// With no state file or Servico=0 the program is started. Servico=1 starts the merimon service.
// Veltrix's service is added only when Geral and ExecutaVeltrix are on, VeltrixExterno is 0 and
// Computador names this computer.
TEST(ReiniciaMonitorTest, TheMonitorComesBackAsItRanBeforeTheUpdate) {
  struct Caso {
    const char* nome;
    const char* estado;  // update.st; nullptr: none
    std::vector<std::string> servicos;
    bool programa;       // the monitor's program started with the configuration folder
  } casos[] = {
      {"no state file", nullptr, {}, true},
      {"as a program", "[Merimon]\r\nServico=0\r\n", {}, true},
      {"as a service", "[Merimon]\r\nServico=1\r\nComputador=ESCRITORIO1\r\n", {"merimon"}, false},
      {"the general monitor running Veltrix here",
       "[Merimon]\r\nServico=1\r\nComputador=escritorio1\r\nGeral=1\r\nExecutaVeltrix=1\r\n"
       "VeltrixExterno=0\r\n",
       {"merimon", "VeltrixServico"}, false},
      {"Veltrix runs on another computer",
       "[Merimon]\r\nServico=1\r\nComputador=ESCRITORIO2\r\nGeral=1\r\nExecutaVeltrix=1\r\n",
       {"merimon"}, false},
      {"Veltrix outside the monitor's control",
       "[Merimon]\r\nServico=1\r\nComputador=ESCRITORIO1\r\nGeral=1\r\nExecutaVeltrix=1\r\n"
       "VeltrixExterno=1\r\n",
       {"merimon"}, false},
  };
  for (const Caso& caso : casos) {
    platform::testing::TempFolder pasta;
    platform::FakeClock clock{82528, 0};
    ui::ScriptedUi ui{clock};
    runtime::Globais glo;
    // Compared with Computador in the state file without case, so the escritorio1 row still counts
    // as this computer.
    glo.NomeComputador = "ESCRITORIO1";
    platform::testing::TestEnv machine{clock};
    runtime::Utilitario util{glo, machine, ui};
    ParametrosSkyfetch p;
    p.pasta_original = pasta / "sistema";
    p.pasta_configuracao = pasta / "dados compartilhados";
    ASSERT_TRUE(platform::MakeDirectory(p.pasta_original).ok());
    ASSERT_TRUE(platform::MakeDirectory(p.pasta_original + "/tmp").ok());
    if (caso.estado != nullptr) {
      ASSERT_TRUE(platform::WriteFile(p.pasta_original + "/tmp/update.st", caso.estado).ok());
    }
    // The monitor: a script that notes its arguments.
    const std::string registro = pasta / "monitor.txt";
    const std::string monitor = p.pasta_original + "/merimon.exe";
    ASSERT_TRUE(platform::WriteFile(monitor, "#!/bin/sh\nprintf '%s\\n' \"$*\" > '" + registro +
                                                 "'\n")
                    .ok());
    ASSERT_EQ(::chmod(monitor.c_str(), 0755), 0);
    // The monitor's path is looked up in Componentes, so this script is what gets started.
    glo.Componentes["merimon.exe"] = monitor;
    platform::testing::RecordingServices servicos;

    ReiniciaMonitor(p, glo, util, servicos);

    EXPECT_EQ(servicos.started, caso.servicos) << caso.nome;
    if (caso.programa) {
      // The program is started without waiting for it. The loop polls up to about two seconds for
      // the file, then until it has text, since the file can exist before printf has written.
      for (int i = 0; i < 200 && !platform::PathExists(registro); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::string linha;
      for (int i = 0; i < 50 && linha.empty(); ++i) {
        (void)platform::ReadFile(registro, &linha);
        if (linha.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(linha, "pc=" + p.pasta_configuracao + "\n") << caso.nome;
    } else {
      // Gives a program started by mistake time to write before checking that nothing did.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(platform::PathExists(registro)) << caso.nome;
    }
  }
}

}  // namespace
}  // namespace updater
