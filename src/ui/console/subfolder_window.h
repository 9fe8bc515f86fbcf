// The subfolder warning on the terminal: the texts, both installations and
// the numbered buttons, asked as a message box of the Ui it is given ("Continuar"
// on Enter). When nobody can answer (a console without a terminal), nothing is
// shown and the start-up continues.
#pragma once

#include "tabwarden/subfolder_warning_view.h"
#include "ui/ui.h"

namespace ui::console {

class ConsoleSubfolderWarningView final : public tabwarden::SubfolderWarningView {
 public:
  explicit ConsoleSubfolderWarningView(Ui& ui) : ui_(ui) {}

  tabwarden::SubfolderChoice Show(const tabwarden::SubfolderWarning& warning) override;

 private:
  Ui& ui_;
};

}  // namespace ui::console
