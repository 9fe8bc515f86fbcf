/*
 * Tests the console backend's message box, folder picker, status line, fatal error and timers,
 * each built over the fixture's string streams and fake clock. Boxes and prompts go to the output
 * stream and fatal errors to the error stream. A typed number picks a button in the order the
 * buttons are listed. Enter or end of input falls back to the default button, or to the first
 * button when the default is 0. Without a terminal nothing is printed or read, and the calls
 * return 0 or an empty folder.
 */
#include "ui/console_ui.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console_fixture.h"
#include "platform/clock.h"

namespace ui {
namespace {

class ConsoleUiTest : public testing::ConsoleFixture {
 protected:
  ConsoleUi Terminal(const std::string& typed) { return Console(typed, /*terminal=*/true); }

  // The '|' in text splits it into two printed lines. A default_button of 0 leaves Enter on the
  // first listed button.
  static MessageBox Box(int buttons, int default_button = 0, std::string custom = "") {
    MessageBox box;
    box.text = "Pasta não encontrada|Tentar de novo?";
    box.caption = "Atenção";
    box.buttons = buttons;
    box.custom_buttons = std::move(custom);
    box.default_button = default_button;
    return box;
  }
};

TEST_F(ConsoleUiTest, TerminalShowsBoxAndMapsNumberToButton) {
  ConsoleUi ui = Terminal("2\n");
  EXPECT_TRUE(ui.CanAsk());
  // With Yes|No|Cancel listed as 1 to 3, the typed 2 maps to the second button's flag, kButtonNo.
  EXPECT_EQ(ui.ShowMessage(Box(kButtonYes | kButtonNo | kButtonCancel)), kButtonNo);
  const std::string shown = out_.str();
  EXPECT_NE(shown.find("[Atenção]\nPasta não encontrada\nTentar de novo?\n"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("1) Sim\n  2) Não\n  3) Cancelar\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[1]"), std::string::npos) << shown;  // Enter takes button 1
}

TEST_F(ConsoleUiTest, AnswersByCase) {
  struct Case {
    std::string typed;
    MessageBox box;
    int expected;
  };
  // Custom buttons answer with their 1-based position rather than a flag, with or without '&'
  // marks. "  3 \r\n" is trimmed to 3. "abc", 0, 4 and -1 are rejected until 2. An invalid "x"
  // followed by end of input falls back to the default, Retry.
  const Case cases[] = {
      {"\n", Box(kButtonYes | kButtonNo), kButtonYes},
      {"\n", Box(kButtonYes | kButtonNo, kButtonNo), kButtonNo},
      {"  3 \r\n", Box(kButtonOk, 0, "&Tentar|Criar &Pasta|&Sair"), 3},
      {"\n", Box(kButtonOk, 2, "Tentar|Criar Pasta|Sair"), 2},
      {"abc\n0\n4\n-1\n2\n", Box(kButtonOk, 0, "Tentar|Criar Pasta|Sair"), 2},
      {"", Box(kButtonYes | kButtonNo, kButtonNo), kButtonNo},   // end of input
      {"x\n", Box(kButtonAbort | kButtonRetry | kButtonIgnore, kButtonRetry), kButtonRetry},
  };
  for (const auto& c : cases) {
    // str() in Terminal does not reset the eof or fail flags the previous case left, so without
    // clear() the new text would go unread.
    in_.clear();
    ConsoleUi ui = Terminal(c.typed);
    EXPECT_EQ(ui.ShowMessage(c.box), c.expected) << "typed: " << c.typed;
  }
}

TEST_F(ConsoleUiTest, BadAnswersAskAgain) {
  // "sim" is no number and 9 is out of range, so the prompt is printed three times: two rejections
  // and the accepted 1.
  ConsoleUi ui = Terminal("sim\n9\n1\n");
  EXPECT_EQ(ui.ShowMessage(Box(kButtonYes | kButtonNo)), kButtonYes);
  const std::string shown = out_.str();
  std::size_t prompts = 0;
  // Searching again from at + 1 keeps one match from being counted twice.
  for (auto at = shown.find("Opção ["); at != std::string::npos; at = shown.find("Opção [", at + 1)) {
    ++prompts;
  }
  EXPECT_EQ(prompts, 3u) << shown;
  EXPECT_NE(shown.find("Opção inválida"), std::string::npos) << shown;
}

TEST_F(ConsoleUiTest, WithoutTerminalNobodyIsAsked) {
  in_.str("2\n");
  ConsoleUi ui(clock_, in_, out_, /*terminal=*/false, err_);
  EXPECT_FALSE(ui.CanAsk());
  // Even with No as the default, the answer without a terminal is 0, not the default.
  EXPECT_EQ(ui.ShowMessage(Box(kButtonYes | kButtonNo, kButtonNo)), 0);
  EXPECT_EQ(ui.PickFolder("Selecione"), "");  // cancelled
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(in_.tellg(), 0);  // input left for whoever reads it
}

TEST_F(ConsoleUiTest, TypedFolderOrCancel) {
  const struct {
    const char* typed;
    const char* folder;
  } casos[] = {{"  /srv/dados \n", "/srv/dados"}, {"\n", ""}, {"", ""}};
  for (const auto& caso : casos) {
    in_.clear();
    // The output is emptied so each case's prompt check sees only its own output.
    out_.str("");
    ConsoleUi ui = Terminal(caso.typed);
    EXPECT_EQ(ui.PickFolder("Selecione a pasta"), caso.folder) << caso.typed;
    EXPECT_NE(out_.str().find("Selecione a pasta"), std::string::npos);
  }
}

TEST_F(ConsoleUiTest, StatusToOutputFatalErrorToErrorStream) {
  ConsoleUi ui(clock_, in_, out_, /*terminal=*/false, err_);
  ui.ShowStatus("Baixando componentes");
  // The 300-second timeout is not waited for: the title and each '|'-separated line go to the
  // error stream at once.
  ui.ShowFatalError("Falha ao copiar|arquivo.exe", 300);
  EXPECT_EQ(out_.str(), "Baixando componentes\n");
  EXPECT_EQ(err_.str(), "Erro Fatal\nFalha ao copiar\narquivo.exe\n");
  EXPECT_EQ(clock_.paused_ms(), 0);  // returns at once
  EXPECT_EQ(ui.FatalErrorWindowInfo().title, "Erro Fatal");
}

TEST_F(ConsoleUiTest, YieldRunsDueTimersWithoutWaiting) {
  ConsoleUi ui(clock_, in_, out_, /*terminal=*/false, err_);
  int ticks = 0;
  const int id = ui.StartTimer(1000, [&] { ++ticks; });
  ui.Yield();
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(clock_.paused_ms(), 0);
  // The timer fires only once the clock has moved its full 1000 ms. Yield itself never pauses the
  // clock, and after StopTimer later advances fire nothing.
  clock_.Advance(1000);
  ui.Yield();
  EXPECT_EQ(ticks, 1);
  ui.StopTimer(id);
  clock_.Advance(1000);
  ui.Yield();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace ui
