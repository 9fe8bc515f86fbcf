/*
 * Builds the fatal-error dialog: a warning icon beside the message, a close button under it that
 * accepts the dialog, and a fixed size taken from FatalErrorWindowDesign, the same design the
 * console Ui reports as its window info.
 */
#include "ui/qt/fatal_error_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/ui.h"

namespace ui::qt {

FatalErrorWindow::FatalErrorWindow(const QString& message, QWidget* parent) : QDialog(parent) {
  const WindowInfo design = FatalErrorWindowDesign();
  setWindowTitle(QString::fromUtf8(kFatalErrorTitle));
  const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  setWindowIcon(warning);

  auto* icon = new QLabel(this);
  icon->setPixmap(warning.pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);

  auto* text = new QPlainTextEdit(this);
  text->setReadOnly(true);
  text->setPlainText(message);

  auto* close = new QPushButton(QString::fromUtf8(kFatalErrorCloseButton), this);
  // As the default button it is pressed by Enter.
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(text, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);

  // The size is fixed, so a long message scrolls inside the read-only text area instead of
  // enlarging the dialog.
  setFixedSize(design.width, design.height);
}

}  // namespace ui::qt
