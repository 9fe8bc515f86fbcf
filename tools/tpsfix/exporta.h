// Records of a table as CSV: a header with the field names (without the
// table's label: "EMIT:CNPJ"), then one line per record in file order.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/file_system.h"
#include "tables/table.h"

namespace tpsfix {

// Writes every record of tabela (open) to saida; *registros counts them.
// False with *erro when a record cannot be read or the output fails.
bool Exporta(tables::Table* tabela, std::ostream& saida, std::int64_t* registros,
             std::string* erro);

// The same into the file destino, which appears only whole (written beside
// and renamed). A destino that is the table itself (its name in any letter
// case, or a link to it) is refused: the table is never written over.
// Partial files that killed exports to destino left are removed first.
bool ExportaArquivo(platform::FileSystem& fs, tables::Table* tabela, const std::string& destino,
                    std::int64_t* registros, std::string* erro);

}  // namespace tpsfix
