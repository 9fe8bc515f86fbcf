/*
 * Builds the out-of-date question window and records which button the user pressed. The yes and no
 * buttons set answer_, and Esc or the close box set no when nothing was chosen yet. QtOutdatedView
 * creates a fresh window on each Open; Answer reads the recorded answer without waiting, and Close
 * deletes the window.
 */
#include "ui/qt/outdated_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui::qt {

using installation::OutdatedAnswer;

namespace {

constexpr int kPromptWidth = 460;

}  // namespace

OutdatedWindow::OutdatedWindow(const QString& title, const QStringList& prompts, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  setWindowIcon(warning);
  // Shown with show(), the window does not block the caller, but application modality still keeps
  // the program's other windows from taking input.
  setWindowModality(Qt::ApplicationModal);

  auto* icon = new QLabel(this);
  icon->setPixmap(warning.pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  for (const QString& prompt : prompts) {
    auto* label = new QLabel(prompt, this);
    label->setWordWrap(true);
    // A minimum width gives the word-wrapped prompts a line length, so they do not wrap into a
    // narrow column.
    label->setMinimumWidth(kPromptWidth);
    texts->addWidget(label);
  }

  auto* yes = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QString::fromUtf8(installation::kOutdatedYesButton), this);
  auto* no = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                             QString::fromUtf8(installation::kOutdatedNoButton), this);
  // The buttons only record the answer and do not close the window; it stays until the view's
  // Close.
  connect(yes, &QPushButton::clicked, this, [this] { answer_ = OutdatedAnswer::kYes; });
  connect(no, &QPushButton::clicked, this, [this] { answer_ = OutdatedAnswer::kNo; });

  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addLayout(texts, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(yes);
  bottom->addWidget(no);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);
}

// QDialog::reject is not called, so Esc and the close box leave the window open, and an answer
// already given is kept.
void OutdatedWindow::reject() {
  if (answer_ == OutdatedAnswer::kNone) answer_ = OutdatedAnswer::kNo;
}

QtOutdatedView::QtOutdatedView() = default;

QtOutdatedView::~QtOutdatedView() = default;

void QtOutdatedView::Open(const std::string& title, const std::vector<std::string>& prompts) {
  QStringList lines;
  for (const auto& prompt : prompts) lines << QString::fromStdString(prompt);
  // No parent, as the wait window: ours to delete.
  window_ = std::make_unique<OutdatedWindow>(QString::fromStdString(title), lines);
  window_->show();
  window_->raise();
}

OutdatedAnswer QtOutdatedView::Answer() {
  // Without an open window there is no answer, so kNone.
  return window_ ? window_->answer() : OutdatedAnswer::kNone;
}

void QtOutdatedView::Close() {
  // Closing when nothing is open does nothing, so Close may be called more than once.
  if (!window_) return;
  window_->hide();
  window_.reset();
}

}  // namespace ui::qt
