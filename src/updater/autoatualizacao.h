// Skyfetch replacing itself. The Skyfetch of the system folder asks the
// service for a newer Skyfetch, fetches it into the update folder and starts
// it with "terminar_instalacao=1"; that copy overwrites the system folder's
// executable and starts it; the new one then works as usual.
#pragma once

#include <string>

#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "updater/componentes.h"
#include "updater/parametros_skyfetch.h"
#include "updater/session_status.h"
#include "updater/update_service_client.h"

namespace updater {

// "vvv.rrr.ccc": versions compared as text compare as numbers.
std::string VersaoComparavel(int versao, int release, int compilacao);

// The service offers a newer Skyfetch: it is fetched (its zip, else the bare
// executable) into the update folder and started to finish the replacement,
// and this program ends (exit code 0). Goes on when there is none, in local
// mode, or when it could not be fetched or started: the old Skyfetch goes on.
runtime::Fim AtualizaSkyfetch(const ParametrosSkyfetch& parametros, runtime::Utilitario& util,
                              UpdateServiceClient& servico, Componentes& componentes,
                              ZipExtractor& extrator, SessionStatus& status);

// In the copy started by AtualizaSkyfetch: puts the running executable in
// place of the system folder's Skyfetch (with the libraries it needs) and
// starts it; ends the program, with 1 when the old one could not be
// replaced (in a displayed run through the fatal-error window).
runtime::Fim TerminaInstalacao(const ParametrosSkyfetch& parametros, runtime::Utilitario& util,
                               const std::string& executavel);

}  // namespace updater
