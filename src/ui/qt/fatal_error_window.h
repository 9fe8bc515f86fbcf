// The fatal-error window: the message in a read-only text area and one button
// that closes it. Whoever shows it decides how long it may stay open.
#pragma once

#include <QDialog>
#include <QString>

namespace ui::qt {

class FatalErrorWindow : public QDialog {
 public:
  explicit FatalErrorWindow(const QString& message, QWidget* parent = nullptr);
};

}  // namespace ui::qt
