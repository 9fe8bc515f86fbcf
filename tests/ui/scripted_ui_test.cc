/*
 * Tests the scripted backend used in place of a person. ShowMessage takes queued answers in order,
 * then falls back to the box's default button, or to the first button when the default is 0. Every
 * box shown is recorded. Fatal errors, statuses and yields are recorded as well, and time passes
 * only through the shared fake clock.
 */
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/fake_clock.h"

namespace ui {
namespace {

class ScriptedUiTest : public ::testing::Test {
 protected:
  static MessageBox YesNo(int default_button = 0) {
    MessageBox box;
    box.text = "Continuar?";
    box.caption = "Atenção";
    box.buttons = kButtonYes | kButtonNo;
    box.default_button = default_button;
    return box;
  }

  platform::FakeClock clock_{platform::DayNumber(2026, 12, 11), platform::TimeValue(10, 0, 0)};
  // clock_ is declared before ui_ so it is already built when ui_ is constructed from it.
  ScriptedUi ui_{clock_};
};

TEST_F(ScriptedUiTest, AnswersFromQueueThenDefaults) {
  ui_.QueueAnswer(kButtonNo);
  // Queued answers come back unchecked: 7 is no button of the box, yet it is returned as is.
  ui_.QueueAnswer(7);
  EXPECT_EQ(ui_.ShowMessage(YesNo()), kButtonNo);
  EXPECT_EQ(ui_.ShowMessage(YesNo()), 7);
  EXPECT_EQ(ui_.ShowMessage(YesNo()), kButtonYes);            // first button
  EXPECT_EQ(ui_.ShowMessage(YesNo(kButtonNo)), kButtonNo);    // default button
  ASSERT_EQ(ui_.messages().size(), 4u);
  EXPECT_EQ(ui_.messages()[0].text, "Continuar?");
  EXPECT_EQ(ui_.messages()[3].default_button, kButtonNo);
}

// When nobody can be asked, the box is still recorded but answered 0, and the queued answer stays
// pending for later.
TEST_F(ScriptedUiTest, CannotAskGivesZeroAndKeepsQueue) {
  ui_.set_can_ask(false);
  ui_.QueueAnswer(kButtonNo);
  EXPECT_FALSE(ui_.CanAsk());
  EXPECT_EQ(ui_.ShowMessage(YesNo()), 0);
  EXPECT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.pending_answers(), 1u);
}

TEST_F(ScriptedUiTest, FatalErrorReturnsAtOnceOrLetsTimeoutPass) {
  ui_.ShowFatalError("Falha|grave", 300);
  EXPECT_EQ(clock_.paused_ms(), 0);

  // With waiting on, the 300-second timeout becomes 300,000 ms of paused fake time; without it, no
  // time passes.
  ui_.set_fatal_error_waits_for_timeout(true);
  ui_.ShowFatalError("outra", 300);
  EXPECT_EQ(clock_.paused_ms(), 300'000);

  ASSERT_EQ(ui_.fatal_errors().size(), 2u);
  EXPECT_EQ(ui_.fatal_errors()[0].message, "Falha|grave");
  EXPECT_EQ(ui_.fatal_errors()[1].timeout_seconds, 300);
  EXPECT_EQ(ui_.FatalErrorWindowInfo().title, "Erro Fatal");
}

// Each Yield runs the hook before the due timers. The hook's 100 ms brings the second yield to
// t=200, so the timer fires within that same yield. After StopTimer no timers remain.
TEST_F(ScriptedUiTest, YieldCallsHookThenRunsDueTimers) {
  std::vector<std::string> events;
  ui_.set_on_yield([&] {
    events.push_back("hook");
    clock_.Advance(100);
  });
  const int id = ui_.StartTimer(200, [&] { events.push_back("timer"); });
  ui_.Yield();  // t=100
  ui_.Yield();  // t=200: the hook's time makes the timer due in this yield
  ui_.StopTimer(id);
  ui_.Yield();
  EXPECT_EQ(events, (std::vector<std::string>{"hook", "hook", "timer", "hook"}));
  EXPECT_EQ(ui_.yield_count(), 3);
  EXPECT_FALSE(ui_.has_timers());
}

TEST_F(ScriptedUiTest, RecordsStatuses) {
  ui_.ShowStatus("Baixando");
  ui_.ShowStatus("Pronto!");
  EXPECT_EQ(ui_.statuses(), (std::vector<std::string>{"Baixando", "Pronto!"}));
}

}  // namespace
}  // namespace ui
