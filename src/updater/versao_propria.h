// Skyfetch's own version: what its version file, its log, its window and
// the update service see, and what its own update compares with the offer.
#pragma once

#include <string>

namespace updater {

struct VersaoPropria {
  int versao = 0;
  int release = 0;
  int compilacao = 0;
};

// The version this build of Skyfetch is. These functions live alone in their
// own object file (versao_propria.cc), so that a build can link a Skyfetch of
// another version from the same library: it compiles that file into the
// executable with other numbers, and the library's copy stays out of the
// link (the self-update tests need a Skyfetch one build newer).
VersaoPropria VersaoSkyfetch();

// "1.7.11".
std::string TextoVersaoSkyfetch();

// A version as Skyfetch writes it in its texts, logs and requests: "2.5.15".
std::string VersaoTexto(int versao, int release, int compilacao);

}  // namespace updater
