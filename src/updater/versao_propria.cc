// Nothing but the version and its text may live here: an executable that
// compiles this file itself keeps the library's object out of its link.
#include "updater/versao_propria.h"

#include "updater/atualizacao_textos.h"

// A build may give another version (SKYFETCH_VERSAO, SKYFETCH_RELEASE and
// SKYFETCH_COMPILACAO together); without them, the release's own.
#ifndef SKYFETCH_VERSAO
#define SKYFETCH_VERSAO updater::textos::kVersao
#define SKYFETCH_RELEASE updater::textos::kRelease
#define SKYFETCH_COMPILACAO updater::textos::kCompilacao
#endif

namespace updater {

VersaoPropria VersaoSkyfetch() { return {SKYFETCH_VERSAO, SKYFETCH_RELEASE, SKYFETCH_COMPILACAO}; }

std::string TextoVersaoSkyfetch() {
  const VersaoPropria v = VersaoSkyfetch();
  return VersaoTexto(v.versao, v.release, v.compilacao);
}

std::string VersaoTexto(int versao, int release, int compilacao) {
  return std::to_string(versao) + "." + std::to_string(release) + "." +
         std::to_string(compilacao);
}

}  // namespace updater
