// Loads records from CSV (as Exporta writes it) into a table file, all or
// nothing: a line that does not fit stops the load and the file keeps what it
// held before.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "platform/file_system.h"
#include "tables/declaration.h"
#include "tables/csv.h"

namespace tpsfix {

struct ResultadoImportacao {
  std::int64_t registros = 0;  // records added
  bool criado = false;         // the file did not exist and was created
};

// Adds the records of csv to the table file at caminho, created with decl's
// layout and protection (senha) when it does not exist. The header must name
// every field of decl once (with or without "LABEL:", without regard to
// letter case), in any order. With sem_chaves the keys are removed and not
// maintained (a fast bulk load; rebuild them afterwards), so repeated values
// of a unique key are let in; otherwise a record that repeats a unique key is
// refused (40), and so is a load into a table whose unique keys are not
// built. False with *erro naming the line and field of the fault. A table
// that did not exist appears only whole; when another import makes it
// meanwhile, these records are added to it (csv read again from its start).
bool Importa(platform::FileSystem& fs, const std::string& caminho, const tables::TableDecl& decl, const std::string& senha,
             std::istream& csv, bool sem_chaves, ResultadoImportacao* resultado,
             std::string* erro, const tables::LimitesCsv& limites = {});

}  // namespace tpsfix
