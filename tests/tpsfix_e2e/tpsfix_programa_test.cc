// The built tpsfix program as the maintenance and people run it: exit codes,
// what it prints, and the files it leaves.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
  // Runs the program with a command line (split by the shell).
  Execucao Roda(const std::string& argumentos) {
    const std::string saida = pasta_.File("saida.txt");
    const std::string erros = pasta_.File("erros.txt");
    const std::string comando = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TPSFIX_PROGRAMA +
                                " " + argumentos + " >" + saida + " 2>" + erros;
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
  const std::string tabela = pasta_.File("NFe.tps");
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
  const std::string tabela = pasta_.File("NFe.tps");
  ASSERT_EQ(Roda("cria " + tabela + ".tpe --declaracao NFE").codigo, 0);
  testing::WriteBytes(tabela, "");
  const Execucao e = Roda(tabela + " " + tabela + ".tpr /k /a /e:" + tabela + ".tpe");
  EXPECT_EQ(e.codigo, 1);
  EXPECT_NE(e.erros.find("erro 36"), std::string::npos) << e.erros;
  EXPECT_FALSE(platform::PathExists(tabela + ".tpr"));
}

TEST_F(TpsfixProgramaTest, ExportImportReindexAndRekeyFromTheCommandLine) {
  const std::string tabela = pasta_.File("NFe.tps");
  CriaNFe(tabela, 20);
  const std::string csv = pasta_.File("nfe.csv");
  Execucao e = Roda("exporta " + tabela + " --saida " + csv);
  ASSERT_EQ(e.codigo, 0) << e.erros;

  // Loaded again without keys: the rebuild finds the repeated keys.
  e = Roda("importa " + tabela + " " + csv + " --sem-chaves");
  ASSERT_EQ(e.codigo, 0) << e.erros;
  e = Roda("reindexa " + tabela);
  EXPECT_EQ(e.codigo, 1);
  EXPECT_NE(e.erros.find("erro 40"), std::string::npos) << e.erros;

  // A CSV with a bad date names its line and field; the table is unchanged.
  const std::string copia = pasta_.File("copia.tps");
  std::string texto = ReadBytes(csv);
  const std::size_t demi = texto.find("2026-12-", texto.find("\n", texto.find("\n") + 1));
  texto.replace(demi, 10, "2026-12-32");
  testing::WriteBytes(csv, texto);
  e = Roda("importa " + copia + " " + csv + " --declaracao NFE");
  EXPECT_EQ(e.codigo, 1);
  EXPECT_NE(e.erros.find("linha 3, campo DEMI: data inexistente"), std::string::npos) << e.erros;
  EXPECT_FALSE(platform::PathExists(copia));

  // A table under the earlier owner password is converted once.
  const std::string antiga = pasta_.File("Prod.tps");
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

TEST_F(TpsfixProgramaTest, AnExportNeverWritesOverTheTableItReads) {
  const std::string tabela = pasta_.File("NFe.tps");
  CriaNFe(tabela, 10);
  const std::string bytes = ReadBytes(tabela);
  ASSERT_EQ(symlink(tabela.c_str(), pasta_.File("ligacao.csv").c_str()), 0);
  ASSERT_EQ(link(tabela.c_str(), pasta_.File("mesmo.csv").c_str()), 0);
  struct Caso {
    const char* o_que;
    std::string saida;
  };
  const Caso casos[] = {
      {"the same name", tabela},
      {"the name in other letter case", pasta_.File("nfe.TPS")},
      {"a symbolic link to the table", pasta_.File("ligacao.csv")},
      {"a hard link to the table", pasta_.File("mesmo.csv")},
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
  const std::string morto = pasta_.File("nfe.csv.parcial" + std::to_string(filho));
  const std::string vivo = pasta_.File("nfe.csv.parcial" + std::to_string(getpid()));
  testing::WriteBytes(morto, "meio CSV");
  testing::WriteBytes(vivo, "meio CSV");
  const Execucao e = Roda("exporta " + tabela + " --saida " + pasta_.File("nfe.csv"));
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
  const std::string tabela = pasta_.File("NFe.tps");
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

  // The records' root page damaged: nothing can be read, and the tool says
  // so with a failure that names the 100 records its key still counts (and
  // no more: records with a blank key are not in it).
  ASSERT_TRUE(platform::RemoveFile(tabela).ok());
  ASSERT_TRUE(platform::RemoveFile(tabela + ".tpr").ok());
  CriaNFe(tabela, 100);
  DanificaPagina(tabela, 1);
  e = Roda(reparo);
  EXPECT_EQ(e.codigo, 1) << e.saida;
  EXPECT_NE(e.erros.find("perdidos: ao menos 100"), std::string::npos) << e.erros;
  EXPECT_FALSE(platform::PathExists(tabela + ".tpr"));
}

TEST_F(TpsfixProgramaTest, MakesADemoDatabase) {
  const Execucao e = Roda("gera " + pasta_.File("demo") + " --anos 1 --registros 5");
  ASSERT_EQ(e.codigo, 0) << e.erros;
  EXPECT_NE(e.saida.find("Base de demonstração"), std::string::npos);
  EXPECT_TRUE(platform::IsRegularFile(pasta_.File("demo/Dados/ConfigG.tps")));
  EXPECT_EQ(Roda("gera " + pasta_.File("demo")).codigo, 1);
}

}  // namespace
}  // namespace tpsfix
