// A utility object on a fake clock, a scripted UI and a fresh folder that
// serves as configuration folder, for the tests of the utility object.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"
#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace test_support {

// 11 December 2026, 10:20:30 (functions: the clock's tables may not be
// ready while static variables are initialised).
inline std::int32_t Hoje() { return platform::DayNumber(2026, 12, 11); }
inline std::int32_t Agora() { return platform::TimeValue(10, 20, 30); }

class UtilitarioTest : public ::testing::Test {
 protected:
  UtilitarioTest() {
    glo.PastaConfiguracao = pasta.path();
    glo.PastaOriginal = pasta / "sistema";
    glo.PastaTemp = pasta / "temp";
    EXPECT_TRUE(platform::MakeDirectory(glo.PastaOriginal).ok());
    EXPECT_TRUE(platform::MakeDirectory(glo.PastaTemp).ok());
  }

  // Real processes run beside the fake clock: every yield gives them a
  // millisecond of real time, so 30 fake seconds are 3 real ones at most.
  void DaTempoAosProcessos() {
    ui.set_on_yield([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  }

  static void Escreve(const std::string& path, const std::string& contents) {
    ASSERT_TRUE(platform::WriteFile(path, contents).ok()) << path;
  }
  static std::string Le(const std::string& path) {
    std::string contents;
    EXPECT_TRUE(platform::ReadFile(path, &contents).ok()) << path;
    return contents;
  }
  static std::vector<std::string> Nomes(const std::string& folder, const std::string& mask = "*") {
    std::vector<platform::DirEntry> entries;
    (void)platform::ListDirectory(folder, mask, platform::ListWhat::kFilesAndFolders, &entries);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
  }

  platform::testing::TempFolder pasta;
  platform::FakeClock clock{Hoje(), Agora()};
  ui::ScriptedUi ui{clock};
  runtime::Globais glo;
  platform::testing::TestEnv machine{clock};
  runtime::Utilitario util{glo, machine, ui};
};

}  // namespace test_support
