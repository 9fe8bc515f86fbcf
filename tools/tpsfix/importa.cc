#include "tpsfix/importa.h"

#include <vector>

#include "platform/file_system.h"
#include "shared/limpa_texto.h"
#include "tables/table.h"
#include "tpsfix/csv.h"
#include "tpsfix/exporta.h"
#include "tpsfix/mensagens.h"
#include "tpsfix/valores.h"

namespace tpsfix {
namespace {

using shared::Maiusculas;

// Field index of every column of the header; false with *erro for unknown,
// repeated or missing columns.
bool MapeiaColunas(const tables::TableDecl& decl, const std::vector<std::string>& cabecalho,
                   std::vector<int>* campos, std::string* erro) {
  std::vector<bool> visto(decl.fields.size(), false);
  for (const std::string& coluna : cabecalho) {
    const std::string nome = Maiusculas(coluna);
    int achado = -1;
    for (std::size_t i = 0; i < decl.fields.size(); ++i) {
      if (nome == Maiusculas(decl.fields[i].name) ||
          nome == Maiusculas(NomeColuna(decl, decl.fields[i]))) {
        achado = static_cast<int>(i);
        break;
      }
    }
    if (achado < 0) {
      *erro = "linha 1: coluna desconhecida na tabela " + decl.label + ": \"" + coluna + "\"";
      return false;
    }
    if (visto[achado]) {
      *erro = "linha 1: coluna repetida: \"" + coluna + "\"";
      return false;
    }
    visto[achado] = true;
    campos->push_back(achado);
  }
  std::string faltam;
  for (std::size_t i = 0; i < decl.fields.size(); ++i) {
    if (visto[i]) continue;
    if (!faltam.empty()) faltam += ", ";
    faltam += NomeColuna(decl, decl.fields[i]);
  }
  if (!faltam.empty()) {
    *erro = "linha 1: faltam colunas da tabela " + decl.label + ": " + faltam;
    return false;
  }
  return true;
}

}  // namespace

bool Importa(const std::string& caminho, const tables::TableDecl& decl, const std::string& senha,
             std::istream& csv, bool sem_chaves, ResultadoImportacao* resultado,
             std::string* erro) {
  *resultado = ResultadoImportacao();
  LeitorCsv leitor(csv);
  std::vector<std::string> linha;
  if (!leitor.Proximo(&linha)) {
    *erro = leitor.erro().empty() ? "o CSV está vazio: falta o cabeçalho" : leitor.erro();
    return false;
  }
  std::vector<int> campos;
  if (!MapeiaColunas(decl, linha, &campos, erro)) return false;

  tables::Table tabela;
  tabela.Point(decl, caminho);
  tabela.SetPassword(senha);
  if (!platform::PathExists(caminho)) {
    if (!tabela.Create(/*with_keys=*/!sem_chaves)) {
      *erro = "não foi possível criar " + caminho + ": " + DescreveErro(tabela.error());
      return false;
    }
    resultado->criado = true;
  }
  // Whatever goes wrong from here, the file is left as it was.
  auto falha = [&](const std::string& texto) {
    *erro = texto;
    if (tabela.is_open()) (void)tabela.Rollback();
    tabela.Close();
    if (resultado->criado) (void)platform::RemoveFile(caminho);
    resultado->registros = 0;
    return false;
  };
  if (!tabela.Open(tables::OpenMode::kExclusive)) {
    return falha("não foi possível abrir " + caminho + ": " + DescreveErro(tabela.error()));
  }
  if (!tabela.BeginTransaction()) {
    return falha("não foi possível começar a carga: " + DescreveErro(tabela.error()));
  }
  if (sem_chaves && !tabela.DropKeys()) {
    return falha("não foi possível remover as chaves: " + DescreveErro(tabela.error()));
  }

  tables::Record record(decl);
  while (leitor.Proximo(&linha)) {
    const std::string onde = "linha " + std::to_string(leitor.linha());
    if (linha.size() != campos.size()) {
      return falha(onde + ": " + std::to_string(linha.size()) + " campos, mas o cabeçalho tem " +
                   std::to_string(campos.size()));
    }
    record.Clear();
    for (std::size_t i = 0; i < campos.size(); ++i) {
      std::string porque;
      if (!DefineCampoDoTexto(&record, campos[i], linha[i], &porque)) {
        return falha(onde + ", campo " + NomeColuna(decl, decl.fields[campos[i]]) + ": " + porque);
      }
    }
    if (!tabela.Add(record)) {
      const std::string motivo = tabela.error().number == tables::kDuplicateKey
                                     ? "repete o valor de uma chave única: "
                                     : "não foi possível gravar: ";
      return falha(onde + ": " + motivo + DescreveErro(tabela.error()));
    }
    ++resultado->registros;
  }
  if (!leitor.erro().empty()) return falha(leitor.erro());
  if (!tabela.Commit()) return falha("não foi possível gravar: " + DescreveErro(tabela.error()));
  tabela.Close();
  return true;
}

}  // namespace tpsfix
