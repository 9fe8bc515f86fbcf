// The monitor check: tells a running process that it must give up because the
// server holding the database is going away ("shutdown.mon"), the database is
// reserved ("inativo.mon"), or the control folder or its drive is gone. Once a
// fatal condition is seen it stays for the life of the object, so a process
// never resumes after the signal is withdrawn.
#pragma once

#include <string>
#include <string_view>

#include "runtime/utilitario.h"
#include "ui/ui.h"

namespace coordination {

class ControleMonitor {
 public:
  ControleMonitor(runtime::Utilitario& util, ui::Ui& ui) : util_(util), ui_(ui) {}

  // The control folder: clipped; empty becomes the current directory; one
  // trailing separator removed. Also computes its drive type.
  void PastaControle(std::string_view pasta);
  const std::string& PastaControle() const { return pasta_controle_; }
  const std::string& TipoUnidade() const { return tipo_unidade_; }
  void VerificaDesligamento(int valor) { verifica_desligamento_ = valor != 0; }
  void VerificaInativo(int valor) { verifica_inativo_ = valor != 0; }

  // True when a fatal condition holds (or held before); Mensagem says which.
  // A folder never set, or "/mon" (an empty configuration folder), is never
  // checked. Yields to the event loop three times per check on disk.
  bool Verifica();
  std::string Mensagem() const { return mensagem_; }

 private:
  void Fatal(std::string mensagem);

  runtime::Utilitario& util_;
  ui::Ui& ui_;
  std::string pasta_controle_;        // without a trailing separator
  std::string tipo_unidade_;          // drive type of the folder when it was set
  bool verifica_desligamento_ = true;  // test "shutdown.mon"
  bool verifica_inativo_ = true;       // test "inativo.mon"
  std::string mensagem_;              // the fatal condition found, at most 500 characters
  bool fatal_ = false;                // once set, stays set
};

}  // namespace coordination
