// The out-of-date window on the terminal: what it prints, which typed line
// chooses which button, and that nobody answers without a terminal.
#include "ui/console/outdated_window.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ui::console {
namespace {

using installation::OutdatedAnswer;

const std::vector<std::string> kTextos{"Esse sistema está desatualizado.",
                                       "Procurar atualização desse sistema agora?"};

class ConsoleOutdatedViewTest : public ::testing::Test {
 protected:
  // A view reading typed; terminal says whether anybody can answer.
  ConsoleOutdatedView View(const std::string& typed, bool terminal) {
    in_.clear();
    in_.str(typed);
    out_.str("");
    return ConsoleOutdatedView(in_, out_, terminal);
  }

  std::istringstream in_;
  std::ostringstream out_;
};

TEST_F(ConsoleOutdatedViewTest, PrintsTitlePromptsAndButtons) {
  ConsoleOutdatedView view = View("", true);
  view.Open("Merivault", kTextos);
  EXPECT_EQ(out_.str(),
            "\n[Merivault]\nEsse sistema está desatualizado.\n"
            "Procurar atualização desse sistema agora?\n  1) Sim\n  2) Não\nOpção [1]: ");
  EXPECT_EQ(view.Answer(), OutdatedAnswer::kNone);  // nothing typed yet
}

TEST_F(ConsoleOutdatedViewTest, TypedLineChoosesAButton) {
  struct Caso {
    const char* digitado;
    std::vector<OutdatedAnswer> respostas;  // Answer, call by call
  };
  const Caso casos[] = {
      {"1\n", {OutdatedAnswer::kYes}},
      {"\n", {OutdatedAnswer::kYes}},  // Enter: the first button
      {" 2 \n", {OutdatedAnswer::kNo}},
      {"x\n2\n", {OutdatedAnswer::kNone, OutdatedAnswer::kNo}},  // asked again
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.digitado);
    ConsoleOutdatedView view = View(caso.digitado, true);
    view.Open("Merivault", kTextos);
    for (OutdatedAnswer esperada : caso.respostas) EXPECT_EQ(view.Answer(), esperada);
    EXPECT_EQ(view.Answer(), caso.respostas.back());  // stays chosen
    view.Close();
    EXPECT_EQ(view.Answer(), OutdatedAnswer::kNone);
  }
}

TEST_F(ConsoleOutdatedViewTest, WithoutTerminalNoButtonIsEverPressed) {
  ConsoleOutdatedView view = View("1\n", false);
  view.Open("Merivault", kTextos);
  EXPECT_EQ(view.Answer(), OutdatedAnswer::kNone);
  EXPECT_EQ(out_.str().find("1) Sim"), std::string::npos);
  EXPECT_NE(out_.str().find("Esse sistema está desatualizado."), std::string::npos);
}

}  // namespace
}  // namespace ui::console
