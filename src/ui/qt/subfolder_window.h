// The subfolder warning window: a warning picture, the prompts, the two
// installations with their database sizes and three buttons with tips. It is
// a modal dialog: the start-up waits for the choice before it goes on.
#pragma once

#include <QDialog>

#include "ui/ui.h"

namespace ui::qt {

class SubfolderWindow : public QDialog {
 public:
  explicit SubfolderWindow(const SubfolderWarning& warning, QWidget* parent = nullptr);

  // The SubfolderChoice of the button pressed; "Continuar" when the window
  // was closed without one.
  int choice() const { return choice_; }

 private:
  int choice_ = kSubfolderContinue;
};

}  // namespace ui::qt
