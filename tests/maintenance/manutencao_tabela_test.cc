// The maintenance of one table file against real table files and the built
// table tool: reindex, repair of a damaged page, the duplicate sweep, the
// owner-password conversion, another layout, a busy table and bad input.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/declaracoes.h"
#include "maintenance/manutencao_tabela.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/lancador.h"
#include "support/faulty_file_system.h"
#include "tables/csv.h"
#include "tables/field_text.h"
#include "support/test_env.h"
#include "support/utilitario_fixture.h"
#include "tables/owner_password.h"
#include "tables/salvage.h"
#include "dictionary/catalogo.h"
#include "tpsfix/tpsfix_fixture.h"

namespace maintenance {
namespace {

using tpsfix::testing::CriaNFe;
using tpsfix::testing::DanificaPagina;
using tpsfix::testing::kPagina;
using tpsfix::testing::ReadBytes;
using tpsfix::testing::Registros;
using tpsfix::testing::WriteBytes;

constexpr const char* kChave = "NFE:CHAVEACESSO";

class ManutencaoTabelaTest : public test_support::UtilitarioTest {
 protected:
  ManutencaoTabelaTest() {
    glo.Componentes["tpsfix.exe"] = TPSFIX_PROGRAMA;
    glo.Componentes["quorvist.exe"] = REGISTRA_LINHA;
    DaTempoAosProcessos();
    setenv("REGISTRA_LINHA_ARQUIVO", linhas.c_str(), 1);
  }
  ~ManutencaoTabelaTest() override { unsetenv("REGISTRA_LINHA_ARQUIVO"); }

  ResultadoTabela Executa(const std::string& caminho, TipoManutencao tipo,
                          platform::FileSystem& fs = platform::DefaultFileSystem()) {
    ManutencaoTabela manutencao(glo, util, clock, lancador, fs);
    return manutencao.Executa(caminho, tipo);
  }

  // A shell script standing in for the table tool.
  std::string Script(const std::string& nome, const std::string& corpo) {
    const std::string caminho = pasta / nome;
    Escreve(caminho, "#!/bin/sh\n" + corpo + "\n");
    EXPECT_EQ(chmod(caminho.c_str(), 0755), 0);
    return caminho;
  }

  static std::vector<std::int64_t> NumerosDosRegistros(const std::string& caminho) {
    tables::Table tabela;
    tabela.Point(dictionary::DeclaracaoNFe(), caminho);
    EXPECT_TRUE(tabela.Open(tables::OpenMode::kSharedReadOnly)) << tabela.error().driver_text;
    EXPECT_TRUE(tabela.SetOrder());
    std::vector<std::int64_t> numeros;
    tables::Record registro(dictionary::DeclaracaoNFe());
    while (tabela.Next(&registro)) numeros.push_back(tabela.current_record_number());
    return numeros;
  }

  // Runs the table tool with argumentos; its exit code.
  static int Tpsfix(const std::string& argumentos) {
    const std::string comando = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TPSFIX_PROGRAMA +
                                " " + argumentos + " >/dev/null";
    return std::system(comando.c_str());
  }

  // NFe.tps with 20 records followed, unkeyed, by a copy of each whose NATOP
  // differs (quotes and a comma in it), as a load without keys leaves it.
  // The copies' full records, in file order.
  std::vector<tables::Record> CriaDuplicatas(const std::string& caminho) {
    CriaNFe(caminho, 20);
    const std::string csv = caminho + ".export.csv";
    EXPECT_EQ(Tpsfix("exporta " + caminho + " --saida " + csv), 0);
    std::vector<std::vector<std::string>> linhas = LeCsv(csv);
    const tables::TableDecl& decl = dictionary::DeclaracaoNFe();
    const int natop = tables::Record(decl).FieldIndex("NFE:NATOP");
    std::string texto;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
      if (i > 0) linhas[i][natop] = "cópia \"" + std::to_string(i) + "\", outra";
      texto += tables::LinhaCsv(linhas[i]);
    }
    Escreve(csv, texto);
    EXPECT_EQ(Tpsfix("importa " + caminho + " " + csv + " --sem-chaves"), 0);
    EXPECT_TRUE(platform::RemoveFile(csv, platform::DefaultFileSystem()).ok());

    tables::Table t;
    t.Point(decl, caminho);
    EXPECT_TRUE(t.Open(tables::OpenMode::kSharedReadOnly));
    std::vector<tables::Record> copias;
    for (std::int64_t n = 21; n <= 40; ++n) {
      tables::Record registro(decl);
      EXPECT_TRUE(t.ReadRecordNumber(n, &registro)) << n;
      copias.push_back(registro);
    }
    return copias;
  }

