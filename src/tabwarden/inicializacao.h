// Tabwarden's start-up: before any window opens it makes sure the
// installation is sound — not installed inside ProgramData, not a
// reinstallation in a subfolder of an older one, the database folder
// reachable (or the user decides what to do), documents parked meanwhile
// delivered, the folder tree and small configuration files present, the
// version recorded and pending conversions run. A step that stops the
// program says why (the utility object's Encerra, or the installation's
// fatal stop) and returns the end, which Executa hands to its caller.
#pragma once

#include <functional>
#include <string>

#include "platform/status.h"
#include "platform/system_services.h"
#include "runtime/globais.h"
#include "installation/instalacao.h"
#include "runtime/utilitario.h"
#include "runtime/linha_comando.h"
#include "tabwarden/subfolder_warning_view.h"

namespace tabwarden {

using runtime::LeLinhaDeComando;
using runtime::LinhaDeComando;

// Steps that other modules carry out, given the installation as the
// start-up has resolved it; an empty one is skipped.
struct EtapasExternas {
  using Etapa = std::function<void(installation::Instalacao&)>;
  // A step that may end the program.
  using EtapaFinal = std::function<runtime::Fim(installation::Instalacao&)>;
  EtapaFinal guarda_versao;          // may end the program
  // A new database is born converted; false when that could not be
  // recorded (the database is then taken for new again at the next start).
  std::function<bool(installation::Instalacao&)> marca_conversoes_base_nova;
  Etapa conversoes_anteriores;       // bookkeeping of older releases
  EtapaFinal registra_versao;        // the version record; may end the program
  Etapa executa_conversoes;          // pending conversions
};

class Inicializacao {
 public:
  // subfolder_view: where the subfolder warning is shown.
  Inicializacao(runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock, ui::Ui& ui,
                const LinhaDeComando& linha, SubfolderWarningView& subfolder_view,
                EtapasExternas etapas = {});

  // The whole sequence, once. Goes on when the program may go on to its
  // main window; else the end, already said.
  runtime::Fim Executa();

  // Whether the daily check ran this time.
  bool Mudou() const { return mudou_; }

  // The parts the sequence is made of, in its order.
  runtime::Fim VerificaProgramData();       // ends the program inside ProgramData
  runtime::Fim ResolvePastaConfiguracao(); // base folder, locator, configuration folder
  runtime::Fim AvisaSubpasta();            // older installation in the folder above
  runtime::Fim GarantePastaAcessivel();    // the database folder loop; may end the program
  runtime::Fim Reinicia();                 // the restart prompt after an installation; ends
  runtime::Fim AlteraPasta();              // the user chooses another database folder

 private:
  // No dialog can be shown: service mode, or nobody at the console.
  bool SemDialogos() const;
  // Parks the document of the command line and ends the program.
  runtime::Fim SaiComDocumento();
  // Only Quorvist clears the monitor's stop signals at start.
  void LimpaSinaisQuorvist();
  // A step that failed without stopping the start-up (the next start tries
  // it again) leaves its reason in the system log.
  void AnotaFalha(bool feito, std::string_view motivo);

  runtime::Globais& glo_;
  runtime::Utilitario& util_;
  platform::Clock& clock_;
  ui::Ui& ui_;
  const LinhaDeComando& linha_;
  SubfolderWarningView& subfolder_view_;
  EtapasExternas etapas_;
  installation::Instalacao instalacao_;
  bool mudou_ = false;
  bool nao_avisar_mais_ = false;
};

}  // namespace tabwarden
