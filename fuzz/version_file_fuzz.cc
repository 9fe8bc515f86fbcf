// The version file a system writes when started with "versao=1": any text
// read as one, and the file Skyfetch writes read back.
#include <string>

#include "fuzz_input.h"
#include "updater/sistemas_instalados.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)updater::LeTextoVersao(fuzz::Text(data, size));
  // The first three bytes as a version: what is written reads back the same.
  if (size >= 3) {
    const updater::VersaoLida lida =
        updater::LeTextoVersao(updater::TextoVersaoXml(data[0], data[1], data[2]));
    FUZZ_CHECK(lida.versao == data[0] && lida.release == data[1] && lida.compilacao == data[2]);
  }
  return 0;
}
