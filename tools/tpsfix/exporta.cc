#include "tpsfix/exporta.h"

#include <vector>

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

}  // namespace tpsfix