  static std::vector<std::vector<std::string>> LeCsv(const std::string& caminho) {
    std::istringstream entrada(Le(caminho));
    tables::LeitorCsv leitor(entrada);
    std::vector<std::vector<std::string>> linhas;
    std::vector<std::string> campos;
    while (leitor.Proximo(&campos)) linhas.push_back(campos);
    EXPECT_EQ(leitor.erro(), "");
    return linhas;
  }

  static bool ChavesConstruidas(const std::string& caminho) {
    tables::Table tabela;
    tabela.Point(dictionary::DeclaracaoNFe(), caminho);
    std::vector<std::string> faltam;
    return tabela.Open(tables::OpenMode::kSharedReadOnly) && tabela.MissingKeys(&faltam) &&
           faltam.empty() && tabela.CheckIntegrity();
  }

  std::string tabela = pasta / "NFe.tps";
  std::string linhas = pasta / "linhas.txt";
  // The starts of one program, "program command line" each, in order.
  std::vector<std::string> Iniciados(const std::string& programa) {
    std::vector<std::string> iniciados;
    for (const std::string& linha : machine.processes().started) {
      if (linha.rfind(programa + " ", 0) == 0) iniciados.push_back(linha);
    }
    return iniciados;
  }
  // The table tool's starts, and Quorvist's (the launcher's).
  std::vector<std::string> Tpsfix() { return Iniciados(TPSFIX_PROGRAMA); }
  std::vector<std::string> Quorvist() { return Iniciados(REGISTRA_LINHA); }

  runtime::Lancador lancador{glo, util};
};

TEST_F(ManutencaoTabelaTest, ATableOutsideTheCatalogueIsLeftAlone) {
  const std::string processo = pasta / "Process.tps";
  Escreve(processo, "qualquer coisa");
  const ResultadoTabela r = Executa(processo, TipoManutencao::kFixarCorrigir);
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.reconhecida);
  EXPECT_EQ(Le(processo), "qualquer coisa");
  EXPECT_TRUE(Tpsfix().empty());
}

TEST_F(ManutencaoTabelaTest, ReindexRebuildsKeysLeftUnbuiltAndKeepsEveryRecord) {
  CriaNFe(tabela, 30);
  const auto antes = Registros(dictionary::DeclaracaoNFe(), tabela, kChave);
  {
    // Keys left out: writes are refused with 46 until they are built.
    tables::Table t;
    t.Point(dictionary::DeclaracaoNFe(), tabela);
    ASSERT_TRUE(t.Open(tables::OpenMode::kExclusive));
    ASSERT_TRUE(t.DropKeys());
  }
  ASSERT_FALSE(ChavesConstruidas(tabela));

  const ResultadoTabela r = Executa(tabela, TipoManutencao::kReindexar);
  EXPECT_TRUE(r.ok()) << r.erro;
  EXPECT_FALSE(r.reparada);
  EXPECT_TRUE(ChavesConstruidas(tabela));
  const auto depois = Registros(dictionary::DeclaracaoNFe(), tabela, kChave);
  ASSERT_EQ(depois.size(), antes.size());
  for (const auto& [chave, registro] : antes) {
    ASSERT_TRUE(depois.count(chave)) << chave;
    EXPECT_EQ(depois.at(chave).Text("NFE:VALOR"), registro.Text("NFE:VALOR")) << chave;
  }
  EXPECT_FALSE(platform::PathExists(tabela + ".001"));
  EXPECT_TRUE(Tpsfix().empty());
}

TEST_F(ManutencaoTabelaTest, ADamagedTableIsRepairedByTheToolAndEachRepairKeepsTheDamagedCopy) {
  CriaNFe(tabela, 2500);
  const auto originais = Registros(dictionary::DeclaracaoNFe(), tabela, kChave);

  for (const char* salva : {".001", ".002"}) {
    SCOPED_TRACE(salva);
    DanificaPagina(tabela, ReadBytes(tabela).size() / kPagina / 2);
    const std::string danificada = ReadBytes(tabela);
    machine.processes().started.clear();

    // What the tool can read of the damaged file, worked out apart.
    const std::string exemplo = pasta / "exemplo.tps";
    const std::string lidos = pasta / "lidos.tps";
    {
      tables::Table t;
      t.Point(dictionary::DeclaracaoNFe(), exemplo);
      ASSERT_TRUE(t.Create());
    }
    const std::string senha = tables::CurrentOwnerPassword();
    tables::SalvageOptions opcoes{{tabela, senha}, {lidos, senha}, {exemplo, senha},
                                  dictionary::ProcuraRotulo};
    const tables::SalvageResult salvos = tables::Salvage(opcoes, platform::DefaultFileSystem());
    ASSERT_TRUE(salvos.ok());
    ASSERT_GT(salvos.unreadable, 0);

    const ResultadoTabela r = Executa(tabela, TipoManutencao::kReindexar);
    EXPECT_TRUE(r.ok()) << r.erro;
    EXPECT_TRUE(r.reparada);
    EXPECT_EQ(r.salva, tabela + salva);
    EXPECT_TRUE(ReadBytes(tabela + salva) == danificada);
    ASSERT_EQ(Tpsfix().size(), 1u);
    EXPECT_NE(Tpsfix()[0].find(" /K /A /E:" + tabela + ".tpe?" + senha),
              std::string::npos)
        << Tpsfix()[0];
    EXPECT_TRUE(ChavesConstruidas(tabela));
    const auto reparados = Registros(dictionary::DeclaracaoNFe(), tabela, kChave);
    EXPECT_EQ(static_cast<std::int64_t>(reparados.size()), salvos.written);
    for (const auto& [chave, registro] : reparados) {
      ASSERT_TRUE(originais.count(chave)) << chave;
      EXPECT_EQ(originais.at(chave).Text("NFE:VALOR"), registro.Text("NFE:VALOR"));
    }
    EXPECT_FALSE(platform::PathExists(tabela + ".tpe"));
    EXPECT_FALSE(platform::PathExists(tabela + ".tpr"));
    ASSERT_TRUE(platform::RemoveFile(exemplo, platform::DefaultFileSystem()).ok());
    ASSERT_TRUE(platform::RemoveFile(lidos, platform::DefaultFileSystem()).ok());
  }
}

