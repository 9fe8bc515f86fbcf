// The built tpsfix program as the maintenance and people run it: exit codes,
// what it prints, and the files it leaves.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "tables/owner_password.h"
#include "tpsfix/tpsfix_fixture.h"

namespace tpsfix {
namespace {

using testing::CriaNFe;
using testing::DanificaPagina;
using testing::kPagina;
using testing::ReadBytes;
using testing::TempFolder;

struct Execucao {
  int codigo = -1;
  std::string saida;
  std::string erros;
};

class TpsfixProgramaTest : public ::testing::Test {
 protected:
  // Runs the program with a command line (split by the shell); a run that
  // hangs is ended after a minute.
  Execucao Roda(const std::string& argumentos) {
    const std::string saida = pasta_ / "saida.txt";
    const std::string erros = pasta_ / "erros.txt";
    const std::string comando = std::string("ASAN_OPTIONS=detect_leaks=0 timeout 60 ") +
                                TPSFIX_PROGRAMA + " " + argumentos + " >" + saida + " 2>" + erros;
    const int status = std::system(comando.c_str());
    Execucao e;
    e.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    e.saida = ReadBytes(saida);
    e.erros = ReadBytes(erros);
    return e;
  }

  TempFolder pasta_;
};

TEST_F(TpsfixProgramaTest, HelpAndUsageErrors) {
  Execucao e = Roda("--help");
  EXPECT_EQ(e.codigo, 0);
  EXPECT_NE(e.saida.find("/E:EXEMPLO"), std::string::npos);
  EXPECT_NE(e.saida.find("importa"), std::string::npos);

  for (const char* errado : {"", "cria", "a.tps b.tps /K", "gera x --anos zero",
                             "exporta a.tps --formato x"}) {
    e = Roda(errado);
    EXPECT_EQ(e.codigo, 2) << errado;
    EXPECT_NE(e.erros.find("tpsfix: "), std::string::npos) << errado;
  }
}

TEST_F(TpsfixProgramaTest, RepairsAsTheMaintenanceStartsIt) {
  const std::string tabela = pasta_ / "NFe.tps";
  CriaNFe(tabela, 2500);
  DanificaPagina(tabela, ReadBytes(tabela).size() / kPagina / 2);
  const std::string danificado = ReadBytes(tabela);
  Execucao e = Roda("cria " + tabela + ".tpe --declaracao NFE");
  ASSERT_EQ(e.codigo, 0) << e.erros;

  const std::string senha = tables::CurrentOwnerPassword();
  e = Roda(tabela + "?" + senha + " " + tabela + ".tpr?" + senha + " /K /A /E:" + tabela +
           ".tpe?" + senha);
  ASSERT_EQ(e.codigo, 0) << e.erros;
  EXPECT_NE(e.saida.find("Registros lidos: "), std::string::npos) << e.saida;
  EXPECT_NE(e.saida.find("Registros gravados: "), std::string::npos) << e.saida;
  EXPECT_NE(e.saida.find("Registros perdidos: "), std::string::npos) << e.saida;
  EXPECT_EQ(ReadBytes(tabela), danificado);

  e = Roda("info " + tabela);
  EXPECT_EQ(e.codigo, 1);
  EXPECT_NE(e.erros.find("erro 90"), std::string::npos) << e.erros;
  EXPECT_NE(e.erros.find("Data corruption"), std::string::npos) << e.erros;
  e = Roda("info " + tabela + ".tpr");
  EXPECT_EQ(e.codigo, 0) << e.erros;
  EXPECT_NE(e.saida.find("Declaração: NFE"), std::string::npos) << e.saida;
  EXPECT_NE(e.saida.find("Integridade: ok"), std::string::npos) << e.saida;
}

TEST_F(TpsfixProgramaTest, AFailedRepairExitsWithAMessageAndLeavesNoDestination) {
  const std::string tabela = pasta_ / "NFe.tps";
  ASSERT_EQ(Roda("cria " + tabela + ".tpe --declaracao NFE").codigo, 0);
  testing::WriteBytes(tabela, "");
  const Execucao e = Roda(tabela + " " + tabela + ".tpr /k /a /e:" + tabela + ".tpe");
  EXPECT_EQ(e.codigo, 1);
  EXPECT_NE(e.erros.find("erro 36"), std::string::npos) << e.erros;
  EXPECT_FALSE(platform::PathExists(tabela + ".tpr"));
}

TEST_F(TpsfixProgramaTest, ExportImportReindexAndRekeyFromTheCommandLine) {
  const std::string tabela = pasta_ / "NFe.tps";
  CriaNFe(tabela, 20);
  const std::string csv = pasta_ / "nfe.csv";
  Execucao e = Roda("exporta " + tabela + " --saida " + csv);
  ASSERT_EQ(e.codigo, 0) << e.erros;

  // Loaded again without keys: the rebuild finds the repeated keys.
  e = Roda("importa " + tabela + " " + csv + " --sem-chaves");
  ASSERT_EQ(e.codigo, 0) << e.erros;
  e = Roda("reindexa " + tabela);
  EXPECT_EQ(e.codigo, 1);
  EXPECT_NE(e.erros.find("erro 40"), std::string::npos) << e.erros;

  // A CSV with a bad date names its line and field; the table is unchanged.
  const std::string copia = pasta_ / "copia.tps";
  std::string texto = ReadBytes(csv);
  const std::size_t demi = texto.find("2026-12-", texto.find("\n", texto.find("\n") + 1));
  texto.replace(demi, 10, "2026-12-32");
  testing::WriteBytes(csv, texto);
  e = Roda("importa " + copia + " " + csv + " --declaracao NFE");
  EXPECT_EQ(e.codigo, 1);
  EXPECT_NE(e.erros.find("linha 3, campo DEMI: data inexistente"), std::string::npos) << e.erros;
  EXPECT_FALSE(platform::PathExists(copia));

  // A table under the earlier owner password is converted once.
  const std::string antiga = pasta_ / "Prod.tps";
  {
    tables::Table t;
    t.Point(dictionary::DeclaracaoProd(), antiga);
    t.SetPassword(tables::EarlierOwnerPassword());
    ASSERT_TRUE(t.Create());
  }
  EXPECT_EQ(Roda("info " + antiga).codigo, 1);
  e = Roda("rechave " + antiga);
  EXPECT_EQ(e.codigo, 0) << e.erros;
  EXPECT_EQ(Roda("info " + antiga).codigo, 0);
  e = Roda("rechave " + antiga);
  EXPECT_EQ(e.codigo, 0) << e.erros;
  EXPECT_NE(e.saida.find("já está com a senha atual"), std::string::npos) << e.saida;
}

// A load without keys whose rebuild failed leaves the table without its
// keys: info names them, and an ordinary import is refused instead of letting
// further repeated values in.
TEST_F(TpsfixProgramaTest, KeysLeftUnbuiltAreShownAndRefuseAnOrdinaryImport) {
  const std::string tabela = pasta_ / "NFe.tps";
  CriaNFe(tabela, 4);
  const std::string csv = pasta_ / "nfe.csv";
  ASSERT_EQ(Roda("exporta " + tabela + " --saida " + csv).codigo, 0);
  ASSERT_EQ(Roda("importa " + tabela + " " + csv + " --sem-chaves").codigo, 0);
  ASSERT_EQ(Roda("reindexa " + tabela).codigo, 1);

  Execucao e = Roda("info " + tabela);
  EXPECT_NE(e.saida.find("Chaves não construídas (1): NFE:PK_CHAVEACESSO"), std::string::npos)
      << e.saida;
  EXPECT_EQ(e.saida.find("Integridade: ok"), std::string::npos) << e.saida;

  const std::string antes = ReadBytes(tabela);
  e = Roda("importa " + tabela + " " + csv);
  EXPECT_EQ(e.codigo, 1);
  EXPECT_NE(e.erros.find("não estão construídas"), std::string::npos) << e.erros;
  EXPECT_TRUE(ReadBytes(tabela) == antes) << "the refused import changed the table";
}

// Two imports into a table that does not exist yet, started together: the
// table ends with the records of both, or one import fails with a message and
// the table holds exactly the other's records. Never a lost import reported
// as done.
TEST_F(TpsfixProgramaTest, TwoImportsIntoAMissingTableLoseNoRecords) {
  const std::string origem = pasta_ / "origem.tps";
  CriaNFe(origem, 6);
  const auto registros = testing::Registros(dictionary::DeclaracaoNFe(), origem, "NFE:CHAVEACESSO");
  ASSERT_EQ(Roda("exporta " + origem + " --saida " + (pasta_ / "todos.csv")).codigo, 0);
  const std::string todos = ReadBytes((pasta_ / "todos.csv"));
  // Lines 2-4 to the first CSV, 5-7 to the second.
  std::vector<std::string> linhas;
  for (std::size_t inicio = 0; inicio < todos.size();) {
    const std::size_t fim = todos.find('\n', inicio) + 1;
    linhas.push_back(todos.substr(inicio, fim - inicio));
    inicio = fim;
  }
  ASSERT_EQ(linhas.size(), 7u);
  const std::string csv[2] = {(pasta_ / "a.csv"), (pasta_ / "b.csv")};
  testing::WriteBytes(csv[0], linhas[0] + linhas[1] + linhas[2] + linhas[3]);
  testing::WriteBytes(csv[1], linhas[0] + linhas[4] + linhas[5] + linhas[6]);

  const std::string tabela = pasta_ / "NFe.tps";
  for (int tentativa = 0; tentativa < 8; ++tentativa) {
    SCOPED_TRACE("tentativa " + std::to_string(tentativa));
    (void)platform::RemoveFile(tabela, platform::DefaultFileSystem());
    std::string comando = "ASAN_OPTIONS=detect_leaks=0; export ASAN_OPTIONS;";
    for (int i = 0; i < 2; ++i) {
      const std::string n = std::to_string(i);
      comando += " (timeout 60 " + std::string(TPSFIX_PROGRAMA) + " importa " + tabela + " " +
                 csv[i] + " --declaracao NFE >" + (pasta_ / ("saida" + n)) + " 2>" +
                 (pasta_ / ("erros" + n)) + "; echo $? >" + (pasta_ / ("codigo" + n)) + ") &";
    }
    comando += " wait";
    ASSERT_EQ(std::system(comando.c_str()), 0);
    int codigos[2];
    for (int i = 0; i < 2; ++i) {
      codigos[i] = std::atoi(ReadBytes((pasta_ / ("codigo" + std::to_string(i)))).c_str());
      ASSERT_TRUE(codigos[i] == 0 || codigos[i] == 1)
          << codigos[i] << ": " << ReadBytes((pasta_ / ("erros" + std::to_string(i))));
      if (codigos[i] == 1) {
        EXPECT_NE(ReadBytes((pasta_ / ("erros" + std::to_string(i)))).find("nada foi gravado"),
                  std::string::npos);
      }
    }
    ASSERT_TRUE(codigos[0] == 0 || codigos[1] == 0) << "both imports failed";
    const auto no_arquivo =
        testing::Registros(dictionary::DeclaracaoNFe(), tabela, "NFE:CHAVEACESSO");
    std::map<std::string, tables::Record> esperados;
    for (int i = 0; i < 2; ++i) {
      if (codigos[i] != 0) continue;
      for (int linha = 1 + 3 * i; linha <= 3 + 3 * i; ++linha) {
        const std::string chave = linhas[linha].substr(0, linhas[linha].find(','));
        ASSERT_EQ(registros.count(chave), 1u) << chave;
        esperados.emplace(chave, registros.at(chave));
      }
    }
    EXPECT_EQ(no_arquivo, esperados);
    std::vector<platform::DirEntry> sobras;
    ASSERT_TRUE(platform::ListDirectory(pasta_.path(), "NFe.tps?*", platform::ListWhat::kFilesOnly,
                                        &sobras)
                    .ok());
    EXPECT_TRUE(sobras.empty()) << sobras.front().name;
  }
}

// Only a regular file is read as CSV: a device or a FIFO would never end (or
// never begin); the import says so at once and creates no table.
TEST_F(TpsfixProgramaTest, ACsvThatIsNoRegularFileIsRefusedAndCreatesNoTable) {
  const std::string tabela = pasta_ / "NFe.tps";
  const std::string fifo = pasta_ / "fifo.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& csv : {std::string("/dev/zero"), fifo, pasta_.path()}) {
    const Execucao e =
        Roda("importa " + tabela + " " + csv + " --declaracao NFE" + " </dev/null");
    EXPECT_EQ(e.codigo, 1) << csv << ": " << e.erros;
    EXPECT_NE(e.erros.find("não é um arquivo comum"), std::string::npos) << csv << ": " << e.erros;
    EXPECT_FALSE(platform::PathExists(tabela)) << csv;
  }
}

TEST_F(TpsfixProgramaTest, AnExportNeverWritesOverTheTableItReads) {
  const std::string tabela = pasta_ / "NFe.tps";
  CriaNFe(tabela, 10);
  const std::string bytes = ReadBytes(tabela);
  ASSERT_EQ(symlink(tabela.c_str(), (pasta_ / "ligacao.csv").c_str()), 0);
  ASSERT_EQ(link(tabela.c_str(), (pasta_ / "mesmo.csv").c_str()), 0);
  struct Caso {
    const char* o_que;
    std::string saida;
  };
  const Caso casos[] = {
      {"the same name", tabela},
      {"the name in other letter case", (pasta_ / "nfe.TPS")},
      {"a symbolic link to the table", (pasta_ / "ligacao.csv")},
      {"a hard link to the table", (pasta_ / "mesmo.csv")},
  };
  for (const Caso& c : casos) {
    const Execucao e = Roda("exporta " + tabela + " --saida " + c.saida);
    EXPECT_EQ(e.codigo, 1) << c.o_que;
    EXPECT_NE(e.erros.find("tpsfix: "), std::string::npos) << c.o_que;
    EXPECT_TRUE(ReadBytes(tabela) == bytes) << c.o_que << ": the table was written over";
  }
  std::vector<platform::DirEntry> restos;
  ASSERT_TRUE(platform::ListDirectory(pasta_.path(), "*parcial*", platform::ListWhat::kFilesOnly,
                                      &restos).ok());
  EXPECT_TRUE(restos.empty());

  // What a killed export left is removed by the next export to that name;
  // the partial file of a process that still runs is kept.
  const pid_t filho = fork();
  if (filho == 0) _exit(0);
  ASSERT_EQ(waitpid(filho, nullptr, 0), filho);
  const std::string morto = pasta_ / ("nfe.csv.parcial" + std::to_string(filho));
  const std::string vivo = pasta_ / ("nfe.csv.parcial" + std::to_string(getpid()));
  testing::WriteBytes(morto, "meio CSV");
  testing::WriteBytes(vivo, "meio CSV");
  const Execucao e = Roda("exporta " + tabela + " --saida " + (pasta_ / "nfe.csv"));
  EXPECT_EQ(e.codigo, 0) << e.erros;
  EXPECT_NE(e.saida.find("Exportados 10 registros"), std::string::npos) << e.saida;
  EXPECT_FALSE(platform::PathExists(morto));
  EXPECT_TRUE(platform::PathExists(vivo));
}

// The "Registros perdidos: " line of a repair's summary.
std::string LinhaPerdidos(const std::string& saida) {
  const std::size_t inicio = saida.find("Registros perdidos: ");
  if (inicio == std::string::npos) return std::string();
  return saida.substr(inicio, saida.find('\n', inicio) - inicio);
}

TEST_F(TpsfixProgramaTest, ARepairNeverReportsNoLossWhenRecordsWereLost) {
  const std::string tabela = pasta_ / "NFe.tps";
  ASSERT_EQ(Roda("cria " + tabela + ".tpe --declaracao NFE").codigo, 0);
  const std::string reparo = tabela + " " + tabela + ".tpr /K /A /E:" + tabela + ".tpe";

  // Cut in half: part of the records is still there.
  CriaNFe(tabela, 400);
  const std::string bytes = ReadBytes(tabela);
  testing::WriteBytes(tabela, bytes.substr(0, bytes.size() / 2));
  Execucao e = Roda(reparo);
  ASSERT_EQ(e.codigo, 0) << e.erros;
  const std::string linha = LinhaPerdidos(e.saida);
  ASSERT_FALSE(linha.empty()) << e.saida;
  EXPECT_EQ(linha.find("Registros perdidos: 0"), std::string::npos) << linha;

  // The records' only page damaged: nothing can be read, and the tool says
  // so with a failure that names the 3 records its key still counts (and
  // no more: records with a blank key are not in it).
  ASSERT_TRUE(platform::RemoveFile(tabela, platform::DefaultFileSystem()).ok());
  ASSERT_TRUE(platform::RemoveFile(tabela + ".tpr", platform::DefaultFileSystem()).ok());
  CriaNFe(tabela, 3);
  DanificaPagina(tabela, 1);
  e = Roda(reparo);
  EXPECT_EQ(e.codigo, 1) << e.saida;
  EXPECT_NE(e.erros.find("perdidos: ao menos 3"), std::string::npos) << e.erros;
  EXPECT_FALSE(platform::PathExists(tabela + ".tpr"));
}

// A repair killed between its two renames left the repaired copy and the
// saved copy but nothing under the table's name: opening the table puts the
// repaired copy back first, and says so apart from the table's output.
TEST_F(TpsfixProgramaTest, ATableAKilledRepairLeftWithoutItsNameIsPutBackWhenOpened) {
  for (const char* comando : {"info", "exporta"}) {
    SCOPED_TRACE(comando);
    TempFolder pasta;
    const std::string tabela = pasta / "NFe.tps";
    CriaNFe(tabela + ".tpr", 6, 3);
    CriaNFe(tabela + ".001", 2, 4);
    const Execucao e = Roda(std::string(comando) + " " + tabela);
    EXPECT_EQ(e.codigo, 0) << e.erros;
    EXPECT_NE(e.erros.find("reparo interrompido de " + tabela + ": " + tabela +
                           ".tpr voltou ao nome da tabela"),
              std::string::npos)
        << e.erros;
    if (std::string(comando) == "info") {
      EXPECT_NE(e.saida.find("Registros: 6\n"), std::string::npos) << e.saida;
    } else {
      EXPECT_EQ(std::count(e.saida.begin(), e.saida.end(), '\n'), 7) << e.saida;
    }
    EXPECT_TRUE(platform::IsRegularFile(tabela));
    EXPECT_FALSE(platform::PathExists(tabela + ".tpr"));
    EXPECT_TRUE(platform::IsRegularFile(tabela + ".001"));
  }
}

TEST_F(TpsfixProgramaTest, MakesADemoDatabase) {
  const Execucao e = Roda("gera " + (pasta_ / "demo") + " --anos 1 --registros 5");
  ASSERT_EQ(e.codigo, 0) << e.erros;
  EXPECT_NE(e.saida.find("Base de demonstração"), std::string::npos);
  EXPECT_TRUE(platform::IsRegularFile((pasta_ / "demo/Dados/ConfigG.tps")));
  EXPECT_EQ(Roda("gera " + (pasta_ / "demo")).codigo, 1);
}

}  // namespace
}  // namespace tpsfix
