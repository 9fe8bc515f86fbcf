/*
 * Writes a table's records as CSV, to a stream or to a file that appears only once complete.
 * ExportaArquivo refuses the table itself as the destination and clears leftover partial files. It
 * then lets Exporta fill a work file beside destino, renames that file into place, and removes it
 * on any failure.
 */
#include "tpsfix/exporta.h"

#include <fstream>
#include <vector>

#include "platform/file_system.h"
#include "tables/work_files.h"
#include "tables/field_text.h"
#include "tpsfix/mensagens.h"

namespace tpsfix {

bool Exporta(tables::Table* tabela, std::ostream& saida, std::int64_t* registros,
             std::string* erro) {
  const tables::TableDecl& decl = *tabela->decl();
  saida << tables::CabecalhoCsv(decl);

  *registros = 0;
  if (!tabela->SetOrder()) {
    *erro = "não foi possível ler " + tabela->path() + ": " + DescreveErro(tabela->error());
    return false;
  }
  tables::Record record(decl);
  while (tabela->Next(&record)) {
    saida << tables::RegistroCsv(record);
    ++*registros;
  }
  // Next ends the loop on any error, but only kRecordNotAvailable means the records ran out; any
  // other number is a read that stopped midway.
  if (tabela->error().number != tables::kRecordNotAvailable) {
    *erro = "leitura interrompida depois de " + std::to_string(*registros) +
            " registros: " + DescreveErro(tabela->error());
    return false;
  }
  saida.flush();
  if (!saida) {
    *erro = "não foi possível escrever o CSV";
    return false;
  }
  return true;
}

bool ExportaArquivo(platform::FileSystem& fs, tables::Table* tabela, const std::string& destino,
                    std::int64_t* registros, std::string* erro) {
  if (platform::SameFile(destino, tabela->path())) {
    *erro = "a saída " + destino + " é a própria tabela " + tabela->path() +
            "; a tabela não é substituída";
    return false;
  }
  constexpr char kParcial[] = ".parcial";
  tables::RemoveLeftoverWorkFiles(destino, kParcial, fs);
  const std::string parcial = tables::WorkFileName(destino, kParcial);
  bool ok;
  {
    std::ofstream arquivo(parcial, std::ios::binary | std::ios::trunc);
    ok = arquivo.is_open();
    if (!ok) *erro = "não foi possível criar " + parcial;
    ok = ok && Exporta(tabela, arquivo, registros, erro);
  }
  if (ok) {
    const platform::Status status = platform::RenameFile(parcial, destino, fs);
    ok = status.ok();
    if (!ok) *erro = "não foi possível gravar " + destino + ": " + status.ToString();
  }
  if (!ok) tables::RemoveWorkFile(parcial, fs);
  return ok;
}

}  // namespace tpsfix
