// Which declaration a table file is worked through.
#pragma once

#include <string>
#include <string_view>

#include "tables/declaration.h"

namespace tpsfix {

// The declaration named nome: a label ("NFE") or a catalogue name
// ("NFe.tps"), without regard to letter case; nullptr when none.
const tables::TableDecl* DeclaracaoPorNome(std::string_view nome);

// The declaration of the table file at caminho:
// 1. the one named by nome_declaracao when it is not empty;
// 2. else the catalogue's for the file name, as the maintenance finds it (a
//    file of another table under that name then fails to open with 47);
// 3. else, for an existing file, the one whose label the file stores (read
//    with senha, or without a password for a plain file).
// nullptr with *erro when none fits.
const tables::TableDecl* DeclaracaoDoArquivo(const std::string& caminho,
                                             std::string_view nome_declaracao,
                                             const std::string& senha, std::string* erro);

// The label a table file stores, trying senha and then no password (the
// tables without protection); false with *erro (the error of the try with
// senha) when neither opens.
bool RotuloGuardado(const std::string& caminho, const std::string& senha, std::string* rotulo,
                    std::string* erro);

}  // namespace tpsfix
