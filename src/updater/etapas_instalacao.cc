#include "updater/etapas_instalacao.h"

namespace updater {

namespace {

// Not wired yet: the staging and installing modules come next.
class EtapasPendentes final : public EtapasInstalacao {
 public:
  void ObtemListaComponentes(Qsys&) override {}
  std::size_t ComponentesListados() const override { return 0; }
  std::size_t BaixaComponentes(Qsys&) override { return 0; }
  bool TestaAcessoExclusivo() override { return false; }
  ResultadoInstalacao InstalaSistemas(std::vector<Qsys>&,
                                      const std::function<bool()>&) override {
    return ResultadoInstalacao::kFalhou;
  }
};

}  // namespace

std::unique_ptr<EtapasInstalacao> CriaEtapasInstalacao(const ParametrosSkyfetch&,
                                                       const runtime::Globais&,
                                                       runtime::Utilitario&, platform::Clock&,
                                                       UpdateServiceClient&, SessionStatus&) {
  return std::make_unique<EtapasPendentes>();
}

}  // namespace updater
