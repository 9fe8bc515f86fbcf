// Export and import through CSV: a table goes out and comes back the same,
// and a CSV that does not fit stops with its line and field and changes
// nothing in the table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <vector>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "tables/owner_password.h"
#include "tpsfix/exporta.h"
#include "tpsfix/importa.h"
#include "tpsfix_fixture.h"

namespace tpsfix {
namespace {

using testing::CriaNFe;
using testing::ReadBytes;
using testing::Registros;
using testing::TempFolder;

// Every test here works on the NFe declaration.
const tables::TableDecl& NFe() { return dictionary::DeclaracaoNFe(); }

// Opens the table shared and read-only and returns its export as CSV text. The checks are EXPECTs,
// so a failure is recorded and whatever text was written is still returned.
std::string ExportaTexto(const std::string& caminho) {
  tables::Table tabela;
  tabela.Point(NFe(), caminho);
  EXPECT_TRUE(tabela.Open(tables::OpenMode::kSharedReadOnly));
  std::ostringstream saida;
  std::int64_t registros = 0;
  std::string erro;
  EXPECT_TRUE(Exporta(&tabela, saida, &registros, &erro)) << erro;
  return saida.str();
}

// Replaces the value of one column in one line of a CSV text (no quoting).
std::string TrocaCampo(const std::string& csv, int linha, int coluna, const std::string& valor) {
  std::istringstream entrada(csv);
  std::string resultado;
  std::string texto;
  for (int n = 1; std::getline(entrada, texto); ++n) {
    if (n == linha) {
      std::size_t inicio = 0;
      for (int c = 0; c < coluna; ++c) inicio = texto.find(',', inicio) + 1;
      const std::size_t fim = texto.find(',', inicio);
      texto = texto.substr(0, inicio) + valor + texto.substr(fim);
    }
    resultado += texto + "\n";
  }
  return resultado;
}

// Each test gets a fresh temporary folder; pasta_ is declared first so it exists when origem_ is
// built from it.
class ImportaExportaTest : public ::testing::Test {
 protected:
  TempFolder pasta_;
  std::string origem_ = pasta_ / "NFe.tps";
};

TEST_F(ImportaExportaTest, ATableGoesOutAndComesBackTheSame) {
  CriaNFe(origem_, 40);
  const std::string csv = ExportaTexto(origem_);
  // The header names columns without the "NFE:" prefix, and the key comes first.
  EXPECT_EQ(csv.substr(0, csv.find(',')), "CHAVEACESSO");

  const std::string copia = pasta_ / "copia.tps";
  std::istringstream entrada(csv);
  ResultadoImportacao resultado;
  std::string erro;
  // The sixth argument (false) means keys are kept during the load; copia does not exist yet, so
  // the import creates it.
  ASSERT_TRUE(Importa(platform::DefaultFileSystem(), copia, NFe(), tables::CurrentOwnerPassword(), entrada, false, &resultado,
                      &erro))
      << erro;
  EXPECT_TRUE(resultado.criado);
  // All 40 exported records are imported, and the table read back equals the source, key for key.
  EXPECT_EQ(resultado.registros, 40);
  EXPECT_EQ(Registros(NFe(), copia, "NFE:CHAVEACESSO"),
            Registros(NFe(), origem_, "NFE:CHAVEACESSO"));
}

TEST_F(ImportaExportaTest, ACsvThatDoesNotFitChangesNothingAndNamesLineAndField) {
  CriaNFe(origem_, 5);
  const std::string csv = ExportaTexto(origem_);
  const std::string destino = pasta_ / "destino.tps";
  // Seed 99 makes destino hold different records from origem_, so any change to it shows in its
  // bytes.
  CriaNFe(destino, 3, /*semente=*/99);
  const std::string bytes_antes = ReadBytes(destino);
  // Columns: 0 CHAVEACESSO, 4 INDPAG STRING(1), 7 NNF LONG, 8 DEMI DATE.
  const std::string cabecalho = csv.substr(0, csv.find('\n') + 1);
  struct Caso {
    std::string texto;
    const char* trecho;
  };
  const Caso casos[] = {
      {TrocaCampo(csv, 1, 4, "XINDPAG"), "coluna desconhecida"},
      {TrocaCampo(csv, 1, 4, "CNF"), "coluna repetida"},
      {cabecalho.substr(0, cabecalho.rfind(',')) + "\r\n", "faltam colunas da tabela NFE: INFCPL"},
      {TrocaCampo(csv, 4, 4, "12"), "linha 4, campo INDPAG: texto mais longo"},
      {TrocaCampo(csv, 3, 7, "99999999999"), "linha 3, campo NNF: número fora do intervalo"},
      {TrocaCampo(csv, 5, 8, "2026-02-30"), "linha 5, campo DEMI: data inexistente"},
      {csv + "1,2,3\r\n", "linha 7: 3 campos"},
      {csv + csv.substr(csv.find('\n') + 1), "linha 7: repete o valor de uma chave única"},
      {"", "vazio"},
  };
  for (const Caso& c : casos) {
    std::istringstream entrada(c.texto);
    ResultadoImportacao resultado;
    std::string erro;
    EXPECT_FALSE(Importa(platform::DefaultFileSystem(), destino, NFe(), tables::CurrentOwnerPassword(), entrada, false,
                         &resultado, &erro))
        << c.trecho;
    EXPECT_NE(erro.find(c.trecho), std::string::npos) << erro;
    EXPECT_EQ(ReadBytes(destino), bytes_antes) << c.trecho << ": the table was changed";
    // No journal is left beside the table, so the rolled-back transaction is fully closed.
    EXPECT_FALSE(platform::PathExists(destino + "-journal")) << c.trecho;
  }
  // The same faults in a load without keys roll the removal of the keys back.
  std::istringstream entrada(TrocaCampo(csv, 4, 4, "12"));
  ResultadoImportacao resultado;
  std::string erro;
  EXPECT_FALSE(Importa(platform::DefaultFileSystem(), destino, NFe(), tables::CurrentOwnerPassword(), entrada, true, &resultado,
                       &erro));
  EXPECT_EQ(ReadBytes(destino), bytes_antes);
}

TEST_F(ImportaExportaTest, AHugeInputIsQuotedInTheMessageOnlyByItsFirst80Characters) {
  CriaNFe(origem_, 2);
  const std::string csv = ExportaTexto(origem_);
  const std::string destino = pasta_ / "destino.tps";
  // 2 << 20 is 2,097,152 'y' bytes followed by one 'z', far larger than any message should carry.
  const std::string enorme = std::string(2 << 20, 'y') + "z";
  // Columns: 4 INDPAG, 7 NNF LONG, 8 DEMI DATE, 10 HORASAIDA TIME.
  struct Caso {
    std::string texto;
    const char* trecho;
  };
  // Each case puts the huge value in a different place: a header name, a LONG, a DATE and a TIME
  // field.
  const Caso casos[] = {
      {TrocaCampo(csv, 1, 4, enorme), "linha 1: coluna desconhecida na tabela NFE: \"yyy"},
      {TrocaCampo(csv, 2, 7, enorme), "linha 2, campo NNF: não é um número inteiro: \"yyy"},
      {TrocaCampo(csv, 2, 8, enorme), "linha 2, campo DEMI: data em formato inválido"},
      {TrocaCampo(csv, 3, 10, enorme), "linha 3, campo HORASAIDA: hora em formato inválido"},
  };
  for (const Caso& c : casos) {
    std::istringstream entrada(c.texto);
    ResultadoImportacao resultado;
    std::string erro;
    EXPECT_FALSE(Importa(platform::DefaultFileSystem(), destino, NFe(),
                         tables::CurrentOwnerPassword(), entrada, false, &resultado, &erro));
    // rfind(trecho, 0) == 0 checks that the message begins with trecho, not merely contains it.
    EXPECT_EQ(erro.rfind(c.trecho, 0), 0u) << erro.substr(0, 300);
    // The value is quoted by its first 80 characters plus "…", and the 'z' at its end never
    // reaches the message.
    EXPECT_NE(erro.find("\"" + std::string(80, 'y') + "…\""), std::string::npos)
        << erro.substr(0, 300);
    EXPECT_LT(erro.size(), 400u) << c.trecho;
    EXPECT_EQ(erro.find('z'), std::string::npos) << erro.substr(0, 300);
  }
}

// When the destination did not exist, a failed import must not leave a partly loaded file behind.
TEST_F(ImportaExportaTest, AFailedImportIntoANewFileLeavesNoFile) {
  CriaNFe(origem_, 3);
  const std::string novo = pasta_ / "novo.tps";
  std::istringstream entrada(TrocaCampo(ExportaTexto(origem_), 2, 8, "2026-13-01"));
  ResultadoImportacao resultado;
  std::string erro;
  EXPECT_FALSE(Importa(platform::DefaultFileSystem(), novo, NFe(), tables::CurrentOwnerPassword(), entrada, false, &resultado,
                       &erro));
  EXPECT_FALSE(platform::PathExists(novo));
}

// Files in the test's folder whose names begin with the table's.
std::vector<std::string> ArquivosDe(const std::string& pasta, const std::string& tabela) {
  std::vector<platform::DirEntry> entradas;
  EXPECT_TRUE(
      platform::ListDirectory(pasta, tabela + "*", platform::ListWhat::kFilesOnly, &entradas).ok());
  std::vector<std::string> nomes;
  for (const platform::DirEntry& e : entradas) nomes.push_back(e.name);
  return nomes;
}

// A new table is loaded under a work file: an import that fails, also at a
// limit of its CSV, leaves neither the table nor the work file; work files
// of runs whose process is gone are removed, those of live runs kept.
TEST_F(ImportaExportaTest, ANewTableAppearsOnlyWholeAndWorkFilesOfGoneRunsAreRemoved) {
  CriaNFe(origem_, 3);
  const std::string csv = ExportaTexto(origem_);
  const std::string novo = pasta_ / "novo.tps";
  // Work files are named after the table plus ".tpsfix" and a process id. The test's parent
  // process is alive while it runs, so its id stands for a live run; 999999999 is taken as the id
  // of a process that no longer exists.
  const std::string vivo = novo + ".tpsfix" + std::to_string(getppid());
  const std::string morto = novo + ".tpsfix" + std::to_string(999999999);
  testing::WriteBytes(vivo, "trabalho de um processo vivo");
  testing::WriteBytes(morto, "trabalho abandonado");
  testing::WriteBytes(morto + "-journal", "diário abandonado");

  tables::LimitesCsv curto;  // the CSV's last record passes the limit
  curto.bytes_no_total = static_cast<std::int64_t>(csv.size()) - 10;
  // Two failing runs: one stopped by the limit on an otherwise valid CSV, one by an invalid date
  // with the default limits.
  for (const tables::LimitesCsv& limites : {curto, tables::LimitesCsv()}) {
    const bool no_limite = limites.bytes_no_total == curto.bytes_no_total;
    std::istringstream entrada(no_limite ? csv : TrocaCampo(csv, 3, 8, "2026-13-01"));
    ResultadoImportacao resultado;
    std::string erro;
    EXPECT_FALSE(Importa(platform::DefaultFileSystem(), novo, NFe(), tables::CurrentOwnerPassword(), entrada, false, &resultado,
                         &erro, limites));
    EXPECT_NE(erro.find(no_limite ? "linha 4: o CSV passa de" : "linha 3, campo DEMI"),
              std::string::npos)
        << erro;
    // After each failure only the live run's work file remains. The dead run's work file and its
    // journal are gone, and novo.tps never appeared.
    EXPECT_EQ(ArquivosDe(pasta_.path(), "novo.tps"),
              (std::vector<std::string>{"novo.tps.tpsfix" + std::to_string(getppid())}))
        << erro;
  }
  // The same CSV with default limits now succeeds.
  std::istringstream entrada(csv);
  ResultadoImportacao resultado;
  std::string erro;
  ASSERT_TRUE(Importa(platform::DefaultFileSystem(), novo, NFe(), tables::CurrentOwnerPassword(), entrada, false, &resultado,
                      &erro))
      << erro;
  EXPECT_TRUE(resultado.criado);
  EXPECT_EQ(Registros(NFe(), novo, "NFE:CHAVEACESSO"),
            Registros(NFe(), origem_, "NFE:CHAVEACESSO"));
  // On success the table takes its name, and the live run's work file is still left alone.
  EXPECT_EQ(ArquivosDe(pasta_.path(), "novo.tps"),
            (std::vector<std::string>{"novo.tps", "novo.tps.tpsfix" + std::to_string(getppid())}));
}

// Imports the table's own export back into it with sem_chaves true, so every key is repeated.
TEST_F(ImportaExportaTest, ALoadWithoutKeysLetsRepeatedValuesInUntilTheKeysAreBuilt) {
  CriaNFe(origem_, 10);
  const std::string csv = ExportaTexto(origem_);
  std::istringstream entrada(csv);
  ResultadoImportacao resultado;
  std::string erro;
  ASSERT_TRUE(Importa(platform::DefaultFileSystem(), origem_, NFe(), tables::CurrentOwnerPassword(), entrada,
                      /*sem_chaves=*/true, &resultado, &erro))
      << erro;
  EXPECT_EQ(resultado.registros, 10);

  tables::Table tabela;
  tabela.Point(NFe(), origem_);
  ASSERT_TRUE(tabela.Open(tables::OpenMode::kExclusive));
  std::int64_t registros = 0;
  ASSERT_TRUE(tabela.Records(&registros));
  // The 10 original records and 10 imported copies are all there, 20 in all.
  EXPECT_EQ(registros, 20);
  // Building the keys afterwards meets the repeated values and fails with kDuplicateKey.
  EXPECT_FALSE(tabela.BuildKeys());
  EXPECT_EQ(tabela.error().number, tables::kDuplicateKey);
}

}  // namespace
}  // namespace tpsfix
