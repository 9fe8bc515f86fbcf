// The Qt wait window: shown only when asked, lists the lines, and its button
// (or closing it) is reported as "stop waiting" while the caller yields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>

#include <sstream>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "qt_test_support.h"
#include "ui/qt/qt_ui.h"

namespace ui::qt {
namespace {

using testing::App;
using testing::ButtonNamed;

// The top-level window titled as the wait window; nullptr when none exists.
QDialog* FindWaitWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog != nullptr && dialog->windowTitle() == QString::fromUtf8(kWaitTitle)) return dialog;
  }
  return nullptr;
}

// TearDown closes the wait window so one left open by a failed assertion is not found by the next
// test.
class QtWaitWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
  void TearDown() override { ui_.CloseWaitWindow(); }

  platform::FakeClock clock_{platform::DayNumber(2026, 12, 11), platform::TimeValue(10, 0, 0)};
  std::ostringstream status_;
  QtUi ui_{clock_, status_};
};

TEST_F(QtWaitWindowTest, VisibleWindowShowsLinesAndReportsItsButton) {
  // The lines arrive separated by "\r\n" and are expected in the text area with "\n" only.
  ui_.OpenWaitWindow("manutenção por ANA em PC1\r\nbackup por JOAO em PC2", /*visible=*/true);
  ui_.Yield();
  QDialog* window = FindWaitWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  auto* text = window->findChild<QPlainTextEdit*>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText(), "manutenção por ANA em PC1\nbackup por JOAO em PC2");
  bool prompt_found = false;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (label->text() == QString::fromUtf8(kWaitPrompt)) prompt_found = true;
  }
  EXPECT_TRUE(prompt_found);

  // The new text replaces the whole content of the same text area.
  ui_.SetWaitWindowText("outro por X");
  EXPECT_EQ(text->toPlainText(), "outro por X");

  // The stop flag stays false until the button is pressed and is read after a Yield.
  EXPECT_FALSE(ui_.WaitWindowStopPressed());
  QAbstractButton* stop = ButtonNamed(window, QString::fromUtf8(kWaitStopButton));
  ASSERT_NE(stop, nullptr);
  stop->click();
  ui_.Yield();
  EXPECT_TRUE(ui_.WaitWindowStopPressed());

  // Closing must remove the window and clear the stop flag.
  ui_.CloseWaitWindow();
  EXPECT_EQ(FindWaitWindow(), nullptr);
  EXPECT_FALSE(ui_.WaitWindowStopPressed());
}

TEST_F(QtWaitWindowTest, ClosingTheWindowCountsAsTheButton) {
  ui_.OpenWaitWindow("x por Y", true);
  QDialog* window = FindWaitWindow();
  ASSERT_NE(window, nullptr);
  // No Yield follows the reject, so the flag must already be set when the call returns.
  window->reject();
  EXPECT_TRUE(ui_.WaitWindowStopPressed());
}

// With visible false the dialog still exists and can be found, but it stays hidden even after a
// Yield, and the flag stays false.
TEST_F(QtWaitWindowTest, HiddenWindowIsNeverShown) {
  ui_.OpenWaitWindow("x por Y", /*visible=*/false);
  ui_.Yield();
  QDialog* window = FindWaitWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(ui_.WaitWindowStopPressed());
}

}  // namespace
}  // namespace ui::qt
