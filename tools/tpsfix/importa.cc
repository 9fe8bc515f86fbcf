#include "tpsfix/importa.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "text/case.h"
#include "text/clip.h"
#include "tables/table.h"
#include "tables/work_files.h"
#include "tables/csv.h"
#include "tables/field_text.h"
#include "tpsfix/mensagens.h"

namespace tpsfix {
namespace {

using text::Maiusculas;

// Gives the work file destino's name only while no file has it (a rename
// would replace a file made meanwhile by another program). False with *existe
// when the name was taken, with *erro otherwise.
bool ColocaNoLugar(platform::FileSystem& fs, const std::string& trabalho, const std::string& destino,
                   bool* existe, std::string* erro) {
  *existe = false;
  // A journal left by a crashed writer of an old file of this name must not
  // be played back into the new one; removed only while the name is free.
  if (!platform::PathExists(destino)) (void)platform::RemoveFile(destino + "-journal", fs);
  const int falha = platform::PublishWorkFile(fs, trabalho, destino, /*replace=*/false);
  if (falha == EEXIST) {
    *existe = true;
    return false;
  }
  if (falha != 0) {
    *erro = "não foi possível gravar " + destino + ": " + std::strerror(falha);
    return false;
  }
  // The table is in place whatever the folder's sync says; a sync that fails
  // costs only the new name's durability through a power loss.
  (void)platform::SyncFolder(fs, platform::ParentFolder(destino));
  return true;
}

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
          nome == Maiusculas(tables::NomeColuna(decl, decl.fields[i]))) {
        achado = static_cast<int>(i);
        break;
      }
    }
    if (achado < 0) {
      *erro = "linha 1: coluna desconhecida na tabela " + decl.label + ": " + text::Quoted(coluna);
      return false;
    }
    if (visto[achado]) {
      *erro = "linha 1: coluna repetida: " + text::Quoted(coluna);
      return false;
    }
    visto[achado] = true;
    campos->push_back(achado);
  }
  std::string faltam;
  for (std::size_t i = 0; i < decl.fields.size(); ++i) {
    if (visto[i]) continue;
    if (!faltam.empty()) faltam += ", ";
    faltam += tables::NomeColuna(decl, decl.fields[i]);
  }
  if (!faltam.empty()) {
    *erro = "linha 1: faltam colunas da tabela " + decl.label + ": " + faltam;
    return false;
  }
  return true;
}

// Attempts and pause of the exclusive open of an existing table: another
// program may be finishing with it (another import, a reading).
constexpr int kTentativasAbertura = 5;
constexpr int kPausaAberturaMs = 200;

bool AbreExclusiva(tables::Table* tabela) {
  for (int tentativa = 1;; ++tentativa) {
    if (tabela->Open(tables::OpenMode::kExclusive)) return true;
    if (tabela->error().number != tables::kAccessDenied || tentativa == kTentativasAbertura) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPausaAberturaMs));
  }
}

// The records of leitor (after the header) added to tabela, open
// exclusively, in one transaction. False with *erro (the transaction taken
// back) for the first line that does not fit.
bool CarregaRegistros(tables::LeitorCsv* leitor, const std::vector<int>& campos, tables::Table* tabela,
                      bool sem_chaves, ResultadoImportacao* resultado, std::string* erro) {
  const tables::TableDecl& decl = *tabela->decl();
  auto falha = [&](const std::string& texto) {
    *erro = texto;
    tabela->Abandon();
    resultado->registros = 0;
    return false;
  };
  if (!tabela->BeginTransaction()) {
    *erro = "não foi possível começar a carga: " + DescreveErro(tabela->error());
    return false;
  }
  if (sem_chaves && !tabela->DropKeys()) {
    return falha("não foi possível remover as chaves: " + DescreveErro(tabela->error()));
  }
  tables::Record record(decl);
  std::vector<std::string> linha;
  while (leitor->Proximo(&linha)) {
    const std::string onde = "linha " + std::to_string(leitor->linha());
    if (linha.size() != campos.size()) {
      return falha(onde + ": " + std::to_string(linha.size()) + " campos, mas o cabeçalho tem " +
                   std::to_string(campos.size()));
    }
    record.Clear();
    for (std::size_t i = 0; i < campos.size(); ++i) {
      std::string porque;
      if (!tables::DefineCampoDoTexto(&record, campos[i], linha[i], &porque)) {
        return falha(onde + ", campo " + tables::NomeColuna(decl, decl.fields[campos[i]]) + ": " + porque);
      }
    }
    if (!tabela->Add(record)) {
      const std::string motivo = tabela->error().number == tables::kDuplicateKey
                                     ? "repete o valor de uma chave única: "
                                     : "não foi possível gravar: ";
      return falha(onde + ": " + motivo + DescreveErro(tabela->error()));
    }
    ++resultado->registros;
  }
  if (!leitor->erro().empty()) return falha(leitor->erro());
  if (!tabela->Commit()) return falha("não foi possível gravar: " + DescreveErro(tabela->error()));
  return true;
}

