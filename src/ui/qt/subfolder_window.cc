/*
 * Builds the modal subfolder warning dialog and shows it for the view. The constructor puts a
 * warning picture beside the prompts and two group boxes, one for the current installation and one
 * for the parent, each with its folder and database size from BytesText. Under them is a row of
 * three buttons; each click stores its SubfolderChoice in choice_ and accepts.
 * QtSubfolderWarningView::Show makes the window over the active window, runs its own loop with
 * exec and returns choice(), which keeps its initial value when the window is closed without a
 * button.
 */
#include "ui/qt/subfolder_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/ui.h"

namespace ui::qt {

using tabwarden::SubfolderChoice;

namespace {

constexpr int kPromptWidth = 520;

// One installation: its folder and the size of its database.
QGroupBox* Installation(const char* title, const std::string& folder, std::uint64_t bytes,
                        QWidget* parent) {
  // The labels take the group as parent and the group takes parent, so all of them are deleted
  // with the dialog; the folder label is selectable so its path can be copied.
  auto* group = new QGroupBox(QString::fromUtf8(title), parent);
  auto* form = new QFormLayout(group);
  auto* path = new QLabel(QString::fromStdString(folder), group);
  path->setTextInteractionFlags(Qt::TextSelectableByMouse);
  path->setWordWrap(true);
  form->addRow(QString::fromUtf8("Pasta:"), path);
  form->addRow(QString::fromUtf8("Base de dados:"),
               new QLabel(QString::fromStdString(BytesText(bytes)), group));
  return group;
}

}  // namespace

SubfolderWindow::SubfolderWindow(const tabwarden::SubfolderWarning& warning, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(tabwarden::kSubfolderTitle));
  const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  setWindowIcon(icon);
  setModal(true);

  auto* picture = new QLabel(this);
  picture->setPixmap(icon.pixmap(48, 48));
  picture->setAlignment(Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  for (const char* prompt : tabwarden::kSubfolderPrompts) {
    auto* label = new QLabel(QString::fromUtf8(prompt), this);
    label->setWordWrap(true);
    label->setMinimumWidth(kPromptWidth);
    texts->addWidget(label);
  }
  texts->addWidget(Installation(tabwarden::kSubfolderCurrentGroup, warning.current_folder,
                                warning.current_bytes, this));
  texts->addWidget(Installation(tabwarden::kSubfolderParentGroup, warning.parent_folder,
                                warning.parent_bytes, this));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const SubfolderChoice choices[] = {SubfolderChoice::kStop, SubfolderChoice::kContinue,
                                     SubfolderChoice::kDontWarn};
  // Button i returns choices[i], so kSubfolderButtons and kSubfolderTips must be in the same order
  // as choices and hold at least three entries each.
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(QString::fromUtf8(tabwarden::kSubfolderButtons[i]), this);
    button->setToolTip(QString::fromUtf8(tabwarden::kSubfolderTips[i]));
    const SubfolderChoice choice = choices[i];
    // choice is captured by value because the loop variable changes; choice_ is set before
    // accept() ends exec, so Show always reads the pressed button.
    connect(button, &QPushButton::clicked, this, [this, choice] {
      choice_ = choice;
      accept();
    });
    // Continuar is the default button, so Enter gives the same answer as closing the window
    // without a button.
    if (choice == SubfolderChoice::kContinue) button->setDefault(true);
    buttons->addWidget(button);
  }

  auto* top = new QHBoxLayout;
  top->addWidget(picture);
  top->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
}

SubfolderChoice QtSubfolderWarningView::Show(const tabwarden::SubfolderWarning& warning) {
  // The dialog lives on the stack for the length of exec; with no active window the parent is null
  // and it opens as a top-level window.
  SubfolderWindow window(warning, QApplication::activeWindow());
  window.exec();
  return window.choice();
}

}  // namespace ui::qt