TEST_F(ManutencaoTabelaTest, DuplicatesLoadedWithoutKeysLeaveOnlyTheFirstOfEachValue) {
  CriaNFe(tabela, 20);
  const std::string csv = pasta / "nfe.csv";
  for (const std::string& argumentos :
       {"exporta " + tabela + " --saida " + csv, "importa " + tabela + " " + csv + " --sem-chaves"}) {
    const std::string comando = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TPSFIX_PROGRAMA +
                                " " + argumentos + " >/dev/null";
    ASSERT_EQ(std::system(comando.c_str()), 0) << argumentos;
  }
  ASSERT_EQ(NumerosDosRegistros(tabela).size(), 40u);

  const ResultadoTabela r = Executa(tabela, TipoManutencao::kReindexar);
  EXPECT_TRUE(r.ok()) << r.erro;
  std::vector<std::int64_t> primeiros;
  for (std::int64_t n = 1; n <= 20; ++n) primeiros.push_back(n);
  EXPECT_EQ(NumerosDosRegistros(tabela), primeiros);
  EXPECT_TRUE(ChavesConstruidas(tabela));
}

// What the sweep deletes goes first, whole, to a CSV beside the table that
// the table tool loads again; an earlier file of the day is never replaced.
TEST_F(ManutencaoTabelaTest, TheSweepKeepsWhatItRemovesInACsvThatLoadsBack) {
  const std::vector<tables::Record> copias = CriaDuplicatas(tabela);
  const std::string do_dia = tabela + ".removidos-2026-12-11.csv";
  Escreve(do_dia, "de uma manutenção anterior");

  const ResultadoTabela r = Executa(tabela, TipoManutencao::kReindexar);
  EXPECT_TRUE(r.ok()) << r.erro;
  EXPECT_EQ(NumerosDosRegistros(tabela).size(), 20u);
  EXPECT_EQ(Le(do_dia), "de uma manutenção anterior");
  ASSERT_EQ(r.removidos, tabela + ".removidos-2026-12-11-2.csv");

  const tables::TableDecl& decl = dictionary::DeclaracaoNFe();
  const auto linhas = LeCsv(r.removidos);
  ASSERT_EQ(linhas.size(), copias.size() + 1);
  for (std::size_t c = 0; c < decl.fields.size(); ++c) {
    EXPECT_EQ(linhas[0][c], tables::NomeColuna(decl, decl.fields[c]));
  }
  for (std::size_t i = 0; i < copias.size(); ++i) {
    ASSERT_EQ(linhas[i + 1].size(), decl.fields.size()) << i;
    for (std::size_t c = 0; c < decl.fields.size(); ++c) {
      EXPECT_EQ(linhas[i + 1][c], tables::TextoDoCampo(copias[i], static_cast<int>(c)))
          << i << " " << decl.fields[c].name;
    }
  }
  // Loaded into a table of its own, it gives the removed records back.
  const std::string volta = pasta / "volta";
  ASSERT_TRUE(platform::MakeDirectory(volta).ok());
  const std::string outra = volta + "/NFe.tps";
  ASSERT_EQ(Tpsfix("importa " + outra + " " + r.removidos), 0);
  const auto voltaram = Registros(decl, outra, kChave);
  ASSERT_EQ(voltaram.size(), copias.size());
  for (const tables::Record& copia : copias) {
    const std::string chave = copia.Clipped(kChave);
    ASSERT_TRUE(voltaram.count(chave)) << chave;
    EXPECT_EQ(voltaram.at(chave).Text("NFE:NATOP"), copia.Text("NFE:NATOP"));
  }
}

