// The pending folder, system folder + "tmp/needskyfetch": documents given to
// the program while the database folder could not be reached wait there and
// are delivered into the database tree at the next start that reaches it.
#pragma once

#include <string>
#include <string_view>

#include "runtime/globais.h"
#include "runtime/utilitario.h"

namespace tabwarden {

class PastaPendente {
 public:
  PastaPendente(const runtime::Globais& glo, runtime::Utilitario& util);

  std::string Caminho() const;

  // The folder under the configuration folder a file goes to by its
  // extension ("importar", "memorizar", "backup"); "" for any other file.
  static std::string Destino(std::string_view arquivo);

  // Copies an existing document with a known extension into the pending
  // folder. False when the file is not one (nothing done) or the copy
  // failed (the last error says why).
  bool Estaciona(std::string_view arquivo);

  // Delivers every file of the pending folder: copied into its destination
  // folder (made when missing) and then deleted; a file without destination
  // is deleted. A file that cannot be copied stays for the next start. The
  // pending folder is then removed when it is empty.
  void Entrega();

 private:
  const runtime::Globais& glo_;
  runtime::Utilitario& util_;
};

}  // namespace tabwarden
