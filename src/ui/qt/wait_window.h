// The wait window: the processes being waited for and a button that gives up
// waiting. It is shown modeless to Qt's loop (the caller keeps yielding) but
// blocks the program's other windows, as a modal window would.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace ui::qt {

class WaitWindow : public QDialog {
 public:
  explicit WaitWindow(const QString& text, QWidget* parent = nullptr);

  void SetText(const QString& text);
  // The button was pressed, or the window closed, since it was made.
  bool stop_pressed() const { return stop_pressed_; }

 protected:
  void reject() override;  // Esc and the close box count as the button

 private:
  QPlainTextEdit* text_;
  bool stop_pressed_ = false;
};

}  // namespace ui::qt
