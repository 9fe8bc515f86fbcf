// What the table tool shows about a table file: its declaration, fields,
// keys, record count and whether every page reads.
#pragma once

#include <ostream>
#include <string>

#include "tables/declaration.h"

namespace tpsfix {

// Layout of decl as text: label, catalogue name, record size, protection,
// one line per field and per key.
std::string DescreveDeclaracao(const tables::TableDecl& decl);

// Writes the declaration and the counts of the file at caminho to saida,
// naming the keys that are not built. False with *erro when the file does not
// open or is damaged (what could be found out is written all the same).
bool MostraInfo(const std::string& caminho, const tables::TableDecl& decl,
                const std::string& senha, std::ostream& saida, std::string* erro);

}  // namespace tpsfix
