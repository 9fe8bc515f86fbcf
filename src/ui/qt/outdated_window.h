// The out-of-date window: a warning picture, the prompts and the buttons
// "Sim" and "Não". Like the wait window it is shown modeless to Qt's loop (the
// caller keeps yielding and its timers may close it) but blocks the program's
// other windows.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

namespace ui::qt {

class OutdatedWindow : public QDialog {
 public:
  OutdatedWindow(const QString& title, const QStringList& prompts, QWidget* parent = nullptr);

  // kButtonYes, kButtonNo, or 0 while no button was pressed.
  int answer() const { return answer_; }

 protected:
  void reject() override;  // Esc and the close box count as "Não"

 private:
  int answer_ = 0;
};

}  // namespace ui::qt
