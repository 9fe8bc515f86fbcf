#include "ui/qt/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <utility>
#include <vector>

namespace ui::qt {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QMessageBox::Icon QtIcon(Icon icon) {
  switch (icon) {
    case Icon::kNone: return QMessageBox::NoIcon;
    case Icon::kInformation: return QMessageBox::Information;
    case Icon::kExclamation: return QMessageBox::Warning;
    case Icon::kQuestion: return QMessageBox::Question;
    case Icon::kError: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

QString JoinLines(const std::string& text) {
  QStringList lines;
  for (const auto& line : MessageLines(text)) lines << Q(line);
  return lines.join('\n');
}

}  // namespace

int RunMessageBox(const MessageBox& box, QWidget* parent) {
  QMessageBox dialog(parent);
  dialog.setWindowTitle(Q(box.caption));
  dialog.setTextFormat(Qt::PlainText);  // message texts are never markup
  dialog.setText(JoinLines(box.text));
  dialog.setIcon(QtIcon(box.icon));

  std::vector<ButtonChoice> choices = ButtonChoices(box);
  if (!box.custom_buttons.empty()) {
    // Qt reads "&" as the accelerator just as the texts mean it: keep them.
    const std::vector<std::string> raw = MessageLines(box.custom_buttons);
    for (std::size_t i = 0; i < choices.size() && i < raw.size(); ++i) choices[i].text = raw[i];
  }

  const int default_answer = DefaultAnswer(box);
  std::vector<std::pair<QAbstractButton*, int>> buttons;
  QAbstractButton* cancel = nullptr;
  for (const auto& choice : choices) {
    // One role for all keeps the buttons in the order the caller gave.
    QPushButton* button = dialog.addButton(Q(choice.text), QMessageBox::ActionRole);
    buttons.emplace_back(button, choice.value);
    if (choice.value == default_answer) dialog.setDefaultButton(button);
    if (box.custom_buttons.empty() && choice.value == kButtonCancel) cancel = button;
  }
  // Esc and the close box answer Cancel, or the only button; otherwise the
  // box stays until a button is chosen.
  if (cancel != nullptr) {
    dialog.setEscapeButton(cancel);
  } else if (buttons.size() == 1) {
    dialog.setEscapeButton(buttons.front().first);
  }

  dialog.exec();

  const QAbstractButton* clicked = dialog.clickedButton();
  for (const auto& [button, value] : buttons) {
    if (button == clicked) return value;
  }
  return default_answer;
}

}  // namespace ui::qt
