/*
 * Builds the fixed-size wait dialog from WaitWindowDesign and records whether the user gave up
 * waiting. Application modality blocks the program's other windows. The stop button and reject
 * only set stop_pressed_, which the caller polls between yields, so the window never closes
 * itself.
 */
#include "ui/qt/wait_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/ui.h"

namespace ui::qt {

WaitWindow::WaitWindow(const QString& text, QWidget* parent) : QDialog(parent) {
  const WindowInfo design = WaitWindowDesign();
  setWindowTitle(QString::fromUtf8(kWaitTitle));
  const QIcon hourglass = style()->standardIcon(QStyle::SP_BrowserReload);
  setWindowIcon(hourglass);
  setWindowModality(Qt::ApplicationModal);

  auto* icon = new QLabel(this);
  icon->setPixmap(hourglass.pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  auto* prompt = new QLabel(QString::fromUtf8(kWaitPrompt), this);
  prompt->setWordWrap(true);

  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setPlainText(text);

  auto* stop = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                               QString::fromUtf8(kWaitStopButton), this);
  connect(stop, &QPushButton::clicked, this, [this] { stop_pressed_ = true; });

  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(prompt, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(stop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(text_, 1);
  layout->addLayout(bottom);

  setFixedSize(design.width, design.height);
}

void WaitWindow::SetText(const QString& text) {
  // Comparing first avoids resetting the text, and with it the scroll position, when the same text
  // is set again.
  if (text_->toPlainText() != text) text_->setPlainText(text);
}

// QDialog::reject is not called, so Esc or the close box leaves the window open and closing is
// left to the caller.
void WaitWindow::reject() { stop_pressed_ = true; }

}  // namespace ui::qt
