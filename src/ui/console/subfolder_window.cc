/*
 * Builds the subfolder warning as one MessageBox of the given Ui and maps the button number it
 * returns back to a SubfolderChoice.
 */
#include "ui/console/subfolder_window.h"

#include <string>

namespace ui::console {

using tabwarden::SubfolderChoice;

SubfolderChoice ConsoleSubfolderWarningView::Show(const tabwarden::SubfolderWarning& warning) {
  // When nobody can be asked, the start-up continues, just as closing the window would.
  if (!ui_.CanAsk()) return SubfolderChoice::kContinue;
  MessageBox box;
  box.caption = tabwarden::kSubfolderTitle;
  for (const char* prompt : tabwarden::kSubfolderPrompts) box.text += std::string(prompt) + "||";
  box.text += std::string(tabwarden::kSubfolderCurrentGroup) + ":|  " + warning.current_folder +
              "|  " + BytesText(warning.current_bytes) + "||" +
              tabwarden::kSubfolderParentGroup + ":|  " + warning.parent_folder + "|  " +
              BytesText(warning.parent_bytes);
  // Buttons are joined with "|" in kSubfolderButtons order, so button 1 is "Interromper", matching
  // kStop = 1.
  for (const char* button : tabwarden::kSubfolderButtons) {
    if (!box.custom_buttons.empty()) box.custom_buttons += "|";
    box.custom_buttons += button;
  }
  box.default_button = static_cast<int>(SubfolderChoice::kContinue);
  // The buttons are numbered as the choices.
  const int number = ui_.ShowMessage(box);
  // Any number outside 1..3, such as 0 from a Ui that could not ask, is treated as continuing.
  if (number < static_cast<int>(SubfolderChoice::kStop) ||
      number > static_cast<int>(SubfolderChoice::kDontWarn)) {
    return SubfolderChoice::kContinue;
  }
  return static_cast<SubfolderChoice>(number);
}

}  // namespace ui::console
