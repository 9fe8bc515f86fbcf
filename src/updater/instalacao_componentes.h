// Installing the staged components of the marked systems into the system
// folder: waiting until every program file there can be replaced, then a
// checking pass over the staged files and an installing pass that copies
// them in. What the installing pass replaces is kept first, so that a pass
// that cannot finish puts the old files back, and the pass is recorded
// before its first copy, so that the next session finishes or undoes a pass
// that a crash broke off: the system folder is either the old release or
// the new one, never a mix that may not start.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/stop_signals.h"

#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "updater/componentes.h"
#include "updater/parametros_skyfetch.h"
#include "updater/registro_passe.h"
#include "updater/sessao_atualizacao.h"
#include "updater/session_status.h"
#include "updater/sistemas_instalados.h"

namespace updater {

// Whether the exclusive-access test looks at a file of the system folder:
// the five kinds of program file, less the files of Veltrix in a Quorvist
// installation, whose service keeps running during the update.
bool TestaArquivoExclusivo(std::string_view nome, std::string_view nome_exibicao);

class InstalacaoComponentes {
 public:
  static constexpr int kTentativasAcesso = 10;
  static constexpr double kPausaAcesso = 3;
  static constexpr int kVarredurasInstalacao = 100;
  // Room left beside what the pass writes, for the logs and the rest.
  static constexpr std::uint64_t kMargemEspaco = 16u << 20;

  // nome_exibicao is the run's system name ("Quorvist" spares Veltrix's
  // files); log the "Autoupdate" log's number.
  InstalacaoComponentes(const ParametrosSkyfetch& parametros, runtime::Utilitario& util,
                        Componentes& componentes, SessionStatus& status,
                        std::string nome_exibicao, int log);

  // Before the session does anything else: an installing pass that a crash
  // broke off (its record is still in the update folder) is finished when
  // every staged file it copies is still there as it was, and undone
  // otherwise, so that every system is wholly one release. Without such a
  // record, kept files that an ended pass left behind go. False, with the
  // reason in *mensagem, when the system folder could not be made whole.
  bool RetomaPasseInterrompido(std::string* mensagem);

  // Up to ten attempts, 3 s apart, to open every program file of the system
  // folder exclusively, the largest first; the last attempt names each file
  // that stayed in use. True when an attempt found none in use.
  bool TestaAcessoExclusivo();

  // The checking pass, then the installing pass, over the systems marked
  // and staged. *mensagem gets the reason of a failure. Before the first
  // file is replaced the pass is recorded (RetomaPasseInterrompido reads
  // the record) and the free space is checked. A refusal of continua, a
  // stop request (which then ends the process once the old files are
  // back), a full disk or a failed installing pass puts back what was
  // replaced.
  ResultadoInstalacao InstalaSistemas(std::vector<Qsys>& qsys,
                                      const std::function<bool()>& continua,
                                      std::string* mensagem);

 private:
  enum class Passo { kConferir, kInstalar };
  enum class Tratamento { kFeito, kErro, kPulado, kDiscoCheio, kParado };
  // Where one component goes and what is copied there.
  struct Alvo {
    std::string destino;
    std::string fonte;
    bool pulado = false;  // an older Skyfetch, never installed over a newer one
  };

  // One pass over the systems; kInstalado when its last sweep had no error.
  ResultadoInstalacao Passa(Passo passo, std::vector<Qsys>& qsys,
                            const std::function<bool()>& continua, std::string* mensagem);
  // One component in one sweep; copia is the planned copy (installing pass).
  Tratamento TrataComponente(Passo passo, const Qsys& sistema, Qfile& arquivo,
                             const CopiaPasse* copia, std::string* mensagem);
  // Nothing when the component's destination folder is not valid.
  std::optional<Alvo> Resolve(Qfile& arquivo);
  // Every copy of the installing pass, in its order, into registro_;
  // false (with *mensagem) when a staged file cannot be read.
  bool PlanejaPasse(std::vector<Qsys>& qsys, std::string* mensagem);
  bool HaEspaco(std::string* mensagem);
  // Keeps the file a copy is about to replace (unless kept already), then copies.
  bool Copia(const CopiaPasse& copia);
  // Whether the staged files of a recorded pass are all there as they were.
  bool FontesConferem(const RegistroPasse& registro);
  // Makes every copy of a recorded pass again; false at the first failure.
  bool Conclui(const RegistroPasse& registro);
  // Puts back every file a recorded pass replaced and removes what it
  // added, the last first. True when nothing failed; then the record and
  // the kept files go.
  bool Desfaz(const RegistroPasse& registro);
  // The record and the kept files of a pass that ended whole.
  void LimpaPasse(const RegistroPasse& registro);
  std::string CaminhoRegistro() const;
  std::string PastaGuardados();

  const ParametrosSkyfetch& parametros_;
  runtime::Utilitario& util_;
  Componentes& componentes_;
  SessionStatus& status_;
  std::string nome_exibicao_;
  int log_;
  RegistroPasse registro_;
  std::string pasta_guardados_;  // chosen once per pass
  // The planned copy of each component: (system, component) -> index in registro_.copias.
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> plano_;
  const platform::DeferredStopRequests* parada_ = nullptr;  // while the pass runs
};

}  // namespace updater
