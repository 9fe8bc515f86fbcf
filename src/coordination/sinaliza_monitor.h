// Writing the signal files through which the family's programs and its
// monitor program talk ("/mon/inativo.mon", "/mon/backup.mon", ...).
#pragma once

#include <string>
#include <string_view>

#include "runtime/globais.h"
#include "runtime/utilitario.h"

namespace coordination {

// Where a signal lands: the system folder + arquivo for "/mon/close-up.mon",
// the configuration folder + arquivo for every other one. arquivo is relative
// ("/mon/inativo.mon" or "\mon\inativo.mon"; either separator).
std::string CaminhoSinal(const runtime::Globais& glo, std::string_view arquivo);

// Writes the signal arquivo: section "Monitor" with "Computador", "Usuario"
// and "Manual" = 0, built in a temporary file of the system's temp folder and
// copied whole over any signal of that name (the control folder is made when
// missing), so a reader never sees half a signal. The caller may add entries
// afterwards. False when the temporary file could not be made (nothing is
// written then) or the copy failed (the utility's last error says why).
bool SinalizaMonitor(const runtime::Globais& glo, runtime::Utilitario& util, std::string_view arquivo);

}  // namespace coordination
