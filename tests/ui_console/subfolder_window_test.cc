// The subfolder warning on the terminal: both installations and the numbered
// buttons, the choice typed, and nothing shown when nobody can answer.
#include "ui/console/subfolder_window.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "ui/console_ui.h"

namespace ui::console {
namespace {

using tabwarden::SubfolderChoice;

// Each typed answer picks a choice: 1 stops, 3 turns the warning off, and an empty line or no
// input at all continues.
TEST(ConsoleSubfolderWarningViewTest, AsksOnTheTerminalWithBothInstallations) {
  platform::FakeClock clock(1, 1);
  const struct {
    const char* typed;
    SubfolderChoice choice;
  } casos[] = {{"1\n", SubfolderChoice::kStop},
               {"3\n", SubfolderChoice::kDontWarn},
               {"\n", SubfolderChoice::kContinue},
               {"", SubfolderChoice::kContinue}};
  for (const auto& caso : casos) {
    std::istringstream in(caso.typed);
    std::ostringstream out;
    ConsoleUi console(clock, in, out, /*terminal=*/true);
    ConsoleSubfolderWarningView view(console);
    // The subfolder and parent installations with their sizes; both sizes must appear as BytesText
    // writes them, with dots between thousands.
    tabwarden::SubfolderWarning aviso{"/opt/x/sub", 1234, "/opt/x", 5000000};
    EXPECT_EQ(view.Show(aviso), caso.choice) << caso.typed;
    const std::string texto = out.str();
    for (const std::string& esperado :
         {std::string(tabwarden::kSubfolderPrompts[0]),
          std::string(tabwarden::kSubfolderParentGroup), std::string("/opt/x/sub"),
          std::string("1.234 bytes"), std::string("5.000.000 bytes"),
          std::string("3) Não avise mais")}) {
      EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    }
  }
}

TEST(ConsoleSubfolderWarningViewTest, WithoutATerminalNothingIsShownOrChosen) {
  platform::FakeClock clock(1, 1);
  // Input is waiting, yet with no terminal Show prints nothing and returns kContinue, even for an
  // empty warning.
  std::istringstream in("1\n/tmp\n");
  std::ostringstream out;
  ConsoleUi console(clock, in, out, /*terminal=*/false);
  ConsoleSubfolderWarningView view(console);
  EXPECT_EQ(view.Show({}), SubfolderChoice::kContinue);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace ui::console
