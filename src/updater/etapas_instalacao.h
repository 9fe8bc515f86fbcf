// The fetching and installing steps of a session, as the real machine
// does them: the staging area and the download servers, the exclusive
// access to the program files, the checking and installing passes.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "updater/parametros_skyfetch.h"
#include "updater/sessao_atualizacao.h"
#include "updater/update_service_client.h"

namespace updater {

std::unique_ptr<EtapasInstalacao> CriaEtapasInstalacao(const ParametrosSkyfetch& parametros,
                                                       const runtime::Globais& glo,
                                                       runtime::Utilitario& util,
                                                       platform::Clock& clock,
                                                       UpdateServiceClient& servico,
                                                       SessionStatus& status);

}  // namespace updater
