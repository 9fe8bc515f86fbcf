#include "ui/qt/subfolder_window.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui::qt {
namespace {

constexpr int kPromptWidth = 520;

// One installation: its folder and the size of its database.
QGroupBox* Installation(const char* title, const std::string& folder, std::uint64_t bytes,
                        QWidget* parent) {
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

SubfolderWindow::SubfolderWindow(const SubfolderWarning& warning, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(kSubfolderTitle));
  const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  setWindowIcon(icon);
  setModal(true);

  auto* picture = new QLabel(this);
  picture->setPixmap(icon.pixmap(48, 48));
  picture->setAlignment(Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  for (const char* prompt : kSubfolderPrompts) {
    auto* label = new QLabel(QString::fromUtf8(prompt), this);
    label->setWordWrap(true);
    label->setMinimumWidth(kPromptWidth);
    texts->addWidget(label);
  }
  texts->addWidget(Installation(kSubfolderCurrentGroup, warning.current_folder,
                                warning.current_bytes, this));
  texts->addWidget(Installation(kSubfolderParentGroup, warning.parent_folder,
                                warning.parent_bytes, this));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const int choices[] = {kSubfolderStop, kSubfolderContinue, kSubfolderDontWarn};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(QString::fromUtf8(kSubfolderButtons[i]), this);
    button->setToolTip(QString::fromUtf8(kSubfolderTips[i]));
    const int choice = choices[i];
    connect(button, &QPushButton::clicked, this, [this, choice] {
      choice_ = choice;
      accept();
    });
    if (choice == kSubfolderContinue) button->setDefault(true);
    buttons->addWidget(button);
  }

  auto* top = new QHBoxLayout;
  top->addWidget(picture);
  top->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
}

}  // namespace ui::qt
