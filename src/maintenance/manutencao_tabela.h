// The maintenance of one table file: recognised through the catalogue,
// checked, repaired with the table tool when damaged, its keys rebuilt (later
// records that repeat a primary-key value removed). A table is never lost: a
// damaged original is kept under a saved name, and nothing is deleted that
// was not replaced (except "emitente.tps" of another layout, which the
// programs recreate).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "runtime/globais.h"
#include "runtime/lancador.h"
#include "runtime/utilitario.h"
#include "tables/declaration.h"
#include "tables/table.h"

namespace maintenance {

enum class TipoManutencao {
  kReindexar,
  kFixarCorrigir,
};

// Outcome of one table.
struct ResultadoTabela {
  std::string status;    // "OK" or "Falha"
  std::string erro;      // the failure message; empty when "OK"
  bool reconhecida = false;  // the file is a catalogue table
  bool reparada = false;     // a repaired copy took the table's place
  std::string salva;         // the saved copy of the damaged table of the last repair
  bool excluida = false;     // "emitente.tps" of another layout was deleted
  // The CSV holding the records the duplicate sweep removed; empty when it
  // removed none.
  std::string removidos;
  std::int64_t duracao_ms = 0;  // how long the step took, on the monotonic clock


  bool ok() const;
};

// Puts right what killed runs left in pasta before its tables are listed:
// every table whose repair was killed between its two renames goes back
// under its name (see tables/repair_files.h), and the work files of
// processes that no longer run go once a minute old (a fresh one may be
// another computer's, whose process ids mean nothing here). One line for the log for each table put
// back; empty when there was none.
std::vector<std::string> ConcluiTrabalhosInterrompidos(const std::string& pasta,
                                                     platform::FileSystem& fs);

class ManutencaoTabela {
 public:
  // glo gives the table tool's executable; util waits (Espera), starts the
  // table tool and its programs go through the Env's processes; clock gives
  // today's day number and times the step; lancador starts Quorvist for the
  // owner conversion; fs carries the creation of the example file, the file
  // of removed records, the deletions and the renames (tests make them fail).
  ManutencaoTabela(const runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock,
                   runtime::Lancador& lancador, platform::FileSystem& fs);

  // Treats the table file at caminho.
  ResultadoTabela Executa(const std::string& caminho, TipoManutencao tipo);

 private:
  ResultadoTabela Trata(const std::string& caminho, TipoManutencao tipo);
  // What an attempt's step asks for next.
  enum class Seguimento { kFim, kNovaTentativa };
  // Outcome of the reindex step.
  enum class Reindexacao { kFeita, kFalhou, kDanificada };

  // Starts the table tool with parametros and waits for its end: false with
  // *erro when it could not be started, else *codigo is its exit code.
  bool ExecutaTpsfix(const std::string& executavel, const std::string& parametros, int* codigo,
                     std::string* erro);
  Seguimento Tentativa(const std::string& caminho, TipoManutencao tipo, bool ultima,
                       ResultadoTabela* resultado);
  Reindexacao Reindexa(const std::string& caminho, ResultadoTabela* resultado);
  // Removes the later records of each primary-key value; false with the
  // failure in *resultado.
  bool Varredura(tables::Table& tabela, ResultadoTabela* resultado);
  // Writes the records numbered numeros, with the name of the CSV that will
  // publish them, to the pending file beside the table, whole or not at
  // all; false with the failure in *resultado.
  bool SaveRemovedRecords(tables::Table& tabela, std::vector<std::int64_t> numeros,
                          ResultadoTabela* resultado);
  // Publishes the pending file's CSV under its name and removes the pending
  // file; false with the failure in *resultado.
  bool PublicaRemovidos(const std::string& caminho, ResultadoTabela* resultado);
  // A sweep killed between writing its pending file and publishing it: when
  // its deletion was committed (a listed record is gone) the CSV is
  // published, else the pending file goes (every record is still in the
  // table). When the table cannot be read to tell, it is published: a record
  // listed twice is better than one lost. False with the failure.
  bool ConcluiVarreduraInterrompida(const std::string& caminho, ResultadoTabela* resultado);
  void Repara(const std::string& caminho, ResultadoTabela* resultado);
  void Falha(ResultadoTabela* resultado, std::string mensagem);

  const runtime::Globais& glo_;
  runtime::Utilitario& util_;
  platform::Clock& clock_;
  runtime::Lancador& lancador_;
  platform::FileSystem& fs_;
  const tables::TableDecl* decl_ = nullptr;
  tables::TableError erro_abertura_;  // the last open failure of the per-table step
};

}  // namespace maintenance
