// The version record and the update trigger. One database serves every
// computer of an installation, so a computer that still runs an older program
// must not write into a database that a newer release has already changed.
// The version file "ConfigVer.tps" in the data folder records, per
// installation, the highest version of each system and the version last
// current for each of the family's main executables; at start-up the guard
// decides whether the running program is out of date and then starts the
// updater, or offers a release that the updater has already downloaded.
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "runtime/globais.h"
#include "installation/instalacao.h"
#include "installation/outdated_view.h"
#include "runtime/lancador.h"
#include "runtime/utilitario.h"

namespace installation {

// Versao, Release and Compilacao of a program.
struct NumeroVersao {
  int Versao = 0;
  int Release = 0;
  int Compilacao = 0;
  auto operator<=>(const NumeroVersao&) const = default;
};

// "1.1.3": the plain numbers joined by ".", as people read them.
std::string TextoVersao(const NumeroVersao& versao);

// What the guard makes of the running version against the recorded one.
enum class Decisao {
  kNada,          // within the tolerance: nothing is written
  kRegistra,      // newer: the running version becomes the current one
  kDesatualizado  // too old: the program must be updated before it runs
};

// Compares the running version with the recorded current one, tolerating up
// to 3 builds behind (across one release step, counted with the recorded
// last build of the previous release).
Decisao Decide(const NumeroVersao& executando, const NumeroVersao& registrada,
               int compilacao_release_anterior);

class ControleVersao {
 public:
  // The clock dates the last search and times the out-of-date window, which
  // opens in outdated_view; the UI yields while it is open.
  ControleVersao(const runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock,
                 ui::Ui& ui, Instalacao& instalacao, runtime::Lancador& lancador,
                 OutdatedView& outdated_view);

  // The version record: raises the installation's highest version of the
  // running system code (Globais::Sistema) to the running one. A blank system
  // code is a fatal stop.
  runtime::Fim RegistraVersao();

  // The version guard for the running program (its executable and
  // Globais' version). parametro_versao: started with versao=1.
  runtime::Fim VerificaVersao(bool parametro_versao);
  // The same for a given executable (a path or a file name) and version. Acts
  // only for the family's main executables; may end the program: after
  // starting the updater, or after the out-of-date window.
  runtime::Fim VerificaVersao(std::string_view executavel, const NumeroVersao& versao,
                              bool parametro_versao);

 private:
  // A complete staged release newer than the running one: asks (when started
  // without parameters), then starts the updater on it and ends the program.
  // Goes on when it did not.
  runtime::Fim ProcuraReleaseBaixada(const std::string& executavel, const std::string& rotulo,
                                     const NumeroVersao& executando);
  void Registra(const std::string& secao, const NumeroVersao& executando);
  // Announces itself through the close request flag, shows the out-of-date
  // window and ends the program.
  runtime::Fim Desatualizado(const NumeroVersao& executando, const NumeroVersao& registrada);
  // Nobody can answer a dialog: service mode, or no display and no terminal.
  bool SemDialogo() const;
  std::string ArquivoFechar() const;
  // Logs a failed write of arquivo; the record is never verified, so the
  // run goes on.
  void RelataFalha(const std::string& arquivo, const platform::Status& status);
  void RemoveBandeira(const std::string& bandeira);

  const runtime::Globais& glo_;
  runtime::Utilitario& util_;
  platform::Clock& clock_;
  ui::Ui& ui_;
  Instalacao& instalacao_;
  runtime::Lancador& lancador_;
  OutdatedView& outdated_view_;
  int log_ = 0;  // the system log, once a failure was logged
};

}  // namespace installation
