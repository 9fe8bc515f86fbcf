// The fetching and installing steps of a session, as the real machine
// does them: the staging area and the download servers, the exclusive
// access to the program files, the checking and installing passes.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "updater/parametros_skyfetch.h"
#include "updater/sessao_atualizacao.h"
#include "updater/update_service_client.h"

namespace updater {

// nome_exibicao is the run's system name; log the "Autoupdate" log's number.
std::unique_ptr<EtapasInstalacao> CriaEtapasInstalacao(
    const ParametrosSkyfetch& parametros, const runtime::Globais& glo, runtime::Utilitario& util,
    platform::Clock& clock, UpdateServiceClient& servico, SessionStatus& status,
    std::string nome_exibicao, int log);

// The start-up's check for a newer Skyfetch, with the real downloads.
runtime::Fim AtualizaSkyfetchReal(const ParametrosSkyfetch& parametros,
                                  const runtime::Globais& glo, runtime::Utilitario& util,
                                  platform::Clock& clock, UpdateServiceClient& servico,
                                  SessionStatus& status);

}  // namespace updater