// Every file call of writing the removed records made to fail in turn: the
// table is reported; before the deletion it keeps every record and no file,
// whole or partial, stays; once the deletion is committed (the CSV's own
// write failed) the records wait in the pending file, which the next run
// publishes.
TEST_F(ManutencaoTabelaTest, AFailingWriteOfTheRemovedRecordsDeletesNothing) {
  std::vector<platform::testing::FileCall> limpa;
  {
    platform::testing::TempFolder folder;
    const std::string c = folder / "NFe.tps";
    CriaDuplicatas(c);
    platform::testing::FaultyFileSystem fs;
    const ResultadoTabela r = Executa(c, TipoManutencao::kReindexar, fs);
    ASSERT_TRUE(r.ok()) << r.erro;
    EXPECT_EQ(r.removidos, c + ".removidos-2026-12-11.csv");
    limpa = fs.calls();
  }
  ASSERT_FALSE(limpa.empty());
  int falharam = 0;
  int falharam_ao_gravar = 0;
  int publicacoes_falhas = 0;
  for (const platform::testing::FaultRun& falha : platform::testing::EveryFault(limpa)) {
    SCOPED_TRACE(platform::testing::Describe(falha));
    platform::testing::TempFolder folder;
    const std::string c = folder / "NFe.tps";
    CriaDuplicatas(c);
    platform::testing::FaultyFileSystem fs(falha.call, falha.fault);
    const ResultadoTabela r = Executa(c, TipoManutencao::kReindexar, fs);
    if (r.ok()) {
      // A short write is carried on by the next one.
      EXPECT_EQ(LeCsv(r.removidos).size(), 21u);
      EXPECT_EQ(NumerosDosRegistros(c).size(), 20u);
      continue;
    }
    ++falharam;
    // The table's own open goes through the same file system: a failure
    // there stops the step before the sweep, one later stops the CSV.
    const bool ao_abrir = r.erro.rfind("(1) Erro ao abrir a tabela: 90-", 0) == 0;
    const bool ao_gravar = r.erro.rfind("Erro ao gravar os registros removidos em " + c +
                                            ".removidos-2026-12-11.csv: ",
                                        0) == 0;
    EXPECT_TRUE(ao_abrir || ao_gravar) << r.erro;
    if (ao_gravar) ++falharam_ao_gravar;
    EXPECT_EQ(r.removidos, "");
    if (NumerosDosRegistros(c).size() == 40u) {
      EXPECT_EQ(Nomes(folder.path()), std::vector<std::string>{"NFe.tps"});
      continue;
    }
    ++publicacoes_falhas;
    EXPECT_EQ(NumerosDosRegistros(c).size(), 20u);
    EXPECT_EQ(Nomes(folder.path()),
              (std::vector<std::string>{"NFe.tps", "NFe.tps.removidos-pendentes"}));
    const ResultadoTabela depois = Executa(c, TipoManutencao::kReindexar);
    EXPECT_TRUE(depois.ok()) << depois.erro;
    EXPECT_EQ(depois.removidos, c + ".removidos-2026-12-11.csv");
    EXPECT_EQ(LeCsv(depois.removidos).size(), 21u);
    EXPECT_EQ(Nomes(folder.path()),
              (std::vector<std::string>{"NFe.tps", "NFe.tps.removidos-2026-12-11.csv"}));
  }
  EXPECT_GT(publicacoes_falhas, 0);
  EXPECT_GT(falharam, 0);
  EXPECT_GT(falharam_ao_gravar, 0);
}

