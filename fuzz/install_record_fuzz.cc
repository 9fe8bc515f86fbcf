// The record of an installing pass, as the next Skyfetch reads it after a
// crash: any text read as one, and a record read back as it was written.
#include <optional>
#include <string>

#include "fuzz_input.h"
#include "updater/registro_passe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<updater::RegistroPasse> lido = updater::LeRegistroPasse(fuzz::Text(data, size));
  if (!lido) return 0;
  const std::string escrito = updater::TextoRegistroPasse(*lido);
  const std::optional<updater::RegistroPasse> relido = updater::LeRegistroPasse(escrito);
  FUZZ_CHECK(relido.has_value());
  FUZZ_CHECK(updater::TextoRegistroPasse(*relido) == escrito);
  FUZZ_CHECK(relido->copias.size() == lido->copias.size());
  return 0;
}
