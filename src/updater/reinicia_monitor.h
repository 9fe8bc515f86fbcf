// The monitor after an installation: it closed itself when asked to and
// wrote how it was running into its state file; it is started again the
// same way, as a system service or as a program.
#pragma once

#include "platform/system_services.h"
#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "updater/parametros_skyfetch.h"

namespace updater {

// Reads system folder + "tmp/update.st" ([Merimon]): a monitor that ran as
// the service "merimon" is started as that service, and Veltrix's service
// too when this computer's general monitor ran it; otherwise (or without
// the file) the monitor's program is started with the configuration folder.
// Failures are not reported: the monitor's own start-up deals with them.
void ReiniciaMonitor(const ParametrosSkyfetch& parametros, const runtime::Globais& glo,
                     runtime::Utilitario& util, platform::SystemServices& servicos);

}  // namespace updater
