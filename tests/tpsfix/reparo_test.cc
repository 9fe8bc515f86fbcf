// The repair: what it salvages from damaged files, what it leaves out, and
// that it never writes over the origin or leaves half a destination.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "tables/cipher_settings.h"
#include "tables/collations.h"
#include "tables/owner_password.h"
#include "tpsfix/importa.h"
#include "tpsfix/exporta.h"
#include "tpsfix/gerador_documentos.h"
#include "tpsfix/reparo.h"
#include "tpsfix_fixture.h"

namespace tpsfix {
namespace {

using testing::CriaNFe;
using testing::DanificaPagina;
using testing::kPagina;
using testing::ReadBytes;
using testing::Registros;
using testing::TempFolder;
using testing::WriteBytes;

const tables::TableDecl& NFe() { return dictionary::DeclaracaoNFe(); }

class ReparoTest : public ::testing::Test {
 protected:
  // The example file the maintenance creates before it starts the tool.
  void CriaExemplo(const tables::TableDecl& decl) {
    tables::Table tabela;
    tabela.Point(decl, exemplo_);
    ASSERT_TRUE(tabela.Create()) << tabela.error().driver_text;
  }

  // A writer dies inside a transaction on the origin after its changes
  // spilled into the file: the journal beside it holds what the file must
  // get back. (Our engine keeps changes in a large cache; a small one makes
  // them spill.)
  void DeixaTransacaoInterrompida() {
    const pid_t filho = fork();
    if (filho == 0) {
      sqlite3* db = nullptr;
      const std::string sql = tables::CipherKeySql(tables::CurrentOwnerPassword()) +
                              " PRAGMA cache_size = 5; BEGIN;"
                              " DELETE FROM records WHERE _rec % 2 = 0;";
      if (sqlite3_open(origem_.c_str(), &db) != SQLITE_OK ||
          tables::RegisterCollations(db) != SQLITE_OK ||
          sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        _exit(1);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(filho, &status, 0), filho);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(platform::IsRegularFile(origem_ + "-journal"));
  }

  // Files of the folder whose names match mask.
  std::vector<std::string> Arquivos(const std::string& mask) const {
    std::vector<platform::DirEntry> entradas;
    EXPECT_TRUE(platform::ListDirectory(pasta_.path(), mask, platform::ListWhat::kFilesOnly,
                                        &entradas).ok());
    std::vector<std::string> nomes;
    for (const platform::DirEntry& e : entradas) nomes.push_back(e.name);
    return nomes;
  }

  OpcoesReparo Opcoes() const {
    const std::string senha = tables::CurrentOwnerPassword();
    OpcoesReparo o;
    o.origem = {origem_, senha};
    o.destino = {destino_, senha};
    o.exemplo = {exemplo_, senha};
    o.reconstroi_chaves = true;
    return o;
  }

  TempFolder pasta_;
  std::string origem_ = pasta_ / "NFe.tps";
  std::string destino_ = pasta_ / "NFe.tps.tpr";
  std::string exemplo_ = pasta_ / "NFe.tps.tpe";
};

TEST_F(ReparoTest, ADamagedPageLosesOnlyTheRecordsOnIt) {
  const int kRegistros = 3000;
  CriaNFe(origem_, kRegistros);
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  ASSERT_EQ(originais.size(), static_cast<std::size_t>(kRegistros));
  const std::size_t paginas = ReadBytes(origem_).size() / kPagina;
  ASSERT_GT(paginas, 100u);
  DanificaPagina(origem_, paginas / 2);
  const std::string danificado = ReadBytes(origem_);
  CriaExemplo(NFe());

  ResultadoReparo r;
  std::string erro;
  ASSERT_TRUE(Repara(Opcoes(), &r, &erro)) << erro;
  EXPECT_EQ(r.declaracao, &NFe());
  EXPECT_EQ(ReadBytes(origem_), danificado) << "the origin was written to";

  const auto salvos = Registros(NFe(), destino_, "NFE:CHAVEACESSO");
  EXPECT_EQ(static_cast<std::int64_t>(salvos.size()), r.gravados);
  EXPECT_EQ(r.lidos, r.gravados);
  EXPECT_EQ(r.repetidos, 0);
  // The records lost are those of one page: a short run of record numbers
  // (the NNF of these documents), every other one is there unchanged.
  std::vector<std::int64_t> perdidos;
  for (const auto& [chave, record] : originais) {
    const auto achado = salvos.find(chave);
    if (achado == salvos.end()) {
      perdidos.push_back(record.Integer("NFE:NNF"));
    } else {
      EXPECT_EQ(achado->second, record) << chave;
    }
  }
  ASSERT_FALSE(perdidos.empty());
  std::sort(perdidos.begin(), perdidos.end());
  EXPECT_LT(perdidos.size(), 12u) << "more than one page's records were lost";
  EXPECT_EQ(perdidos.back() - perdidos.front() + 1, static_cast<std::int64_t>(perdidos.size()))
      << "the lost records are not one page's run";
  EXPECT_EQ(r.ilegiveis, static_cast<std::int64_t>(perdidos.size()));

  // The destination is a whole table with its keys.
  tables::Table tabela;
  tabela.Point(NFe(), destino_);
  ASSERT_TRUE(tabela.Open(tables::OpenMode::kExclusive));
  EXPECT_TRUE(tabela.CheckIntegrity()) << tabela.error().driver_text;
  tables::Record procura(NFe());
  ASSERT_TRUE(procura.SetText("NFE:CHAVEACESSO", salvos.begin()->first));
  EXPECT_TRUE(tabela.Get("NFE:PK_CHAVEACESSO", &procura)) << tabela.error().driver_text;
  EXPECT_FALSE(platform::PathExists(exemplo_ + ".tpsfix"));
}

TEST_F(ReparoTest, APlainTableWithLongMemosLosesOnlyTheDamagedRecords) {
  // Email.tps has no password; its long texts spill over into pages of
  // their own, so a damaged page may hold the rest of a single record.
  const tables::TableDecl& email = dictionary::DeclaracaoEmail();
  origem_ = pasta_ / "Email.tps";
  destino_ = pasta_ / "Email.tps.tpr";
  exemplo_ = pasta_ / "Email.tps.tpe";
  {
    tables::Table tabela;
    tabela.Point(email, origem_);
    ASSERT_TRUE(tabela.Create());
    ASSERT_TRUE(tabela.Open(tables::OpenMode::kExclusive));
    ASSERT_TRUE(tabela.BeginTransaction());
    tables::Record record(email);
    for (int n = 1; n <= 600; ++n) {
      record.Clear();
      ASSERT_TRUE(record.SetInteger("EMAIL:IDREMETENTE", n));
      ASSERT_TRUE(record.SetText("EMAIL:ASSUNTO", "NF-e " + std::to_string(n)));
      ASSERT_TRUE(record.SetText("EMAIL:TEXTO", std::string(3000 + n, 'a' + n % 26)));
      ASSERT_TRUE(tabela.Add(record));
    }
    ASSERT_TRUE(tabela.Commit());
  }
  const auto originais = Registros(email, origem_);
  DanificaPagina(origem_, ReadBytes(origem_).size() / kPagina / 2);
  CriaExemplo(email);

  ResultadoReparo r;
  std::string erro;
  ASSERT_TRUE(Repara(Opcoes(), &r, &erro)) << erro;  // the owner password is ignored: plain file
  const auto salvos = Registros(email, destino_);
  EXPECT_GT(salvos.size(), originais.size() - 12);
  EXPECT_LT(salvos.size(), originais.size() + 1);
  std::size_t iguais = 0;
  for (const auto& [numero, record] : salvos) {
    // Numbers start again from 1 in the destination: compare by content.
    for (const auto& [n, original] : originais) {
      if (original.Integer("EMAIL:IDREMETENTE") == record.Integer("EMAIL:IDREMETENTE")) {
        EXPECT_EQ(record, original);
        ++iguais;
      }
    }
  }
  EXPECT_EQ(iguais, salvos.size());
}

TEST_F(ReparoTest, ARecordRepeatingAUniqueKeyIsLeftOutAndCounted) {
  CriaNFe(origem_, 30);
  // A load without keys lets 10 repeated access keys in.
  std::ostringstream csv;
  {
    tables::Table tabela;
    tabela.Point(NFe(), origem_);
    ASSERT_TRUE(tabela.Open(tables::OpenMode::kSharedReadOnly));
    std::int64_t n = 0;
    std::string erro;
    ASSERT_TRUE(Exporta(&tabela, csv, &n, &erro)) << erro;
  }
  std::string texto = csv.str();
  std::size_t fim = 0;
  for (int linha = 0; linha <= 10; ++linha) fim = texto.find('\n', fim) + 1;
  std::istringstream dez(texto.substr(0, fim));
  ResultadoImportacao carga;
  std::string erro;
  ASSERT_TRUE(Importa(origem_, NFe(), tables::CurrentOwnerPassword(), dez, true, &carga, &erro))
      << erro;
  ASSERT_EQ(carga.registros, 10);
  CriaExemplo(NFe());

  ResultadoReparo r;
  ASSERT_TRUE(Repara(Opcoes(), &r, &erro)) << erro;
  EXPECT_EQ(r.lidos, 40);
  EXPECT_EQ(r.gravados, 30);
  EXPECT_EQ(r.repetidos, 10);
  EXPECT_EQ(r.perdidos(), 10);
  // The first of each value in file order is the one kept.
  const auto salvos = Registros(NFe(), destino_);
  for (const auto& [numero, record] : salvos) {
    EXPECT_LE(std::stoi(numero), 30) << record.Clipped("NFE:CHAVEACESSO");
  }
}

TEST_F(ReparoTest, ADamagedLastPageHidesTheHighestNumberButNotTheOtherRecords) {
  // Without keys the file's last page is the leaf of the last records, the
  // one the highest record number is found through.
  const int kRegistros = 1500;
  {
    tables::Table tabela;
    tabela.Point(NFe(), origem_);
    ASSERT_TRUE(tabela.Create(/*with_keys=*/false));
    ASSERT_TRUE(tabela.Open(tables::OpenMode::kExclusive));
    ASSERT_TRUE(tabela.BeginTransaction());
    GeradorDocumentos gerador(5);
    tables::Record record(NFe());
    for (int n = 1; n <= kRegistros; ++n) {
      ASSERT_TRUE(GeradorDocumentos::PreencheNFe(gerador.Novo(2026, 12, n), &record));
      ASSERT_TRUE(tabela.Add(record));
    }
    ASSERT_TRUE(tabela.Commit());
  }
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  DanificaPagina(origem_, ReadBytes(origem_).size() / kPagina - 1);
  CriaExemplo(NFe());

  ResultadoReparo r;
  std::string erro;
  ASSERT_TRUE(Repara(Opcoes(), &r, &erro)) << erro;
  EXPECT_GT(r.ultimo_numero, kRegistros) << "the highest number was still readable";
  EXPECT_TRUE(r.perda_incerta) << "nothing tells how many records the last page held";
  const auto salvos = Registros(NFe(), destino_, "NFE:CHAVEACESSO");
  ASSERT_GT(salvos.size(), static_cast<std::size_t>(kRegistros - 12));
  ASSERT_LT(salvos.size(), static_cast<std::size_t>(kRegistros));
  // Exactly the documents numbered 1 .. the count saved are there.
  for (const auto& [chave, record] : originais) {
    const bool esperado = record.Integer("NFE:NNF") <= static_cast<std::int64_t>(salvos.size());
    EXPECT_EQ(salvos.count(chave), esperado ? 1u : 0u) << record.Integer("NFE:NNF");
  }
}

TEST_F(ReparoTest, AnOriginLeftInsideATransactionIsReadAsLastCommitted) {
  CriaNFe(origem_, 200);
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  ASSERT_NO_FATAL_FAILURE(DeixaTransacaoInterrompida());
  const std::string bytes = ReadBytes(origem_);
  const std::string diario = ReadBytes(origem_ + "-journal");
  {
    // Read alone, the file cannot be opened without playing the journal back.
    tables::Table tabela;
    tabela.Point(NFe(), origem_);
    EXPECT_FALSE(tabela.Open(tables::OpenMode::kSharedReadOnly));
    EXPECT_EQ(tabela.error().number, tables::kAccessDenied) << tabela.error().driver_text;
  }
  CriaExemplo(NFe());

  ResultadoReparo r;
  std::string erro;
  ASSERT_TRUE(Repara(Opcoes(), &r, &erro)) << erro;
  EXPECT_EQ(Registros(NFe(), destino_, "NFE:CHAVEACESSO"), originais);
  EXPECT_EQ(ReadBytes(origem_), bytes);
  EXPECT_EQ(ReadBytes(origem_ + "-journal"), diario);
  EXPECT_FALSE(platform::PathExists(destino_ + ".origem" + std::to_string(getpid())));
}

TEST_F(ReparoTest, AnOriginCutShortGivesTheRecordsOfWhatIsLeft) {
  CriaNFe(origem_, 2000);
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  const std::string inteiro = ReadBytes(origem_);
  // An interrupted copy: the first half, not even ending on a page.
  const std::string cortado = inteiro.substr(0, inteiro.size() / 2 + 100);
  testing::WriteBytes(origem_, cortado);
  CriaExemplo(NFe());

  ResultadoReparo r;
  std::string erro;
  ASSERT_TRUE(Repara(Opcoes(), &r, &erro)) << erro;
  EXPECT_EQ(ReadBytes(origem_), cortado);
  const auto salvos = Registros(NFe(), destino_, "NFE:CHAVEACESSO");
  EXPECT_GT(salvos.size(), 400u);
  EXPECT_LT(salvos.size(), 2000u);
  for (const auto& [chave, record] : salvos) {
    ASSERT_EQ(originais.count(chave), 1u) << chave;
    EXPECT_EQ(originais.at(chave), record);
  }
  std::vector<platform::DirEntry> restos;
  ASSERT_TRUE(platform::ListDirectory(pasta_.path(), "*.origem*", platform::ListWhat::kFilesOnly,
                                      &restos).ok());
  EXPECT_TRUE(restos.empty());
}

TEST_F(ReparoTest, TheLossIsNeverUnderstated) {
  struct Caso {
    const char* o_que;
    int registros;
    bool cortado;  // else the records' root page is damaged
  };
  const Caso casos[] = {
      // Nothing can be read: the repair fails, naming what the key counts.
      {"the records' root page damaged", 100, false},
      // The highest record number is cut off with the second half.
      {"cut in half", 400, true},
  };
  CriaExemplo(NFe());
  for (const Caso& c : casos) {
    (void)platform::RemoveFile(origem_);
    (void)platform::RemoveFile(destino_);
    CriaNFe(origem_, c.registros);
    if (c.cortado) {
      const std::string bytes = ReadBytes(origem_);
      WriteBytes(origem_, bytes.substr(0, bytes.size() / 2));
    } else {
      DanificaPagina(origem_, 1);
    }
    ResultadoReparo r;
    std::string erro;
    const bool reparou = Repara(Opcoes(), &r, &erro);
    EXPECT_EQ(reparou, r.lidos > 0) << c.o_que << ": " << erro;
    EXPECT_EQ(platform::PathExists(destino_), reparou) << c.o_que;
    if (!reparou) {
      EXPECT_NE(erro.find(DescrevePerdidos(r)), std::string::npos) << erro;
    }
    const std::int64_t perdidos = c.registros - r.gravados;
    ASSERT_GT(perdidos, 0) << c.o_que;
    // Exact, or a part of the loss with the rest said to be unknown.
    EXPECT_TRUE(r.perdidos() == perdidos || (r.perda_incerta && r.perdidos() < perdidos))
        << c.o_que << ": " << DescrevePerdidos(r) << "; lost in truth: " << perdidos;
    EXPECT_EQ(DescrevePerdidos(r).find("perdidos: 0"), std::string::npos) << c.o_que;
    EXPECT_EQ(r.paginas_presentes < r.paginas, c.cortado) << c.o_que;
    if (c.cortado) {
      EXPECT_NE(DescrevePerdidos(r).find(" das " + std::to_string(r.paginas) + " páginas"),
                std::string::npos)
          << DescrevePerdidos(r);
    }
  }
}

TEST_F(ReparoTest, AnEmptyTableIsRepairedIntoAnEmptyTable) {
  // Nothing read, and nothing lost: no failure.
  CriaNFe(origem_, 0);
  CriaExemplo(NFe());
  ResultadoReparo r;
  std::string erro;
  ASSERT_TRUE(Repara(Opcoes(), &r, &erro)) << erro;
  EXPECT_EQ(r.lidos, 0);
  EXPECT_EQ(DescrevePerdidos(r).rfind("Registros perdidos: 0 (", 0), 0u) << DescrevePerdidos(r);
  EXPECT_TRUE(Registros(NFe(), destino_).empty());
}

TEST_F(ReparoTest, OriginsThatCannotBeReadFailWithoutWritingAnything) {
  // A database of another program.
  const std::string estranho = pasta_ / "estranho.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(estranho.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // A table of another declaration under the name.
  const std::string outra = pasta_ / "Prod.tps";
  {
    tables::Table tabela;
    tabela.Point(dictionary::DeclaracaoProd(), outra);
    ASSERT_TRUE(tabela.Create());
  }
  std::mt19937 aleatorio(3);
  std::string aleatorios(3 * kPagina, '\0');
  for (char& c : aleatorios) c = static_cast<char>(aleatorio());

  struct Caso {
    const char* o_que;
    std::string bytes;
    const char* trecho;
  };
  const Caso casos[] = {
      {"0 bytes", "", "erro 36"},
      {"random bytes", aleatorios, "erro 36"},
      {"another program's database", ReadBytes(estranho), "erro 36"},
      {"another table", ReadBytes(outra), "erro 47"},
      {"zeros", std::string(3 * kPagina, '\0'), "erro 36"},
  };
  CriaExemplo(NFe());
  WriteBytes(destino_, "repaired earlier");  // an old destination stays as it was
  for (const Caso& c : casos) {
    WriteBytes(origem_, c.bytes);
    ResultadoReparo r;
    std::string erro;
    EXPECT_FALSE(Repara(Opcoes(), &r, &erro)) << c.o_que;
    EXPECT_NE(erro.find(c.trecho), std::string::npos) << c.o_que << ": " << erro;
    EXPECT_EQ(ReadBytes(origem_), c.bytes) << c.o_que;
    EXPECT_EQ(ReadBytes(destino_), "repaired earlier") << c.o_que;
    std::vector<platform::DirEntry> restos;
    ASSERT_TRUE(platform::ListDirectory(pasta_.path(), "*.tpsfix*", platform::ListWhat::kFilesOnly,
                                        &restos).ok());
    EXPECT_TRUE(restos.empty()) << c.o_que << ": " << restos.front().name;
  }
}

TEST_F(ReparoTest, RefusesAMissingExampleAndADestinationThatIsTheOrigin) {
  CriaNFe(origem_, 5);
  const std::string bytes = ReadBytes(origem_);
  ResultadoReparo r;
  std::string erro;
  EXPECT_FALSE(Repara(Opcoes(), &r, &erro));
  EXPECT_NE(erro.find("exemplo"), std::string::npos) << erro;

  CriaExemplo(NFe());
  OpcoesReparo sobre_origem = Opcoes();
  sobre_origem.destino.caminho = origem_;
  EXPECT_FALSE(Repara(sobre_origem, &r, &erro));
  EXPECT_NE(erro.find("não pode ser a origem"), std::string::npos) << erro;
  EXPECT_EQ(ReadBytes(origem_), bytes);

  OpcoesReparo senha_errada = Opcoes();
  senha_errada.origem.senha = tables::EarlierOwnerPassword();
  EXPECT_FALSE(Repara(senha_errada, &r, &erro));
  EXPECT_NE(erro.find("erro 36"), std::string::npos) << erro;
  EXPECT_FALSE(platform::PathExists(destino_));
}

TEST_F(ReparoTest, ADestinationAnotherProcessHasOpenIsNotReplaced) {
  CriaNFe(origem_, 20);
  CriaExemplo(NFe());
  CriaNFe(destino_, 5, /*semente=*/9);
  int pronto[2];
  int segue[2];
  ASSERT_EQ(pipe(pronto), 0);
  ASSERT_EQ(pipe(segue), 0);
  const pid_t filho = fork();
  if (filho == 0) {
    // A load into the destination, stopped inside its transaction until the
    // repair has run.
    close(pronto[0]);
    close(segue[1]);
    tables::Table tabela;
    tabela.Point(NFe(), destino_);
    bool ok = tabela.Open(tables::OpenMode::kShared) && tabela.BeginTransaction();
    GeradorDocumentos gerador(11);
    tables::Record record(NFe());
    for (int n = 1; ok && n <= 3; ++n) {
      ok = GeradorDocumentos::PreencheNFe(gerador.Novo(2026, 11, n), &record) &&
           tabela.Add(record);
    }
    char c = ok ? '1' : '0';
    ok = write(pronto[1], &c, 1) == 1 && ok;
    ok = read(segue[0], &c, 1) == 1 && ok;
    ok = ok && tabela.Commit();
    tabela.Close();
    _exit(ok ? 0 : 1);
  }
  close(pronto[1]);
  close(segue[0]);
  char c = 0;
  ASSERT_EQ(read(pronto[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  ASSERT_TRUE(platform::IsRegularFile(destino_ + "-journal"));

  ResultadoReparo r;
  std::string erro;
  const bool reparou = Repara(Opcoes(), &r, &erro);
  EXPECT_EQ(write(segue[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(filho, &status, 0), filho);
  close(pronto[0]);
  close(segue[1]);
  EXPECT_FALSE(reparou);
  EXPECT_NE(erro.find("aberto"), std::string::npos) << erro;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the load failed";
  EXPECT_EQ(Registros(NFe(), destino_).size(), 8u);
  EXPECT_TRUE(Arquivos("*.tpsfix*").empty());
}

TEST_F(ReparoTest, LeavesNoWorkFilesAndRemovesThoseOfKilledRuns) {
  // Killed repairs into this destination left work files; the name may be
  // in another letter case, written by another computer.
  const pid_t morto = fork();
  if (morto == 0) _exit(0);
  ASSERT_EQ(waitpid(morto, nullptr, 0), morto);
  const std::string m = std::to_string(morto);
  const std::vector<std::string> abandonados = {
      destino_ + ".tpsfix" + m, destino_ + ".tpsfix" + m + "-journal", destino_ + ".origem" + m,
      (pasta_ / ("nfe.TPS.TPR.tpsfix" + m + ".new" + m))};
  for (const std::string& a : abandonados) WriteBytes(a, "sobra");
  ASSERT_TRUE(platform::SetReadOnly(destino_ + ".origem" + m).ok());
  // Kept: one of a process that still runs here, and one that some process
  // holds open (a repair on another computer, whose id means nothing here).
  const std::string vivo = destino_ + ".tpsfix" + std::to_string(getppid());
  WriteBytes(vivo, "em uso");
  const std::string aberto = destino_ + ".origem" + m + "0";
  CriaNFe(aberto, 1);
  tables::Table em_uso;
  em_uso.Point(NFe(), aberto);
  ASSERT_TRUE(em_uso.Open(tables::OpenMode::kSharedReadOnly));

  // The origin is read-only and has a transaction to undo: it is read from
  // a copy, which goes away with the repair.
  CriaNFe(origem_, 200);
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  ASSERT_NO_FATAL_FAILURE(DeixaTransacaoInterrompida());
  ASSERT_TRUE(platform::SetReadOnly(origem_).ok());
  CriaExemplo(NFe());

  ResultadoReparo r;
  std::string erro;
  ASSERT_TRUE(Repara(Opcoes(), &r, &erro)) << erro;
  EXPECT_EQ(Registros(NFe(), destino_, "NFE:CHAVEACESSO"), originais);
  for (const std::string& a : abandonados) EXPECT_FALSE(platform::PathExists(a)) << a;
  EXPECT_TRUE(platform::PathExists(vivo));
  EXPECT_TRUE(platform::PathExists(aberto));
  const std::vector<std::string> restos = Arquivos("*.tpr.*");
  EXPECT_EQ(restos.size(), 2u) << ::testing::PrintToString(restos);
}

}  // namespace
}  // namespace tpsfix
