/*
 * Binds the fetch and install steps of EtapasInstalacao to the real implementations. EtapasReais
 * chains four objects: a launcher, the zip extractor that uses it, Componentes (list and staging)
 * and InstalacaoComponentes (the system folder). Each override forwards to one of them.
 * CriaEtapasInstalacao hands out such a chain, and AtualizaSkyfetchReal builds the first three on
 * the stack only for Skyfetch's own update.
 */
#include "updater/etapas_instalacao.h"

#include "runtime/lancador.h"
#include "updater/arquivos_zip.h"
#include "updater/autoatualizacao.h"
#include "updater/componentes.h"
#include "updater/instalacao_componentes.h"

namespace updater {

namespace {

// The staging area and the download servers for fetching, the system
// folder for installing.
class EtapasReais final : public EtapasInstalacao {
 public:
  // Members are built in the order they are declared below, not the order of this list. Each one
  // is given the one declared before it, so reordering the declarations would pass objects that
  // are not yet constructed.
  EtapasReais(const ParametrosSkyfetch& parametros, const runtime::Globais& glo,
              runtime::Utilitario& util, platform::Clock& clock, UpdateServiceClient& servico,
              SessionStatus& status, std::string nome_exibicao, int log)
      : lancador_(glo, util),
        extrator_(glo, util, clock, lancador_),
        componentes_(parametros, util, clock, servico, extrator_, status),
        instalacao_(parametros, util, componentes_, status, std::move(nome_exibicao), log) {}

  void ObtemListaComponentes(Qsys& sistema) override {
    componentes_.ObtemListaComponentes(sistema);
  }
  // The size of QFILE as the last list fill left it, 0 when a list was refused or none was found.
  std::size_t ComponentesListados() const override { return componentes_.QFILE().size(); }
  std::size_t BaixaComponentes(Qsys& sistema) override {
    return static_cast<std::size_t>(componentes_.BaixaComponentes(sistema));
  }
  bool TestaAcessoExclusivo() override { return instalacao_.TestaAcessoExclusivo(); }
  bool RetomaPasseInterrompido(std::string* mensagem) override {
    return instalacao_.RetomaPasseInterrompido(mensagem);
  }
  ResultadoInstalacao InstalaSistemas(std::vector<Qsys>& qsys,
                                      const std::function<bool()>& continua,
                                      std::string* mensagem) override {
    return instalacao_.InstalaSistemas(qsys, continua, mensagem);
  }

 private:
  runtime::Lancador lancador_;
  ZipExtractor extrator_;
  Componentes componentes_;
  InstalacaoComponentes instalacao_;
};

}  // namespace

std::unique_ptr<EtapasInstalacao> CriaEtapasInstalacao(
    const ParametrosSkyfetch& parametros, const runtime::Globais& glo, runtime::Utilitario& util,
    platform::Clock& clock, UpdateServiceClient& servico, SessionStatus& status,
    std::string nome_exibicao, int log) {
  return std::make_unique<EtapasReais>(parametros, glo, util, clock, servico, status,
                                       std::move(nome_exibicao), log);
}

// The launcher, extractor and Componentes exist only during this call, built in the same order as
// in EtapasReais.
runtime::Fim AtualizaSkyfetchReal(const ParametrosSkyfetch& parametros,
                                  const runtime::Globais& glo, runtime::Utilitario& util,
                                  platform::Clock& clock, UpdateServiceClient& servico,
                                  SessionStatus& status) {
  runtime::Lancador lancador(glo, util);
  ZipExtractor extrator(glo, util, clock, lancador);
  Componentes componentes(parametros, util, clock, servico, extrator, status);
  return AtualizaSkyfetch(parametros, util, servico, componentes, extrator, status);
}

}  // namespace updater
