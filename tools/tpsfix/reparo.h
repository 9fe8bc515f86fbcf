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
  // Highest record number the file still tells: its last record's, else the
  // highest a key or a record read gives (0: none).
  std::int64_t maior_numero = 0;
  std::int64_t lidos = 0;          // records read from the origin
  std::int64_t gravados = 0;       // records written to the destination
  std::int64_t repetidos = 0;      // read, left out: they repeat a unique key already written
  // Record numbers on damaged pages up to the highest record number the
  // file still tells: records lost (or, where a number was never used,
  // counted as if).
  std::int64_t ilegiveis = 0;
  // The damage reaches beyond the highest record number the file still
  // tells, so how many records it took cannot be known: ilegiveis is only
  // the part that is known.
  bool perda_incerta = false;
  std::int64_t paginas = 0;            // pages the origin's header counts
  std::int64_t paginas_presentes = 0;  // pages the origin file holds (fewer when cut short)

  std::int64_t perdidos() const { return repetidos + ilegiveis; }
};

// "Registros perdidos: ..." as the summary shows it: the count, or what is
// known of it and why the rest cannot be.
std::string DescrevePerdidos(const ResultadoReparo& resultado);

// Writes into opcoes.destino every record of opcoes.origem that can be read;
// see the algorithm in reparo.cc. False with *erro when no destination could
// be written, when the destination is open in another program, or when not
// one record could be read from a damaged origin (*resultado then tells what
// was lost); the origin is never written to, and a failed repair leaves no
// destination behind (an earlier file of that name stays as it was).
bool Repara(const OpcoesReparo& opcoes, ResultadoReparo* resultado, std::string* erro);

}  // namespace tpsfix
