// The wait window of the console and scripted backends: what a visible window
// prints, when its button counts as pressed, and that a hidden one stays silent.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "console_fixture.h"
#include "ui/console_ui.h"
#include "support/scripted_ui.h"

namespace ui {
namespace {

// Two processes joined by CRLF, each of which must print on its own indented line with no carriage
// return left.
constexpr char kDuasLinhas[] = "manutenção por ANA em PC1\r\nbackup por JOAO em PC2";

// Console(typed, terminal) from the fixture gives a ConsoleUi that reads the typed text from in_
// and writes to out_.
class ConsoleWaitWindowTest : public testing::ConsoleFixture {};

TEST_F(ConsoleWaitWindowTest, VisibleWindowPrintsTitlePromptAndEachLine) {
  ConsoleUi ui = Console("", /*terminal=*/true);
  ui.OpenWaitWindow(kDuasLinhas, /*visible=*/true);
  const std::string shown = out_.str();
  EXPECT_NE(shown.find("[Por favor, aguarde.]"), std::string::npos);
  EXPECT_NE(shown.find("É necessário aguardar que os processos abaixo sejam encerrados:"),
            std::string::npos);
  EXPECT_NE(shown.find("  manutenção por ANA em PC1\n"), std::string::npos);
  EXPECT_NE(shown.find("  backup por JOAO em PC2\n"), std::string::npos);
  EXPECT_EQ(shown.find('\r'), std::string::npos);
  EXPECT_NE(shown.find("Parar de Aguardar"), std::string::npos);
  EXPECT_FALSE(ui.WaitWindowStopPressed());  // nothing typed
}

// One typed line counts as pressing the button, the press holds on every later check, and only
// CloseWaitWindow clears it.
TEST_F(ConsoleWaitWindowTest, TypedLinePressesTheButtonUntilTheWindowCloses) {
  ConsoleUi ui = Console("\n", /*terminal=*/true);
  ui.OpenWaitWindow(kDuasLinhas, true);
  EXPECT_TRUE(ui.WaitWindowStopPressed());
  EXPECT_TRUE(ui.WaitWindowStopPressed());  // stays pressed
  ui.CloseWaitWindow();
  EXPECT_FALSE(ui.WaitWindowStopPressed());
}

TEST_F(ConsoleWaitWindowTest, HiddenWindowOrNoTerminalNeverPressesNorPrints) {
  {
    ConsoleUi ui = Console("\n", /*terminal=*/true);
    ui.OpenWaitWindow(kDuasLinhas, /*visible=*/false);
    EXPECT_FALSE(ui.WaitWindowStopPressed());
    EXPECT_EQ(out_.str(), "");
    // A hidden window must not read input, so the newline is still waiting in in_.
    EXPECT_EQ(in_.rdbuf()->in_avail(), 1);  // the typed line is left for others
  }
  {
    ConsoleUi ui = Console("\n", /*terminal=*/false);
    ui.OpenWaitWindow(kDuasLinhas, /*visible=*/true);
    // Without a terminal nobody can press, so the typed newline is ignored even though the window
    // is visible.
    EXPECT_FALSE(ui.WaitWindowStopPressed());
    EXPECT_EQ(out_.str().find("Enter"), std::string::npos);  // no button offered
  }
}

TEST_F(ConsoleWaitWindowTest, ChangedTextIsPrintedOnceSameTextNotAgain) {
  ConsoleUi ui = Console("", true);
  ui.OpenWaitWindow("a por X", true);
  // out_ is emptied so that only what SetWaitWindowText prints is checked.
  out_.str("");
  ui.SetWaitWindowText("a por X");
  EXPECT_EQ(out_.str(), "");
  ui.SetWaitWindowText("b por Y");
  EXPECT_EQ(out_.str(), "  b por Y\n");
}

TEST(ScriptedWaitWindowTest, RecordsWindowAndPressOnlyWhenVisible) {
  platform::FakeClock clock{platform::DayNumber(2026, 12, 11), platform::TimeValue(10, 0, 0)};
  ScriptedUi ui(clock);
  ui.OpenWaitWindow("x por Y", /*visible=*/false);
  // A press on a hidden window does not count, while the window itself still counts as open.
  ui.PressWaitStop();
  EXPECT_TRUE(ui.wait_window_open());
  EXPECT_FALSE(ui.WaitWindowStopPressed());

  ui.CloseWaitWindow();
  ui.OpenWaitWindow("x por Y", /*visible=*/true);
  ui.SetWaitWindowText("z por W");
  ui.PressWaitStop();
  EXPECT_TRUE(ui.WaitWindowStopPressed());
  EXPECT_EQ(ui.wait_window_text(), "z por W");
  // Both opens count, the hidden one included.
  EXPECT_EQ(ui.wait_windows_opened(), 2);
  ui.CloseWaitWindow();
  EXPECT_FALSE(ui.wait_window_open());
  EXPECT_FALSE(ui.WaitWindowStopPressed());
}

TEST(TextLinesTest, SplitsOnCrLfAndLf) {
  EXPECT_EQ(TextLines(""), std::vector<std::string>{});
  EXPECT_EQ(TextLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  // A trailing line break adds no empty line, but a leading one gives an empty first line.
  EXPECT_EQ(TextLines("a\r\n"), std::vector<std::string>{"a"});
  EXPECT_EQ(TextLines("\r\nb"), (std::vector<std::string>{"", "b"}));
}

}  // namespace
}  // namespace ui
