/*
 * Builds a demo database in a new folder. It first lists every table file it would make and stops
 * if any of them exists: the data-folder and base-folder tables under pasta/Dados, one ConsulteC
 * per year, and every month-folder table for each month. Only then does it create folders and
 * tables in that order. Data tables get at most one record each. The five document tables of each
 * month are filled from a single GeradorDocumentos seeded by opcoes.semente, drawn in year and
 * month order. ResumoGeracao counts the tables, records and month folders as they are made.
 */
#include "tpsfix/gera.h"

#include <cstdio>
#include <vector>

#include "dictionary/catalogo.h"
#include "dictionary/declaracoes.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "tables/record.h"
#include "tables/table.h"
#include "tpsfix/gerador_documentos.h"
#include "tpsfix/mensagens.h"

namespace tpsfix {
namespace {

// A table file to make: its declaration and path.
struct Arquivo {
  const tables::TableDecl* decl;
  std::string caminho;
};

// Month folder names have two digits: month 3 gives "03".
std::string DoisDigitos(int n) {
  char texto[8];
  std::snprintf(texto, sizeof texto, "%02d", n);
  return texto;
}

bool CriaPasta(const std::string& pasta, std::string* erro) {
  // An existing folder counts as made; GeraBaseDemo creates parents before children (pasta, Dados,
  // year, month).
  if (platform::IsDirectory(pasta)) return true;
  const platform::Status status = platform::MakeDirectory(pasta);
  if (status.ok()) return true;
  *erro = "não foi possível criar a pasta " + pasta + ": " + status.ToString();
  return false;
}

// Creates the file and adds records, keys built once at the end.
bool CriaTabela(const Arquivo& arquivo, const std::vector<tables::Record>& registros,
                std::string* erro) {
  tables::Table tabela;
  tabela.Point(*arquivo.decl, arquivo.caminho);
  // A table without records is created with its keys. One with records is created without them and
  // opened exclusively, so the keys are built once after all adds, inside the same transaction.
  const bool ok = tabela.Create(/*with_keys=*/registros.empty()) &&
                  (registros.empty() || tabela.Open(tables::OpenMode::kExclusive));
  if (!ok) {
    *erro = "não foi possível criar " + arquivo.caminho + ": " + DescreveErro(tabela.error());
    return false;
  }
  if (registros.empty()) return true;
  bool gravado = tabela.BeginTransaction();
  for (const tables::Record& record : registros) {
    // After the first failed Add nothing more is added, and the && chain below skips BuildKeys and
    // Commit so that the table's own error is reported.
    if (!gravado) break;
    gravado = tabela.Add(record);
  }
  gravado = gravado && tabela.BuildKeys() && tabela.Commit();
  if (!gravado) {
    *erro = "não foi possível gravar " + arquivo.caminho + ": " + DescreveErro(tabela.error());
    return false;
  }
  return true;
}

// The tables of a month folder that hold documents, open while they are
// filled one document at a time.
struct TabelaMes {
  const tables::TableDecl* decl;
  bool (*preenche)(const Documento&, int, tables::Record*);  // item: PROD only
  tables::Table tabela;
};

// These wrappers ignore the item index; it lets the one-record-per-document fillers share the
// pointer type of PreencheProd.
bool PreencheNFe(const Documento& d, int, tables::Record* r) { return GeradorDocumentos::PreencheNFe(d, r); }
bool PreencheSit(const Documento& d, int, tables::Record* r) { return GeradorDocumentos::PreencheNFeSit(d, r); }
bool PreencheXml(const Documento& d, int, tables::Record* r) { return GeradorDocumentos::PreencheNFeXML(d, r); }
bool PreencheInfo(const Documento& d, int, tables::Record* r) { return GeradorDocumentos::PreencheNFeInfo(d, r); }

// Creates every month-folder table in pasta; the document tables get
// `quantos` NF-e of the month. Records stream into the files, so the count
// is not bounded by memory; keys are built once at the end.
bool CriaTabelasMes(GeradorDocumentos* gerador, int ano, int mes, int ultimo_dia,
                    const std::string& pasta, int quantos, ResumoGeracao* resumo,
                    std::string* erro) {
  // These five tables get documents; every other month-folder table is created empty, with its
  // keys, in the loop below.
  TabelaMes cheias[] = {
      {&dictionary::DeclaracaoNFe(), PreencheNFe, {}},
      {&dictionary::DeclaracaoProd(), GeradorDocumentos::PreencheProd, {}},
      {&dictionary::DeclaracaoNFeSit(), PreencheSit, {}},
      {&dictionary::DeclaracaoNFeXML(), PreencheXml, {}},
      {&dictionary::DeclaracaoNFeInfo(), PreencheInfo, {}},
  };
  for (const tables::TableDecl* decl : dictionary::Catalogo()) {
    if (decl->location != tables::TableLocation::kMonthFolder) continue;
    bool cheia = false;
    for (const TabelaMes& t : cheias) cheia = cheia || t.decl == decl;
    if (!cheia && !CriaTabela({decl, platform::JoinPath(pasta, decl->file_name)}, {}, erro)) {
      return false;
    }
    // Counts every month-folder table, including the five filled ones, which are only created in
    // the next loop.
    ++resumo->tabelas;
  }
  auto falha = [&](tables::Table& tabela, const std::string& o_que) {
    *erro = o_que + " " + tabela.path() + ": " + DescreveErro(tabela.error());
    return false;
  };
  for (TabelaMes& t : cheias) {
    t.tabela.Point(*t.decl, platform::JoinPath(pasta, t.decl->file_name));
    // All five are open exclusively, each with its own transaction, before the first document is
    // drawn, and stay so until the end.
    if (!t.tabela.Create(/*with_keys=*/false) || !t.tabela.Open(tables::OpenMode::kExclusive) ||
        !t.tabela.BeginTransaction()) {
      return falha(t.tabela, "não foi possível criar");
    }
  }
  for (int n = 1; n <= quantos; ++n) {
    // Each document goes to all five tables before the next is drawn, so its access key ties the
    // NFe, Prod, NFeSit, NFeXML and NFeInfo records together.
    const Documento doc = gerador->Novo(ano, mes, n, ultimo_dia);
    for (TabelaMes& t : cheias) {
      const bool itens = t.decl == &dictionary::DeclaracaoProd();
      // Prod gets one record per item (1 to 3) and the others one per document: with quantos 20,
      // NFe holds 20 records and Prod 20 to 60.
      const int vezes = itens ? static_cast<int>(doc.itens.size()) : 1;
      tables::Record record(*t.decl);
      for (int i = 0; i < vezes; ++i) {
        if (!t.preenche(doc, i, &record)) {
          *erro = "documento de demonstração inválido: " + record.error();
          return false;
        }
        if (!t.tabela.Add(record)) return falha(t.tabela, "não foi possível gravar");
        ++resumo->registros;
      }
    }
  }
  for (TabelaMes& t : cheias) {
    // Keys are built and committed table by table after the last document; the first failure stops
    // the loop and reports that table.
    if (!t.tabela.BuildKeys() || !t.tabela.Commit()) return falha(t.tabela, "não foi possível gravar");
  }
  return true;
}

}  // namespace

bool GeraBaseDemo(const OpcoesGeracao& opcoes, ResumoGeracao* resumo, std::string* erro) {
  *resumo = ResumoGeracao();
  const std::string dados = platform::JoinPath(opcoes.pasta, "Dados");
  // opcoes.hoje is a day number; its civil date gives the last year, the last month and that
  // month's last day.
  const platform::CivilDate hoje = platform::CivilFromDayNumber(opcoes.hoje);

  // Every file to make, so that an existing one stops us before we begin.
  std::vector<Arquivo> arquivos;
  for (const tables::TableDecl* decl : dictionary::Catalogo()) {
    if (decl->location == tables::TableLocation::kDataFolder ||
        decl->location == tables::TableLocation::kBaseFolder) {
      arquivos.push_back({decl, platform::JoinPath(dados, decl->file_name)});
    }
  }
  struct Mes {
    int ano, mes;
    std::string pasta;
  };
  std::vector<Mes> meses;
  // With anos 2 and today in month 3 of year Y, years Y-1 (months 1 to 12) and Y (months 1 to 3)
  // give 15 month folders.
  for (int ano = hoje.year - opcoes.anos + 1; ano <= hoje.year; ++ano) {
    const std::string pasta_ano = platform::JoinPath(dados, std::to_string(ano));
    arquivos.push_back({&dictionary::DeclaracaoConsulteC(),
                        platform::JoinPath(pasta_ano, dictionary::DeclaracaoConsulteC().file_name)});
    const int ultimo = ano == hoje.year ? hoje.month : 12;
    for (int mes = 1; mes <= ultimo; ++mes) {
      meses.push_back({ano, mes, platform::JoinPath(pasta_ano, DoisDigitos(mes))});
      for (const tables::TableDecl* decl : dictionary::Catalogo()) {
        if (decl->location == tables::TableLocation::kMonthFolder) {
          arquivos.push_back({decl, platform::JoinPath(meses.back().pasta, decl->file_name)});
        }
      }
    }
  }
  // Every path is checked before the first folder is made, so a refusal leaves nothing created.
  for (const Arquivo& arquivo : arquivos) {
    if (platform::PathExists(arquivo.caminho)) {
      *erro = arquivo.caminho + " já existe: a base de demonstração só é gerada numa pasta nova";
      return false;
    }
  }

  if (!CriaPasta(opcoes.pasta, erro) || !CriaPasta(dados, erro)) return false;
  for (const Arquivo& arquivo : arquivos) {
    if (arquivo.decl->location == tables::TableLocation::kDataFolder ||
        arquivo.decl->location == tables::TableLocation::kBaseFolder) {
      std::vector<tables::Record> registros;
      if (arquivo.decl == &dictionary::DeclaracaoConfigG()) {
        // What a new installation records at its first start.
        registros.emplace_back(*arquivo.decl);
        if (!registros.back().SetText("CONFIGG:GRUPO", "*CFG MONITOR") ||
            !registros.back().SetText("CONFIGG:VAR", "veltrixpastalocal") ||
            !registros.back().SetText("CONFIGG:CONTEUDO", "1")) {
          *erro = registros.back().error();
          return false;
        }
      } else if (arquivo.decl == &dictionary::DeclaracaoConfigBD()) {
        registros.emplace_back(*arquivo.decl);  // blank: the default folder
      }
      if (!CriaTabela(arquivo, registros, erro)) return false;
      ++resumo->tabelas;
      resumo->registros += static_cast<std::int64_t>(registros.size());
    }
  }

  // One generator serves all months, so each month's documents depend on the draws made for the
  // months before it. The same seed repeats the base only with the same anos, registros and today.
  GeradorDocumentos gerador(opcoes.semente);
  for (int ano = hoje.year - opcoes.anos + 1; ano <= hoje.year; ++ano) {
    const std::string pasta_ano = platform::JoinPath(dados, std::to_string(ano));
    if (!CriaPasta(pasta_ano, erro)) return false;
    if (!CriaTabela({&dictionary::DeclaracaoConsulteC(),
                     platform::JoinPath(pasta_ano, dictionary::DeclaracaoConsulteC().file_name)},
                    {}, erro)) {
      return false;
    }
    ++resumo->tabelas;
  }
  for (const Mes& mes : meses) {
    // Only today's month passes hoje.day as its last day; the other months pass 0, the whole
    // month.
    if (!CriaPasta(mes.pasta, erro) ||
        !CriaTabelasMes(&gerador, mes.ano, mes.mes,
                        // no document of this month dated after today
                        mes.ano == hoje.year && mes.mes == hoje.month ? hoje.day : 0, mes.pasta,
                        opcoes.registros, resumo, erro)) {
      return false;
    }
    ++resumo->pastas_mes;
  }
  return true;
}

}  // namespace tpsfix
