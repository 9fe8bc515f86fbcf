// The subfolder warning window: a warning picture, the prompts, the two
// installations with their database sizes and three buttons with tips. It is
// a modal dialog: the start-up waits for the choice before it goes on.
#pragma once

#include <QDialog>

#include "tabwarden/subfolder_warning_view.h"

namespace ui::qt {

class SubfolderWindow : public QDialog {
 public:
  explicit SubfolderWindow(const tabwarden::SubfolderWarning& warning, QWidget* parent = nullptr);

  // The button pressed; "Continuar" when the window was closed without one.
  tabwarden::SubfolderChoice choice() const { return choice_; }

 private:
  tabwarden::SubfolderChoice choice_ = tabwarden::SubfolderChoice::kContinue;
};

// The view: the window, modal over the active one.
class QtSubfolderWarningView final : public tabwarden::SubfolderWarningView {
 public:
  tabwarden::SubfolderChoice Show(const tabwarden::SubfolderWarning& warning) override;
};

}  // namespace ui::qt
