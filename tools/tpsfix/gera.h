// A demo database: the data folder's tables and, for some years, the year
// and month folders with document tables filled with plausible records.
#pragma once

#include <cstdint>
#include <string>

namespace tpsfix {

struct OpcoesGeracao {
  std::string pasta;             // configuration folder; tables go to pasta/Dados
  int anos = 1;                  // years up to today's, each with its months
  int registros = 20;            // NF-e per month folder
  std::int32_t hoje = 0;         // day number of today: the last month made
  std::uint64_t semente = 79978; // same seed, same documents
};

struct ResumoGeracao {
  int tabelas = 0;              // table files created
  int pastas_mes = 0;           // month folders made
  std::int64_t registros = 0;   // records written, all tables
};

// Creates pasta/Dados with every data-folder table (under the names the
// family opens them) and the database locator, and for each year from
// today's year - anos + 1 to today's the year folder (its ConsulteC.tps) and
// the month folders up to today's month, each with every month-folder table:
// NFe.tps holds `registros` NF-e dated in that month, Prod.tps their items,
// NFeSit.tps, NFeXML.tps and NFeInfo.tps one record per NF-e; the other
// tables are empty. Refuses to write over any existing table file (nothing
// is created then). False with *erro.
bool GeraBaseDemo(const OpcoesGeracao& opcoes, ResumoGeracao* resumo, std::string* erro);

}  // namespace tpsfix
