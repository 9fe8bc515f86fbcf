#include "tpsfix/exporta.h"

#include <fstream>
#include <vector>

#include "platform/file_system.h"
#include "tables/work_files.h"
#include "tpsfix/csv.h"
#include "tpsfix/mensagens.h"
#include "tpsfix/valores.h"

namespace tpsfix {

std::string NomeColuna(const tables::TableDecl& decl, const tables::FieldDecl& campo) {
  const std::string prefixo = decl.label + ":";
  if (campo.name.rfind(prefixo, 0) == 0) return campo.name.substr(prefixo.size());
  return campo.name;
}

bool Exporta(tables::Table* tabela, std::ostream& saida, std::int64_t* registros,
             std::string* erro) {
  const tables::TableDecl& decl = *tabela->decl();
  std::vector<std::string> linha;
  for (const tables::FieldDecl& campo : decl.fields) linha.push_back(NomeColuna(decl, campo));
  saida << LinhaCsv(linha);

  *registros = 0;
  if (!tabela->SetOrder()) {
    *erro = "não foi possível ler " + tabela->path() + ": " + DescreveErro(tabela->error());
    return false;
  }
  tables::Record record(decl);
  while (tabela->Next(&record)) {
    for (std::size_t i = 0; i < decl.fields.size(); ++i) {
      linha[i] = TextoDoCampo(record, static_cast<int>(i));
    }
    saida << LinhaCsv(linha);
    ++*registros;
  }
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

bool ExportaArquivo(tables::Table* tabela, const std::string& destino, std::int64_t* registros,
                    std::string* erro) {
  if (platform::SameFile(destino, tabela->path())) {
    *erro = "a saída " + destino + " é a própria tabela " + tabela->path() +
            "; a tabela não é substituída";
    return false;
  }
  constexpr char kParcial[] = ".parcial";
  tables::RemoveLeftoverWorkFiles(destino, kParcial);
  const std::string parcial = tables::WorkFileName(destino, kParcial);
  bool ok;
  {
    std::ofstream arquivo(parcial, std::ios::binary | std::ios::trunc);
    ok = arquivo.is_open();
    if (!ok) *erro = "não foi possível criar " + parcial;
    ok = ok && Exporta(tabela, arquivo, registros, erro);
  }
  if (ok) {
    const platform::Status status = platform::RenameFile(parcial, destino);
    ok = status.ok();
    if (!ok) *erro = "não foi possível gravar " + destino + ": " + status.ToString();
  }
  if (!ok) tables::RemoveWorkFile(parcial);
  return ok;
}

}  // namespace tpsfix
