/*
 * Exercises QtUi against a real QApplication and a fake clock: message boxes with standard and
 * custom buttons, the fatal error window and its timeout, timers ticking from Yield and from Qt's
 * own loops, the wait cursor and the status stream. ShowMessage and ShowFatalError block until
 * their window closes, so each test first queues a WhenModal action bound to context_. That action
 * runs inside the window's loop, reads the modal widget into variables captured by reference, and
 * ends it by clicking or closing. The captured values are checked only after the blocking call
 * returns.
 */
#include "ui/qt/qt_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <sstream>
#include <string>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "qt_test_support.h"

// Qt's libraries keep allocations until exit; they are not ours to report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace ui::qt {
namespace {

using testing::App;
using testing::ButtonNamed;
using testing::WhenModal;

class QtUiTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }

  // Shows box and clicks the button named click; returns the answer.
  int Answer(const MessageBox& box, const QString& click) {
    bool found = false;
    // The action is queued before ShowMessage because ShowMessage does not return until the box
    // closes, so nothing after it could reach the box.
    WhenModal(&context_, [click](QWidget* modal) {
      QAbstractButton* button = ButtonNamed(modal, click);
      if (button != nullptr) button->click();
      else modal->close();  // fails the test below instead of hanging
    }, &found);
    const int answer = ui_.ShowMessage(box);
    EXPECT_TRUE(found);
    return answer;
  }

  QObject context_;  // owns the test's queued actions
  platform::FakeClock clock_{platform::DayNumber(2026, 12, 11), platform::TimeValue(10, 0, 0)};
  std::ostringstream status_;
  QtUi ui_{clock_, status_};
};

TEST_F(QtUiTest, MessageBoxShowsTextsAndReturnsStandardButton) {
  MessageBox box;
  // The '|' in the text is expected to become a line break in the box, giving "Pasta não
  // encontrada\nTentar de novo?".
  box.text = "Pasta não encontrada|Tentar de novo?";
  box.caption = "Atenção";
  box.icon = Icon::kQuestion;
  box.buttons = kButtonYes | kButtonNo;
  // kButtonNo as default should make the box's default button the one labelled "Não", checked
  // through default_text below.
  box.default_button = kButtonNo;

  bool found = false;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString default_text;
  WhenModal(&context_, [&](QWidget* modal) {
    auto* message_box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(message_box, nullptr);
    title = message_box->windowTitle();
    text = message_box->text();
    icon = message_box->icon();
    // With no default button, default_text stays empty, so the check below fails instead of
    // dereferencing null.
    if (message_box->defaultButton() != nullptr) default_text = message_box->defaultButton()->text();
    ButtonNamed(modal, "Sim")->click();
  }, &found);
  EXPECT_EQ(ui_.ShowMessage(box), kButtonYes);
  EXPECT_TRUE(found);
  EXPECT_EQ(title, "Atenção");
  EXPECT_EQ(text, "Pasta não encontrada\nTentar de novo?");
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(default_text, "Não");
}

TEST_F(QtUiTest, ButtonsMapToTheirValues) {
  struct Case {
    int buttons;
    std::string custom;
    QString click;
    int expected;
  };
  // Standard buttons answer their own flag value. Custom buttons, given as a '|' list with '&'
  // marks, answer their 1-based position: "Tentar" gives 1, "Criar Pasta" 2, "Sair" 3. Clicks name
  // them without '&', since ButtonNamed strips the marks.
  const Case cases[] = {
      {kButtonOk, "", "OK", kButtonOk},
      {kButtonYes | kButtonNo | kButtonCancel, "", "Não", kButtonNo},
      {kButtonYes | kButtonNo | kButtonCancel, "", "Cancelar", kButtonCancel},
      {kButtonAbort | kButtonRetry | kButtonIgnore, "", "Ignorar", kButtonIgnore},
      {kButtonOk, "&Tentar|Criar &Pasta|&Sair", "Tentar", 1},
      {kButtonOk, "&Tentar|Criar &Pasta|&Sair", "Criar Pasta", 2},
      {kButtonOk, "&Tentar|Criar &Pasta|&Sair", "Sair", 3},
  };
  for (const auto& c : cases) {
    MessageBox box;
    box.text = "?";
    box.buttons = c.buttons;
    box.custom_buttons = c.custom;
    EXPECT_EQ(Answer(box, c.click), c.expected) << c.click.toStdString();
  }
}

TEST_F(QtUiTest, CustomButtonsKeepTheirOrder) {
  MessageBox box;
  box.custom_buttons = "&Tentar|Criar &Pasta|&Sair";
  bool found = false;
  QStringList order;
  WhenModal(&context_, [&](QWidget* modal) {
    QList<QPushButton*> buttons = modal->findChildren<QPushButton*>();
    // Buttons are sorted by their screen x position, because the order findChildren returns need
    // not be the order shown; the expected texts keep their '&' marks.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QPushButton* button : buttons) order << button->text();
    buttons.front()->click();
  }, &found);
  ui_.ShowMessage(box);
  EXPECT_TRUE(found);
  EXPECT_EQ(order, (QStringList{"&Tentar", "Criar &Pasta", "&Sair"}));
}