// Into a table that exists: opened exclusively, its records kept when the
// load fails.
bool ImportaEmTabela(platform::FileSystem& fs, const std::string& caminho,
                     const tables::TableDecl& decl,
                     const std::string& senha, tables::LeitorCsv* leitor, const std::vector<int>& campos,
                     bool sem_chaves, ResultadoImportacao* resultado, std::string* erro) {
  tables::Table tabela(fs);
  tabela.Point(decl, caminho);
  tabela.SetPassword(senha);
  if (!AbreExclusiva(&tabela)) {
    *erro = "não foi possível abrir " + caminho + ": " + DescreveErro(tabela.error());
    return false;
  }
  if (!sem_chaves) {
    // Nothing would refuse a repeated value of a key that is not built.
    std::vector<std::string> faltam;
    if (!tabela.MissingKeys(&faltam)) {
      *erro = "não foi possível ler as chaves de " + caminho + ": " + DescreveErro(tabela.error());
      return false;
    }
    std::string unicas;
    for (const std::string& nome : faltam) {
      for (const tables::KeyDecl& chave : decl.keys) {
        if (chave.name != nome || chave.dup) continue;
        unicas += (unicas.empty() ? "" : ", ") + nome;
      }
    }
    if (!unicas.empty()) {
      *erro = "as chaves únicas " + unicas + " de " + caminho +
              " não estão construídas: reconstrua-as com tpsfix reindexa (ou importe com "
              "--sem-chaves)";
      return false;
    }
  }
  return CarregaRegistros(leitor, campos, &tabela, sem_chaves, resultado, erro);
}

}  // namespace

bool Importa(platform::FileSystem& fs, const std::string& caminho, const tables::TableDecl& decl, const std::string& senha,
             std::istream& csv, bool sem_chaves, ResultadoImportacao* resultado,
             std::string* erro, const tables::LimitesCsv& limites) {
  *resultado = ResultadoImportacao();
  tables::LeitorCsv leitor(csv, limites);
  std::vector<std::string> linha;
  if (!leitor.Proximo(&linha)) {
    *erro = leitor.erro().empty() ? "o CSV está vazio: falta o cabeçalho" : leitor.erro();
    return false;
  }
  std::vector<int> campos;
  if (!MapeiaColunas(decl, linha, &campos, erro)) return false;

  const std::string destino = platform::ResolvePath(caminho);
  tables::RemoveLeftoverWorkFiles(destino, tables::kNewTableSuffix, fs);
  if (platform::PathExists(destino)) {
    return ImportaEmTabela(fs, destino, decl, senha, &leitor, campos, sem_chaves, resultado, erro);
  }

  // A new table is loaded under a work file's name and given its own name
  // only whole: nobody sees it half loaded, a failed or killed load leaves no
  // table behind, and an import that made it meanwhile is never replaced.
  const std::string trabalho = tables::WorkFileName(destino, tables::kNewTableSuffix);
  tables::RemoveWorkFile(trabalho, fs);
  bool ok;
  {
    tables::Table tabela(fs);
    tabela.Point(decl, trabalho);
    tabela.SetPassword(senha);
    ok = tabela.Create(/*with_keys=*/!sem_chaves) && tabela.Open(tables::OpenMode::kExclusive);
    if (!ok) *erro = "não foi possível criar " + caminho + ": " + DescreveErro(tabela.error());
    ok = ok && CarregaRegistros(&leitor, campos, &tabela, sem_chaves, resultado, erro);
  }
  bool existe = false;
  ok = ok && ColocaNoLugar(fs, trabalho, destino, &existe, erro);
  if (ok) {
    resultado->criado = true;
    return true;
  }
  tables::RemoveWorkFile(trabalho, fs);
  if (!existe) return false;
  // Another import made the table meanwhile: these records go into it as
  // into any table that exists, read again from the start of the CSV.
  resultado->registros = 0;
  csv.clear();
  csv.seekg(0);
  if (!csv) {
    *erro = caminho + " foi criado por outro programa durante a importação";
    return false;
  }
  tables::LeitorCsv de_novo(csv, limites);
  if (!de_novo.Proximo(&linha)) {
    *erro = de_novo.erro().empty() ? "o CSV está vazio: falta o cabeçalho" : de_novo.erro();
    return false;
  }
  return ImportaEmTabela(fs, destino, decl, senha, &de_novo, campos, sem_chaves, resultado, erro);
}

}  // namespace tpsfix
