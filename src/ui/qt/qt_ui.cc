/*
 * Implements the Ui on Qt: message boxes, the fatal-error dialog, folder picking, the wait window
 * and the wait cursor, plus timers kept in a TimerList and driven by one single-shot QTimer. Every
 * start, stop and timer run re-arms driver_ for the next timer due. Yield handles Qt's events and
 * then runs due timers, so timers fire both while the program yields and while a Qt loop such as a
 * dialog's exec is running.
 */
#include "ui/qt/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "ui/qt/fatal_error_window.h"
#include "ui/qt/message_box.h"
#include "ui/qt/wait_window.h"

namespace ui::qt {
namespace {

// Upper bound of a driver sleep, so that a clock that jumps (a fake clock in
// tests, a suspended machine) is noticed soon.
constexpr std::int64_t kMaxDriverSleepMs = 50;

}  // namespace

QtUi::QtUi(platform::Clock& clock, std::ostream& status)
    : clock_(clock), status_(status), timers_(clock) {
  driver_.setSingleShot(true);
  // Each timeout runs the due timers, which also re-arms the driver.
  QObject::connect(&driver_, &QTimer::timeout, [this] { RunTimers(); });
}

QtUi::~QtUi() {
  // A wait cursor still on is restored, so the override set by this Ui does not outlive it.
  if (wait_cursor_) QApplication::restoreOverrideCursor();
}

void QtUi::SetWaitCursor(bool on) {
  // Returning on an unchanged state keeps each setOverrideCursor paired with exactly one
  // restoreOverrideCursor.
  if (on == wait_cursor_) return;
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
  wait_cursor_ = on;
}

void QtUi::Beep() { QApplication::beep(); }

void QtUi::Yield() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  RunTimers();
}

int QtUi::ShowMessage(const MessageBox& box) {
  return RunMessageBox(box, QApplication::activeWindow());
}

void QtUi::ShowFatalError(const std::string& message, int timeout_seconds) {
  QStringList lines;
  for (const auto& line : MessageLines(message)) lines << QString::fromStdString(line);
  FatalErrorWindow window(lines.join('\n'));

  int timeout_timer = 0;
  if (timeout_seconds > 0) {
    // The callback stops its own timer first so it fires only once, then rejects the dialog to end
    // exec; exec runs Qt's loop, where driver_ fires it.
    timeout_timer = StartTimer(static_cast<std::int64_t>(timeout_seconds) * 1000, [&] {
      StopTimer(timeout_timer);
      window.reject();
    });
  }
  window.exec();
  // When the user closed the dialog before the timeout, the pending timer is removed here.
  if (timeout_timer != 0) StopTimer(timeout_timer);
}

void QtUi::ShowStatus(const std::string& text) { status_ << text << std::endl; }

int QtUi::StartTimer(std::int64_t interval_ms, std::function<void()> callback) {
  const int id = timers_.Start(interval_ms, std::move(callback));
  ArmDriver();
  return id;
}

void QtUi::StopTimer(int id) {
  timers_.Stop(id);
  ArmDriver();
}

namespace {

// The window shows plain lines; the text comes with CR LF between them.
QString WaitText(const std::string& text) {
  QStringList lines;
  for (const auto& line : TextLines(text)) lines << QString::fromStdString(line);
  return lines.join('\n');
}

}  // namespace

void QtUi::OpenWaitWindow(const std::string& text, bool visible) {
  // No parent: the window is ours to delete, whatever happens to the others.
  wait_window_ = std::make_unique<WaitWindow>(WaitText(text));
  if (visible) {
    wait_window_->show();
    wait_window_->raise();
  }
}

void QtUi::SetWaitWindowText(const std::string& text) {
  if (wait_window_) wait_window_->SetText(WaitText(text));
}

bool QtUi::WaitWindowStopPressed() { return wait_window_ && wait_window_->stop_pressed(); }

void QtUi::CloseWaitWindow() {
  if (!wait_window_) return;
  wait_window_->hide();
  wait_window_.reset();
}

std::string QtUi::PickFolder(const std::string& title) {
  return QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                           QString::fromStdString(title))
      .toStdString();
}

void QtUi::RunTimers() {
  timers_.RunDue();
  ArmDriver();
}

void QtUi::ArmDriver() {
  const auto next = timers_.NextDueMs();
  if (!next) {
    driver_.stop();
    return;
  }
  // The sleep is held between 1 and 50 ms: a timer due in 300 ms wakes the driver after 50 ms, and
  // one already overdue after 1 ms, on the loop's next turn.
  const std::int64_t wait = std::clamp<std::int64_t>(*next - clock_.MonotonicMs(), 1, kMaxDriverSleepMs);
  driver_.start(static_cast<int>(wait));
}

}  // namespace ui::qt