TEST_F(QtUiTest, EscapeAnswersCancel) {
  MessageBox box;
  box.buttons = kButtonYes | kButtonNo | kButtonCancel;
  bool found = false;
  // Closing a Yes/No/Cancel box without a button is expected to answer kButtonCancel.
  WhenModal(&context_, [](QWidget* modal) { modal->close(); }, &found);
  EXPECT_EQ(ui_.ShowMessage(box), kButtonCancel);
  EXPECT_TRUE(found);
}

TEST_F(QtUiTest, FatalErrorWindowClosesOnItsButton) {
  bool found = false;
  QString title, text;
  bool read_only = false;
  QSize size;
  int controls = 0;
  WhenModal(&context_, [&](QWidget* modal) {
    title = modal->windowTitle();
    auto* area = modal->findChild<QPlainTextEdit*>();
    if (area != nullptr) {
      text = area->toPlainText();
      read_only = area->isReadOnly();
    }
    size = modal->size();
    // Labels, text areas and push buttons are counted so the total can be compared with
    // control_count from FatalErrorWindowInfo.
    controls = modal->findChildren<QLabel*>().size() + modal->findChildren<QPlainTextEdit*>().size() +
               modal->findChildren<QPushButton*>().size();
    QAbstractButton* close = ButtonNamed(modal, "Fechar a Aplicação");
    if (close != nullptr) close->click();
    else modal->close();
  }, &found);
  ui_.ShowFatalError("Falha ao copiar|skyfetch.exe", 300);
  EXPECT_TRUE(found);
  EXPECT_EQ(clock_.paused_ms(), 0);
  EXPECT_EQ(title, "Erro Fatal");
  EXPECT_EQ(text, "Falha ao copiar\nskyfetch.exe");
  EXPECT_TRUE(read_only);

  const WindowInfo info = ui_.FatalErrorWindowInfo();
  EXPECT_EQ(info.title, "Erro Fatal");
  EXPECT_EQ(size, QSize(info.width, info.height));
  EXPECT_EQ(controls, info.control_count);
}

TEST_F(QtUiTest, FatalErrorWindowClosesByItselfWhenTimeoutPasses) {
  bool found = false;
  bool open_before_timeout = false;
  WhenModal(&context_, [&](QWidget* modal) {
    // With a timeout of 300, the window must still be open at 299 999 ms on the fake clock and
    // close after one more ms, at 300 000 ms, which is 300 × 1000.
    clock_.Advance(299'999);
    // The 120 ms real delay lets the window's loop see the advanced clock before the test checks
    // that it is still open.
    QTimer::singleShot(120, &context_, [&, modal] {
      open_before_timeout = modal->isVisible() && QApplication::activeModalWidget() == modal;
      clock_.Advance(1);
    });
  }, &found);
  // Should the window never close by itself, the test fails instead of hanging.
  bool closed_by_test = false;
  // After 3 s of real time any modal still open is closed here, and closed_by_test then fails the
  // test.
  QTimer::singleShot(3000, &context_, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      closed_by_test = true;
      modal->close();
    }
  });
  ui_.ShowFatalError("Falha", 300);
  EXPECT_TRUE(found);
  EXPECT_TRUE(open_before_timeout);
  EXPECT_FALSE(closed_by_test);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QtUiTest, TimersRunFromYieldAndFromQtLoops) {
  int ticks = 0;
  // Yield at the starting time gives no tick; after 100 ms on the fake clock one Yield gives
  // exactly one.
  const int id = ui_.StartTimer(100, [&] { ++ticks; });
  ui_.Yield();
  EXPECT_EQ(ticks, 0);
  clock_.Advance(100);
  ui_.Yield();
  EXPECT_EQ(ticks, 1);

  // While a modal box runs its own loop the timer still ticks.
  bool found = false;
  // Inside the box's loop the clock moves 100 ms and OK is clicked 120 ms later, so the second
  // tick must come from Qt's loop rather than from Yield.
  WhenModal(&context_, [&](QWidget* modal) {
    clock_.Advance(100);
    QTimer::singleShot(120, &context_, [modal] { ButtonNamed(modal, "OK")->click(); });
  }, &found);
  ui_.ShowMessage(MessageBox{});
  EXPECT_TRUE(found);
  EXPECT_EQ(ticks, 2);

  // Once stopped, advancing a full period and yielding adds no tick.
  ui_.StopTimer(id);
  clock_.Advance(100);
  ui_.Yield();
  EXPECT_EQ(ticks, 2);
}

// The busy pointer is set once however often it is asked for, one call puts
// the normal pointer back, and an object that ends while it is on restores it.
TEST_F(QtUiTest, WaitCursorIsSetOnceAndRestoredWhole) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  // Qt's override cursors stack, so two pushes would need two restores; a single false call
  // clearing it shows the busy pointer was set only once.
  ui_.SetWaitCursor(true);
  ui_.SetWaitCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui_.SetWaitCursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ui_.SetWaitCursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  {
    // A second QtUi is destroyed while its wait cursor is on, and no override may remain
    // afterwards.
    QtUi outra(clock_, status_);
    outra.SetWaitCursor(true);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtUiTest, StatusGoesToItsStream) {
  ui_.ShowStatus("Pronto!");
  EXPECT_EQ(status_.str(), "Pronto!\n");
  EXPECT_TRUE(ui_.CanAsk());
}

}  // namespace
}  // namespace ui::qt
