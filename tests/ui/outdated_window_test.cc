// The out-of-date window of the console backend: what it prints, which typed
// line chooses which button, and that nobody answers without a terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "console_fixture.h"
#include "ui/console_ui.h"

namespace ui {
namespace {

const std::vector<std::string> kTextos{"Esse sistema está desatualizado.",
                                       "Procurar atualização desse sistema agora?"};

class ConsoleOutdatedWindowTest : public testing::ConsoleFixture {};

TEST_F(ConsoleOutdatedWindowTest, PrintsTitlePromptsAndButtons) {
  ConsoleUi ui = Console("", true);
  ui.OpenOutdatedWindow("Merivault", kTextos);
  EXPECT_EQ(out_.str(),
            "\n[Merivault]\nEsse sistema está desatualizado.\n"
            "Procurar atualização desse sistema agora?\n  1) Sim\n  2) Não\nOpção [1]: ");
  EXPECT_EQ(ui.OutdatedWindowAnswer(), 0);  // nothing typed yet
}

TEST_F(ConsoleOutdatedWindowTest, TypedLineChoosesAButton) {
  struct Caso {
    const char* digitado;
    std::vector<int> respostas;  // OutdatedWindowAnswer, call by call
  };
  const Caso casos[] = {
      {"1\n", {kButtonYes}},
      {"\n", {kButtonYes}},  // Enter: the first button
      {" 2 \n", {kButtonNo}},
      {"x\n2\n", {0, kButtonNo}},  // asked again
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.digitado);
    ConsoleUi ui = Console(caso.digitado, true);
    ui.OpenOutdatedWindow("Merivault", kTextos);
    for (int esperada : caso.respostas) EXPECT_EQ(ui.OutdatedWindowAnswer(), esperada);
    EXPECT_EQ(ui.OutdatedWindowAnswer(), caso.respostas.back());  // stays chosen
    ui.CloseOutdatedWindow();
    EXPECT_EQ(ui.OutdatedWindowAnswer(), 0);
  }
}

TEST_F(ConsoleOutdatedWindowTest, WithoutTerminalNoButtonIsEverPressed) {
  ConsoleUi ui = Console("1\n", false);
  ui.OpenOutdatedWindow("Merivault", kTextos);
  EXPECT_EQ(ui.OutdatedWindowAnswer(), 0);
  EXPECT_EQ(out_.str().find("1) Sim"), std::string::npos);
  EXPECT_NE(out_.str().find("Esse sistema está desatualizado."), std::string::npos);
}

}  // namespace
}  // namespace ui
