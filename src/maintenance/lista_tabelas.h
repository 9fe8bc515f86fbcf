// The work list of a maintenance run: which folders a folder choice treats,
// in which order, and the table files found in them.
#pragma once

#include <string>
#include <vector>

#include "maintenance/maintenance_view.h"

namespace maintenance {

// One table file of the work list and its outcome.
struct ItemTabela {
  std::string tabela;  // full path of the file
  std::string nome;    // its file name, for the catalogue look-up
  std::string status = "OK";
  std::string erro;    // the failure when the status is "Falha"
};

// The year folders of the data folder from twenty years back to ano_atual,
// ascending, as four digits.
std::vector<std::string> AnosExistentes(const std::string& pasta_dados, int ano_atual);
// The month folders of one year, ascending, as two digits.
std::vector<std::string> MesesExistentes(const std::string& pasta_dados, const std::string& ano);

// The folders a run treats, in order, relative to the data folder ("" is the
// data folder itself):
//  - all: the data folder, then each year newest first, each followed by its
//    months 12 down to 01 (all twelve, whether they exist or not);
//  - one year: the year, then its months 01 up to 12;
//  - one month: that month;
//  - only the data folder: the data folder.
// Empty for the choices that treat no folder.
std::vector<std::string> PastasDaEscolha(EscolhaPastas escolha, const std::vector<std::string>& anos,
                                         const std::string& ano, const std::string& mes);

// Adds an entry for every "*.tps" of folder (any letter case), in the
// order of the folder's listing. A folder that does not exist adds nothing.
// A folder named like a table cannot be treated: its entry arrives failed.
void VarrePasta(const std::string& pasta, std::vector<ItemTabela>* itens);

// The entry of one chosen table file.
ItemTabela ItemDoArquivo(const std::string& caminho);

}  // namespace maintenance
