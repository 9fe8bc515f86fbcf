// The component launcher: the family's programs start each other by system
// code, never by path. It finds the component's executable, adds the
// installation's folders (and service mode) to the parameters so that the
// started program works on the same installation, starts it from its own
// folder and reports a missing component or a failed start in one wording.
#pragma once

#include <string>
#include <string_view>

#include "runtime/globais.h"
#include "runtime/utilitario.h"

namespace runtime {

class Lancador {
 public:
  // Result numbers besides those of the program start.
  static constexpr int kNaoLocalizado = 99;    // no executable for the code
  static constexpr int kFalhaComando = 999;    // "7z" run through a command file failed
  static constexpr int kSistemaNaoEsperado = 98;  // a code the family does not know

  Lancador(const Globais& glo, Utilitario& util);

  // Starts the program of a system code ("Skyfetch", " tpsfix", "7z" ...;
  // letter case and leading blanks do not matter) with parameters, waiting
  // for its end when espera is set (the event loop keeps running). Returns
  // the result number: 0 on success, kNaoLocalizado, kFalhaComando, the
  // start's error code, or the exit code of a waited program. A failure is
  // also reported: the last error gets the report and, while the warning
  // switch is on, a dialog shows it; parameters holding "/silent" keep a
  // failed start quiet. An unknown system code is a fault of the caller:
  // said in a message box (never in service mode), kSistemaNaoEsperado.
  int Executa(std::string_view sistema, std::string_view parametros, bool espera = false);

  // The warning switch: whether failures are shown in a dialog. On at first;
  // the report's button "Não avise" turns it off for the rest of the process.
  bool Avisa() const { return avisa_; }

 private:
  // Executable of a (trimmed, lower-case) system code; false for an unknown
  // code. A known code may give a blank path: the component is not installed.
  bool Executavel(const std::string& sistema, std::string* caminho) const;
  // Runs the command line of a program other than "7z"; *erro gets the
  // error text of a failed start.
  int Inicia(const std::string& executavel, const std::string& parametros, bool espera,
             std::string* erro);
  // "7z" through a command file; *erro gets the command's output on failure.
  int ExecutaComando(const std::string& executavel, const std::string& parametros,
                     std::string* erro);
  void Relata(const std::string& executavel, int numero, const std::string& erro);

  const Globais& glo_;
  Utilitario& util_;
  bool avisa_ = true;
};

}  // namespace runtime
