// The repair: copy every record that can still be read from a damaged table
// file into a new file shaped after an example file.
#pragma once

#include <cstdint>
#include <string>

#include "tables/declaration.h"
#include "tpsfix/linha_comando.h"

namespace tpsfix {

struct ResultadoReparo {
  const tables::TableDecl* declaracao = nullptr;  // recognised from the example file
  std::int64_t ultimo_numero = 0;  // highest record number looked at
  std::int64_t lidos = 0;          // records read from the origin
  std::int64_t gravados = 0;       // records written to the destination
  std::int64_t repetidos = 0;      // read, left out: they repeat a unique key already written
  std::int64_t ilegiveis = 0;      // record numbers whose page could not be read

  std::int64_t perdidos() const { return repetidos + ilegiveis; }
};

// Writes into opcoes.destino every record of opcoes.origem that can be read;
// see the algorithm in reparo.cc. False with *erro when no destination could
// be written; the origin is never written to, and a failed repair leaves no
// destination behind (an earlier file of that name stays as it was).
bool Repara(const OpcoesReparo& opcoes, ResultadoReparo* resultado, std::string* erro);

}  // namespace tpsfix
