// Tabwarden as a program: its identity, the choice of windows or console,
// the start-up and the main procedure, which opens the maintenance window.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "tabwarden/inicializacao.h"
#include "runtime/linha_comando.h"

namespace tabwarden {

// System code "Tabwarden Files", version 1.1.3 of 18 December 2019.
void DefineIdentidade(runtime::Globais& glo);

// Whether the program shows windows: a display is there, and it runs
// neither as a service (svc=1) nor unattended (automatico other than 0).
bool UsaJanelas(const LinhaDeComando& linha, bool tela_presente);

// Whether a graphical display is available to this process.
bool TelaPresente();

// The usage text of "tabwarden --help".
std::string TextoAjuda();

// Whether folder lies in a CMake build tree (it or a folder above holds
// "CMakeCache.txt"): a program run from there is not installed, and its
// folder must never become an installation by accident.
bool PastaDeCompilacao(std::string_view pasta);

// What main does before the start-up, for the arguments it was given and
// the folder of the running program: writes the usage or the complaint and
// returns the exit code; -1 when the start-up may go on.
int AntesDaInicializacao(const LinhaDeComando& linha, std::string_view pasta_programa,
                         std::ostream& saida, std::ostream& erros);

class Programa {
 public:
  // janela_principal opens the maintenance window and returns the exit
  // code when it closes; it runs once the start-up has passed.
  Programa(runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock, ui::Ui& ui,
           const LinhaDeComando& linha, SubfolderWarningView& subfolder_view,
           std::function<int()> janela_principal,
           EtapasExternas etapas = {});

  // The start-up, then the main procedure: the program's exit code, that of
  // a stop of the start-up or else of the maintenance window (0 without one).
  int Executa();

 private:
  runtime::Globais& glo_;
  runtime::Utilitario& util_;
  ui::Ui& ui_;
  const LinhaDeComando& linha_;
  std::function<int()> janela_principal_;
  Inicializacao inicializacao_;
};

}  // namespace tabwarden
