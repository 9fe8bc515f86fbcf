// A component list's destdir, written by whoever answers the list: a
// destination it accepts always lies below the root it is given.
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "updater/componentes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view destdir = fuzz::Text(data, size);
  const std::string root = "/raiz/sistema";
  const std::string folder = updater::DestinationFolder(destdir, root);
  const bool valid = updater::ClassificaDestino(destdir) == updater::DestinoLista::kValido;
  FUZZ_CHECK(valid != folder.empty());
  if (folder.empty()) return 0;
  FUZZ_CHECK(folder == root || folder.rfind(root + "/", 0) == 0);
  // Below the root: plain names only.
  std::string_view rest = std::string_view(folder).substr(root.size());
  while (!rest.empty()) {
    rest.remove_prefix(1);  // the "/"
    const std::size_t end = rest.find('/');
    const std::string_view name = rest.substr(0, end);
    FUZZ_CHECK(!name.empty() && name != "." && name != "..");
    FUZZ_CHECK(name.find_first_of(":?#%*\"<>|{}\\") == std::string_view::npos);
    for (const char c : name) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  return 0;
}
