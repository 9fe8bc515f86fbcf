// Installing the staged components of the marked systems into the system
// folder: waiting until every program file there can be replaced, then a
// checking pass over the staged files and an installing pass that copies
// them in. What the installing pass replaces is kept first, so that a pass
// that cannot finish puts the old files back: the system folder is either
// the old release or the new one, never a mix that may not start.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "updater/componentes.h"
#include "updater/parametros_skyfetch.h"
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

  // nome_exibicao is the run's system name ("Quorvist" spares Veltrix's
  // files); log the "Autoupdate" log's number.
  InstalacaoComponentes(const ParametrosSkyfetch& parametros, runtime::Utilitario& util,
                        Componentes& componentes, SessionStatus& status,
                        std::string nome_exibicao, int log);

  // Up to ten attempts, 3 s apart, to open every program file of the system
  // folder exclusively, the largest first; the last attempt names each file
  // that stayed in use. True when an attempt found none in use.
  bool TestaAcessoExclusivo();

  // The checking pass, then the installing pass, over the systems marked
  // and staged. *mensagem gets the reason of a failure. A refusal of
  // continua or a failed installing pass puts back what was replaced.
  ResultadoInstalacao InstalaSistemas(std::vector<Qsys>& qsys,
                                      const std::function<bool()>& continua,
                                      std::string* mensagem);

 private:
  enum class Passo { kConferir, kInstalar };
  enum class Tratamento { kFeito, kErro, kPulado };
  // One file replaced by the installing pass: where it was kept ("" when
  // the pass added it).
  struct Substituido {
    std::string destino;
    std::string guardado;
    std::vector<std::string> pastas_criadas;  // folders its copy creates, the deepest first
  };

  // One pass over the systems; kInstalado when its last sweep had no error.
  ResultadoInstalacao Passa(Passo passo, std::vector<Qsys>& qsys,
                            const std::function<bool()>& continua, std::string* mensagem);
  // One component in one sweep.
  Tratamento TrataComponente(Passo passo, const Qsys& sistema, Qfile& arquivo, std::string* mensagem);
  // Keeps the file a copy is about to replace; false when it could not be kept.
  bool Guarda(const std::string& destino);
  // Puts back every file the installing pass replaced, the last first.
  void Restaura();
  std::string PastaGuardados();

  const ParametrosSkyfetch& parametros_;
  runtime::Utilitario& util_;
  Componentes& componentes_;
  SessionStatus& status_;
  std::string nome_exibicao_;
  int log_;
  std::vector<Substituido> substituidos_;
  std::string pasta_guardados_;
};

}  // namespace updater