// The sweep compares as the key does: without letter case for a NOCASE key;
// records with a blank value are not in an OPT key and all stay.
// The sweep killed right after each of its file calls, then run again:
// every record is in the table or in one published CSV, never in both, never
// in two CSV files, and no pending file stays.
TEST_F(ManutencaoTabelaTest, ASweepKilledAnywhereListsEachRemovedRecordOnceAndOnlyWhenRemoved) {
  int antes_da_remocao = 0;
  int depois_da_remocao = 0;
  for (int chamada = 1;; ++chamada) {
    SCOPED_TRACE("morto após a chamada " + std::to_string(chamada));
    ASSERT_LT(chamada, 200);
    platform::testing::TempFolder folder;
    const std::string c = folder / "NFe.tps";
    const std::vector<tables::Record> copias = CriaDuplicatas(c);
    const platform::testing::ChildEnd fim =
        platform::testing::RunCrashingAfter(chamada, [&](platform::FileSystem& fs) {
          (void)Executa(c, TipoManutencao::kReindexar, fs);
        });
    ASSERT_NE(fim, platform::testing::ChildEnd::kOther);
    const std::size_t restantes = NumerosDosRegistros(c).size();
    ASSERT_TRUE(restantes == 20u || restantes == 40u) << restantes;
    ++(restantes == 40u ? antes_da_remocao : depois_da_remocao);

    EXPECT_TRUE(ConcluiTrabalhosInterrompidos(folder.path(), platform::DefaultFileSystem()).empty());
    const ResultadoTabela r = Executa(c, TipoManutencao::kReindexar);
    EXPECT_TRUE(r.ok()) << r.erro;
    EXPECT_EQ(NumerosDosRegistros(c).size(), 20u);
    EXPECT_TRUE(ChavesConstruidas(c));
    // Work files of the killed run go a minute later; nothing else stays.
    std::vector<std::string> nomes;
    for (const std::string& nome : Nomes(folder.path())) {
      if (platform::WorkFileProcess(nome) == 0) nomes.push_back(nome);
    }
    EXPECT_EQ(nomes, (std::vector<std::string>{"NFe.tps", "NFe.tps.removidos-2026-12-11.csv"}));
    const auto linhas = LeCsv(c + ".removidos-2026-12-11.csv");
    ASSERT_EQ(linhas.size(), copias.size() + 1);
    const int natop = copias[0].FieldIndex("NFE:NATOP");
    for (std::size_t i = 0; i < copias.size(); ++i) {
      EXPECT_EQ(linhas[i + 1][natop], tables::TextoDoCampo(copias[i], natop)) << i;
    }
    if (fim == platform::testing::ChildEnd::kFinished) break;
  }
  EXPECT_GT(antes_da_remocao, 0);
  EXPECT_GT(depois_da_remocao, 0);
}

TEST_F(ManutencaoTabelaTest, TheSweepComparesAsTheKeyDoes) {
  const tables::TableDecl& decl = dictionary::DeclaracaoEmitente();
  const std::string emitente = pasta / "Emitente.tps";
  {
    tables::Table t;
    t.Point(decl, emitente);
    ASSERT_TRUE(t.Create(false));
    ASSERT_TRUE(t.Open(tables::OpenMode::kExclusive));
    for (const char* cnpj : {"ab1", "", "AB1", "cd2", "", "Ab1", "cd2 "}) {
      tables::Record r(decl);
      ASSERT_TRUE(r.SetText("EMITENTE:CNPJ", cnpj));
      ASSERT_TRUE(t.Add(r)) << t.error().driver_text;
    }
  }
  const ResultadoTabela r = Executa(emitente, TipoManutencao::kReindexar);
  EXPECT_TRUE(r.ok()) << r.erro;
  tables::Table t;
  t.Point(decl, emitente);
  ASSERT_TRUE(t.Open(tables::OpenMode::kSharedReadOnly));
  ASSERT_TRUE(t.SetOrder());
  std::vector<std::int64_t> numeros;
  tables::Record registro(decl);
  while (t.Next(&registro)) numeros.push_back(t.current_record_number());
  EXPECT_EQ(numeros, (std::vector<std::int64_t>{1, 2, 4, 5}));
  std::vector<std::string> faltam;
  EXPECT_TRUE(t.MissingKeys(&faltam) && faltam.empty());
}

// A first page damaged past its salt keeps the file from opening, as a
// wrong password does; but its other pages decrypt: it is repaired with
// every record, and the owner conversion is not started.
TEST_F(ManutencaoTabelaTest, ADamagedFirstPageIsRepairedNotHandedToQuorvist) {
  CriaNFe(tabela, 300);
  const auto originais = Registros(dictionary::DeclaracaoNFe(), tabela, kChave);
  std::string bytes = ReadBytes(tabela);
  for (int i = 0; i < 50; ++i) bytes[200 + i] ^= 0x5A;
  WriteBytes(tabela, bytes);

  const ResultadoTabela r = Executa(tabela, TipoManutencao::kReindexar);
  EXPECT_TRUE(r.ok()) << r.erro;
  EXPECT_TRUE(r.reparada);
  EXPECT_TRUE(Quorvist().empty());
  EXPECT_EQ(Tpsfix().size(), 1u);
  EXPECT_TRUE(ReadBytes(tabela + ".001") == bytes);
  EXPECT_EQ(Registros(dictionary::DeclaracaoNFe(), tabela, kChave), originais);
  EXPECT_TRUE(ChavesConstruidas(tabela));
}

