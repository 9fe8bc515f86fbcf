// The record of an installing pass, written (and flushed) before the pass
// replaces its first file and removed once the system folder is wholly the
// new release or wholly the old one again. A record still there when the
// next Skyfetch starts is a pass that a crash, a kill or a power cut broke
// off: it says which files the pass copies, from where, and where each
// replaced file is kept, which is all it takes to finish the pass or to
// undo it.
//
// The file is text, one line per item, fields split by tabs; "%", tab and
// line ends in a field are written as "%25", "%09", "%0A" and "%0D". It
// begins with "skyfetch passe 1" and ends with "fim": a record without its
// end line is not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

// What the pass does to one destination.
enum class AcaoPasse {
  kSubstitui,  // replaces a file that is kept first
  kNovo,       // adds a file that was not there
  kRepete,     // copies again onto a destination an earlier copy of the pass took
};

// One copy of the pass, in the order the pass makes them.
struct CopiaPasse {
  AcaoPasse acao = AcaoPasse::kNovo;
  std::string destino;
  std::string fonte;     // the staged file
  std::string guardado;  // where the replaced file is kept (kSubstitui only)
  std::uint64_t tamanho = 0;  // the staged file's size and digest when the pass began
  std::string sha256;
  std::vector<std::string> pastas_criadas;  // folders the copy creates, the deepest first
};

struct RegistroPasse {
  std::string pasta_guardados;             // the folder of the kept files
  std::vector<std::string> pastas_versao;  // the staging folders the files come from
  std::vector<CopiaPasse> copias;
};

std::string TextoRegistroPasse(const RegistroPasse& registro);
// Nothing when the text is not a whole record.
std::optional<RegistroPasse> LeRegistroPasse(std::string_view texto);

}  // namespace updater
