/*
 * Tests the dot-grouped byte text, and the console's subfolder warning and folder picker, each run
 * over fresh string streams and a fake clock. The warning prints its prompts, both folders and
 * their sizes, then reads a numbered choice. Enter or end of input gives continue. Without a
 * terminal it prints nothing, reads nothing and returns continue, and the picker returns an empty
 * folder.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "ui/console_ui.h"
#include "support/scripted_ui.h"
#include "ui/ui.h"

namespace ui {
namespace {

// A dot goes after every three digits counted from the right. The largest 64-bit value checks that
// all twenty digits are grouped.
TEST(BytesTextTest, ThousandsSeparatedByDots) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } casos[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1000, "1.000 bytes"},
      {123456, "123.456 bytes"},
      {1234567, "1.234.567 bytes"},
      {18446744073709551615ull, "18.446.744.073.709.551.615 bytes"},
  };
  for (const auto& caso : casos) EXPECT_EQ(BytesText(caso.bytes), caso.text) << caso.bytes;
}

TEST(ConsoleSubfolderWarningTest, AsksOnTheTerminalWithBothInstallations) {
  platform::FakeClock clock(1, 1);
  const struct {
    const char* typed;
    int choice;
  } casos[] = {{"1\n", kSubfolderStop}, {"3\n", kSubfolderDontWarn}, {"\n", kSubfolderContinue},
               {"", kSubfolderContinue}};
  for (const auto& caso : casos) {
    std::istringstream in(caso.typed);
    std::ostringstream out;
    ConsoleUi console(clock, in, out, /*terminal=*/true);
    // The sizes 1234 and 5000000 must be printed dot-grouped, as 1.234 and 5.000.000 bytes.
    SubfolderWarning aviso{"/opt/x/sub", 1234, "/opt/x", 5000000};
    EXPECT_EQ(console.ShowSubfolderWarning(aviso), caso.choice) << caso.typed;
    const std::string texto = out.str();
    for (const std::string& esperado :
         {std::string(kSubfolderPrompts[0]), std::string(kSubfolderParentGroup),
          std::string("/opt/x/sub"), std::string("1.234 bytes"), std::string("5.000.000 bytes"),
          std::string("3) Não avise mais")}) {
      EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    }
  }
}

// The input holds answers for both calls, yet without a terminal neither call reads them: the
// warning continues and the picker cancels.
TEST(ConsoleSubfolderWarningTest, WithoutATerminalNothingIsShownOrChosen) {
  platform::FakeClock clock(1, 1);
  std::istringstream in("1\n/tmp\n");
  std::ostringstream out;
  ConsoleUi console(clock, in, out, /*terminal=*/false);
  EXPECT_EQ(console.ShowSubfolderWarning({}), kSubfolderContinue);
  EXPECT_EQ(console.PickFolder("Selecione"), "");
  EXPECT_EQ(out.str(), "");
}

// Each case builds its own streams, so no flags or earlier output carry over between cases.
TEST(ConsoleFolderPickerTest, TypedFolderOrCancel) {
  platform::FakeClock clock(1, 1);
  const struct {
    const char* typed;
    const char* folder;
  } casos[] = {{"  /srv/dados \n", "/srv/dados"}, {"\n", ""}, {"", ""}};
  for (const auto& caso : casos) {
    std::istringstream in(caso.typed);
    std::ostringstream out;
    ConsoleUi console(clock, in, out, /*terminal=*/true);
    EXPECT_EQ(console.PickFolder("Selecione a pasta"), caso.folder) << caso.typed;
    EXPECT_NE(out.str().find("Selecione a pasta"), std::string::npos);
  }
}

}  // namespace
}  // namespace ui