TEST_F(ManutencaoTabelaTest, ATableUnderAnotherPasswordIsHandedToQuorvist) {
  {
    tables::Table t;
    t.Point(dictionary::DeclaracaoNFe(), tabela);
    t.SetPassword("outra senha");
    ASSERT_TRUE(t.Create());
  }
  // The launcher starts the stand-in, which converts nothing: the second
  // attempt still finds 36 and the table is reported.
  ResultadoTabela r = Executa(tabela, TipoManutencao::kReindexar);
  EXPECT_EQ(r.status, "Falha");
  EXPECT_EQ(r.erro.rfind("(1) Erro ao abrir a tabela: 36-", 0), 0u) << r.erro;
  const std::string linha = Le(linhas);
  const std::string esperado = "ConverteOwners=" + std::to_string(test_support::Hoje()) +
                               "\ttabela=" + tabela + "\t";
  EXPECT_NE(linha.find(esperado), std::string::npos) << linha;
  EXPECT_EQ(Quorvist().size(), 1u);

  // A Quorvist that converts the table: the second attempt reindexes it.
  machine.processes().started.clear();
  machine.processes().answers[platform::FileName(REGISTRA_LINHA)] = [&](const std::string&) {
    tables::Table t;
    t.Point(dictionary::DeclaracaoNFe(), tabela);
    t.SetPassword("outra senha");
    return t.Open(tables::OpenMode::kExclusive) &&
                   t.ChangePassword(tables::CurrentOwnerPassword())
               ? 0
               : 1;
  };
  r = Executa(tabela, TipoManutencao::kReindexar);
  EXPECT_TRUE(r.ok()) << r.erro;
  EXPECT_EQ(Quorvist().size(), 1u);
  EXPECT_TRUE(ChavesConstruidas(tabela));
}

TEST_F(ManutencaoTabelaTest, AnotherLayoutDeletesOnlyTheIssuerTable) {
  const std::string emitente = pasta / "emitente.tps";
  for (const std::string& caminho : {emitente, tabela}) {
    tables::Table t;
    t.Point(dictionary::DeclaracaoProd(), caminho);
    ASSERT_TRUE(t.Create());
  }
  ResultadoTabela r = Executa(emitente, TipoManutencao::kReindexar);
  EXPECT_TRUE(r.ok()) << r.erro;
  EXPECT_TRUE(r.excluida);
  EXPECT_FALSE(platform::PathExists(emitente));

  const std::string antes = ReadBytes(tabela);
  r = Executa(tabela, TipoManutencao::kReindexar);
  EXPECT_EQ(r.status, "Falha");
  EXPECT_EQ(r.erro.rfind("(1) Erro ao abrir a tabela: 47-", 0), 0u) << r.erro;
  EXPECT_EQ(ReadBytes(tabela), antes);
}

TEST_F(ManutencaoTabelaTest, ATableHeldByAnotherOpenIsReportedAfterFiveTries) {
  CriaNFe(tabela, 5);
  struct Caso {
    tables::OpenMode outro;
    const char* mensagem;
    std::int64_t espera_ms;
  };
  // Held shared, the write test passes and the exclusive open fails; held
  // exclusively, even the first open fails.
  for (const Caso& caso : {Caso{tables::OpenMode::kSharedReadOnly, "(2) Erro ao abrir a tabela: 5-", 10000},
                           Caso{tables::OpenMode::kExclusive, "(1) Erro ao abrir a tabela: 5-", 0}}) {
    tables::Table outro;
    outro.Point(dictionary::DeclaracaoNFe(), tabela);
    ASSERT_TRUE(outro.Open(caso.outro));
    const std::int64_t inicio = clock.paused_ms();
    const ResultadoTabela r = Executa(tabela, TipoManutencao::kReindexar);
    EXPECT_EQ(r.status, "Falha");
    EXPECT_EQ(r.erro.rfind(caso.mensagem, 0), 0u) << r.erro;
    EXPECT_EQ(clock.paused_ms() - inicio, caso.espera_ms);
    EXPECT_EQ(r.duracao_ms, caso.espera_ms);  // the step is timed on the clock it waits on
  }
  EXPECT_EQ(NumerosDosRegistros(tabela).size(), 5u);

  // A repair does not move the table from under a program reading it.
  tables::Table outro;
  outro.Point(dictionary::DeclaracaoNFe(), tabela);
  ASSERT_TRUE(outro.Open(tables::OpenMode::kSharedReadOnly));
  const std::string antes = ReadBytes(tabela);
  const ResultadoTabela r = Executa(tabela, TipoManutencao::kFixarCorrigir);
  EXPECT_EQ(r.status, "Falha");
  EXPECT_EQ(r.erro.rfind("Erro ao criar backup da tabela original: 5-", 0), 0u) << r.erro;
  EXPECT_TRUE(ReadBytes(tabela) == antes);
  EXPECT_FALSE(platform::PathExists(tabela + ".001"));
  EXPECT_TRUE(platform::PathExists(tabela + ".tpr"));
}

