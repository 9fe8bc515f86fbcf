// The Qt out-of-date window: its title, prompts and buttons, and which
// button (or closing it) its view reports while the caller yields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "qt_test_support.h"
#include "ui/qt/outdated_window.h"
#include "ui/qt/qt_ui.h"

namespace ui::qt {
namespace {

using installation::OutdatedAnswer;
using testing::App;
using testing::ButtonNamed;

// The prompts the window must show, in this order; the test compares its non-empty labels with
// them one to one.
const std::vector<std::string> kTextos{
    "Esse sistema está desatualizado.",
    "A versão que você está tentando executar é a 2.3.6, e no entanto a última versão "
    "executada nessa pasta/instalação é a 2.3.10.",
    "Procurar atualização desse sistema agora?"};

// Returns the first top-level dialog with this title, or nullptr, which the tests use to confirm
// the window is gone after Close.
QDialog* FindWindow(const QString& title) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog != nullptr && dialog->windowTitle() == title) return dialog;
  }
  return nullptr;
}

class QtOutdatedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
  // Closing here keeps a window left open by a failed assertion from being found by the next test.
  void TearDown() override { view_.Close(); }

  platform::FakeClock clock_{platform::DayNumber(2026, 12, 11), platform::TimeValue(10, 0, 0)};
  std::ostringstream status_;
  QtUi ui_{clock_, status_};
  QtOutdatedView view_;
};

TEST_F(QtOutdatedWindowTest, ShowsPromptsAndReportsTheButtonPressed) {
  struct Caso {
    const char* botao;  // nullptr: the window is closed
    OutdatedAnswer resposta;
  };
  // Each case opens the window afresh. The last one rejects the dialog instead of clicking and
  // expects kNo, the same answer as the "Não" button.
  const Caso casos[] = {{"Sim", OutdatedAnswer::kYes},
                        {"Não", OutdatedAnswer::kNo},
                        {nullptr, OutdatedAnswer::kNo}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.botao ? caso.botao : "closed");
    view_.Open("Merivault", kTextos);
    ui_.Yield();
    QDialog* window = FindWindow("Merivault");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    QStringList shown;
    for (QLabel* label : window->findChildren<QLabel*>()) {
      // Empty labels are skipped, and the comparison is ordered, so a missing or reordered prompt
      // fails.
      if (!label->text().isEmpty()) shown << label->text();
    }
    QStringList expected;
    for (const auto& text : kTextos) expected << QString::fromStdString(text);
    EXPECT_EQ(shown, expected);

    // Until a button is pressed or the window closes, the answer stays kNone.
    EXPECT_EQ(view_.Answer(), OutdatedAnswer::kNone);
    if (caso.botao != nullptr) {
      QAbstractButton* button = ButtonNamed(window, QString::fromUtf8(caso.botao));
      ASSERT_NE(button, nullptr);
      button->click();
    } else {
      window->reject();
    }
    ui_.Yield();
    EXPECT_EQ(view_.Answer(), caso.resposta);

    // Close must both remove the window and reset the answer to kNone, so the next case starts
    // from the same state.
    view_.Close();
    EXPECT_EQ(FindWindow("Merivault"), nullptr);
    EXPECT_EQ(view_.Answer(), OutdatedAnswer::kNone);
  }
}

TEST_F(QtOutdatedWindowTest, CallersTimerClosesTheWindowWhileItYields) {
  view_.Open("Merivault", kTextos);
  bool closed = false;
  int timer = 0;
  // The id is captured by reference so the callback can stop its own timer; it is assigned before
  // any Yield, so it is set when the callback runs.
  timer = ui_.StartTimer(100, [&] {
    ui_.StopTimer(timer);
    view_.Close();
    closed = true;
  });
  // Each round moves the fake clock 10 ms and yields, so the 100 ms timer should fire around the
  // tenth round; 50 rounds bound the loop, so a timer that never fires fails instead of hanging.
  for (int i = 0; i < 50 && !closed; ++i) {
    clock_.Advance(10);
    ui_.Yield();
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(FindWindow("Merivault"), nullptr);
}

}  // namespace
}  // namespace ui::qt