TEST_F(ManutencaoTabelaTest, BadInputEndsInAMessageAndNeverLosesTheTable) {
  struct Caso {
    const char* nome;
    std::function<void(const std::string&)> prepara;  // makes NFe.tps
    TipoManutencao tipo;
    const char* tpsfix;  // shell body standing in for the tool; nullptr: the real one
    const char* mensagem;
  };
  const auto cria = [](const std::string& caminho) { CriaNFe(caminho, 10); };
  const std::vector<Caso> casos = {
      {"pasta", [](const std::string& c) { ASSERT_EQ(mkdir(c.c_str(), 0755), 0); },
       TipoManutencao::kReindexar, nullptr, "(1) Erro ao abrir a tabela: "},
      {"vazia", [](const std::string& c) { WriteBytes(c, ""); }, TipoManutencao::kReindexar,
       nullptr, "(1) Erro ao abrir a tabela: 36-"},
      {"lixo", [](const std::string& c) { WriteBytes(c, std::string(9000, '\x5a')); },
       TipoManutencao::kReindexar, nullptr, "(1) Erro ao abrir a tabela: 36-"},
      {"vazia-fixar", [](const std::string& c) { WriteBytes(c, ""); },
       TipoManutencao::kFixarCorrigir, nullptr, "Erro ocorrido ao corrigir a tabela: RUNCODE=1 "},
      {"tpsfix-quebra", cria, TipoManutencao::kFixarCorrigir, "kill -SEGV $$",
       "Erro ocorrido ao corrigir a tabela: RUNCODE=139"},
      {"tpsfix-falha", cria, TipoManutencao::kFixarCorrigir, "exit 3",
       "Erro ocorrido ao corrigir a tabela: RUNCODE=3"},
      {"tpsfix-nada", cria, TipoManutencao::kFixarCorrigir, "exit 0",
       "Erro ao testar arquivo corrigido: 2 - "},
      {"tpsfix-lixo", cria, TipoManutencao::kFixarCorrigir,
       "f=\"${2%%\\?*}\"; head -c 9000 /dev/urandom > \"$f\"", "Erro ao testar arquivo corrigido: "},
      {"tpsfix-ausente", cria, TipoManutencao::kFixarCorrigir, "",
       "Erro ocorrido ao corrigir a tabela: RUNCODE=-1"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    platform::testing::TempFolder folder;
    const std::string c = folder / "NFe.tps";
    caso.prepara(c);
    const std::string antes = platform::IsDirectory(c) ? "" : ReadBytes(c);
    if (caso.tpsfix == nullptr) {
      glo.Componentes["tpsfix.exe"] = TPSFIX_PROGRAMA;
    } else if (std::string(caso.tpsfix).empty()) {
      glo.Componentes["tpsfix.exe"] = folder / "falta.exe";
    } else {
      glo.Componentes["tpsfix.exe"] = Script(std::string(caso.nome) + ".sh", caso.tpsfix);
    }
    const ResultadoTabela r = Executa(c, caso.tipo);
    EXPECT_EQ(r.status, "Falha");
    EXPECT_EQ(r.erro.rfind(caso.mensagem, 0), 0u) << r.erro;
    EXPECT_FALSE(r.reparada);
    if (platform::IsDirectory(c)) continue;
    EXPECT_TRUE(ReadBytes(c) == antes);
    EXPECT_FALSE(platform::PathExists(c + ".tpe"));
    EXPECT_FALSE(platform::PathExists(c + ".001"));
  }
}

// Every deletion and rename of a repair made to fail in turn: the step
// reports it, and the table is always there, whole, under its name.
// The repair killed right after each of its file calls, then the next run's
// recovery: the table is under its name with every record, as it was or as
// repaired (the damaged original then kept as the saved copy), and a repair
// after that goes through. Killed between the two renames, the repaired copy
// takes the name.
TEST_F(ManutencaoTabelaTest, ARepairKilledAfterAnyFileCallLeavesTheTableUnderItsName) {
  int concluidos = 0;
  for (int chamada = 1;; ++chamada) {
    SCOPED_TRACE("morto após a chamada " + std::to_string(chamada));
    ASSERT_LT(chamada, 200);
    platform::testing::TempFolder folder;
    const std::string c = folder / "NFe.tps";
    CriaNFe(c, 8);
    const std::string original = ReadBytes(c);
    const platform::testing::ChildEnd fim =
        platform::testing::RunCrashingAfter(chamada, [&](platform::FileSystem& fs) {
          (void)Executa(c, TipoManutencao::kFixarCorrigir, fs);
        });
    ASSERT_NE(fim, platform::testing::ChildEnd::kOther);

    const std::vector<std::string> linhas =
        ConcluiTrabalhosInterrompidos(folder.path(), platform::DefaultFileSystem());
    for (const std::string& linha : linhas) {
      EXPECT_EQ(linha, "Reparo interrompido de " + c +
                           " concluído: a tabela reparada voltou ao seu nome");
      ++concluidos;
    }
    ASSERT_TRUE(platform::IsRegularFile(c));
    EXPECT_EQ(NumerosDosRegistros(c).size(), 8u);
    if (!(ReadBytes(c) == original)) EXPECT_TRUE(ReadBytes(c + ".001") == original);
    const ResultadoTabela r = Executa(c, TipoManutencao::kFixarCorrigir);
    EXPECT_TRUE(r.ok()) << r.erro;
    EXPECT_EQ(NumerosDosRegistros(c).size(), 8u);
    if (fim == platform::testing::ChildEnd::kFinished) break;
  }
  EXPECT_EQ(concluidos, 1);
}

TEST_F(ManutencaoTabelaTest, AFailingDeleteOrRenameNeverLosesTheTable) {
  const auto prepara = [](const std::string& caminho) {
    CriaNFe(caminho, 8);
    WriteBytes(caminho + ".tpr", "sobra de um reparo anterior");
  };
  std::vector<platform::testing::FileCall> limpa;
  {
    platform::testing::TempFolder folder;
    const std::string c = folder / "NFe.tps";
    prepara(c);
    platform::testing::FaultyFileSystem fs;
    const ResultadoTabela r = Executa(c, TipoManutencao::kFixarCorrigir, fs);
    ASSERT_TRUE(r.ok()) << r.erro;
    limpa = fs.calls();
  }
  int provados = 0;
  std::set<std::string> mensagens;  // each failure's text up to its details
  for (const platform::testing::FaultRun& falha : platform::testing::EveryFault(limpa)) {
    if (falha.kind != platform::testing::FileCall::kRename &&
        falha.kind != platform::testing::FileCall::kUnlink &&
        falha.kind != platform::testing::FileCall::kLink) {
      continue;
    }
    SCOPED_TRACE(platform::testing::Describe(falha));
    ++provados;
    platform::testing::TempFolder folder;
    const std::string c = folder / "NFe.tps";
    prepara(c);
    const std::string original = ReadBytes(c);
    platform::testing::FaultyFileSystem fs(falha.call, falha.fault);
    const ResultadoTabela r = Executa(c, TipoManutencao::kFixarCorrigir, fs);
    if (!r.ok()) {
      mensagens.insert(r.erro.substr(0, r.erro.find_first_of(":/")));
      EXPECT_TRUE(ReadBytes(c) == original) << r.erro;
      EXPECT_FALSE(r.erro.empty());
    } else {
      EXPECT_TRUE(ReadBytes(c + ".001") == original);
    }
    EXPECT_EQ(NumerosDosRegistros(c).size(), 8u) << r.erro;
  }
  EXPECT_GT(provados, 0);
  EXPECT_EQ(mensagens, (std::set<std::string>{"Erro ao criar o arquivo de exemplo",
                                                "Erro ao criar backup da tabela original",
                                                "Erro ao remover o arquivo antigo ",
                                                "Erro ao renomear a tabela corrigida"}));
}

// Every rename from one call on refused (a share that turned read-only
// mid-repair): when the original cannot go back under its name either, the
// message names the saved copy that holds it.
TEST_F(ManutencaoTabelaTest, WhenTheOriginalCannotGoBackTheMessageSaysWhereItIs) {
  std::vector<platform::testing::FileCall> limpa;
  {
    platform::testing::TempFolder folder;
    const std::string c = folder / "NFe.tps";
    CriaNFe(c, 8);
    platform::testing::FaultyFileSystem fs;
    ASSERT_TRUE(Executa(c, TipoManutencao::kFixarCorrigir, fs).ok());
    limpa = fs.calls();
  }
  int sem_nome = 0;
  for (std::size_t i = 0; i < limpa.size(); ++i) {
    if (limpa[i] != platform::testing::FileCall::kRename) continue;
    SCOPED_TRACE("renames refused from call " + std::to_string(i + 1));
    platform::testing::TempFolder folder;
    const std::string c = folder / "NFe.tps";
    CriaNFe(c, 8);
    const std::string original = ReadBytes(c);
    platform::testing::FaultyFileSystem fs(static_cast<int>(i + 1),
                                           platform::testing::Fault::kAccessDenied,
                                           /*from_then_on=*/true);
    const ResultadoTabela r = Executa(c, TipoManutencao::kFixarCorrigir, fs);
    if (platform::IsRegularFile(c)) {
      if (!r.ok()) EXPECT_TRUE(ReadBytes(c) == original) << r.erro;
      continue;
    }
    ++sem_nome;
    EXPECT_FALSE(r.ok());
    EXPECT_THAT(r.erro, ::testing::HasSubstr("a tabela original está em " + c + ".001"));
    EXPECT_TRUE(ReadBytes(c + ".001") == original);
  }
  EXPECT_EQ(sem_nome, 1);
}

}  // namespace
}  // namespace maintenance
