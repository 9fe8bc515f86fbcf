/*
 * Tests PastaPendente, the holding folder for documents in the system folder's tmp/needskyfetch,
 * and TamanhoBase. Destino maps a file's extension to a base subfolder, or to "" when the file is
 * not kept. Estaciona copies a kept file into the holding folder. Entrega later moves each held
 * file into its subfolder of the configuration folder and deletes files of other kinds.
 */
#include "tabwarden/pasta_pendente.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "support/instalacao_fixture.h"
#include "tabwarden/tamanho_base.h"

namespace tabwarden {
namespace {

using namespace test_support;

using platform::JoinPath;
using platform::PathExists;
using test_support::CriaArquivo;
using test_support::CriaPastas;
using test_support::LeArquivo;

TEST(PastaPendenteDestinoTest, ExtensionDecidesTheFolder) {
  const struct {
    const char* arquivo;
    const char* destino;
  } casos[] = {
      {"a.dnf", "importar"}, {"b.DNX", "importar"}, {"/x/nota.Xml", "memorizar"},
      {"c.dnk", "backup"},   {"d.txt", ""},         {"sem-extensao", ""},
      {"xml", ""},           {"e.xml.bak", ""},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(PastaPendente::Destino(caso.arquivo), caso.destino) << caso.arquivo;
  }
}

class PastaPendenteTest : public test_support::InstalacaoFixture {
 protected:
  PastaPendenteTest() {
    glo_.PastaOriginal = sistema_;
    glo_.PastaConfiguracao = tmp_ / "base";
    CriaPastas(glo_.PastaConfiguracao);
  }
  std::string Pendente() const { return JoinPath(sistema_, "tmp/needskyfetch"); }
};

TEST_F(PastaPendenteTest, ParkedDocumentsAreDeliveredByExtensionAndOthersDeleted) {
  PastaPendente pendente(glo_, util_);
  CriaArquivo(tmp_ / "nota.xml", "<nfe/>");
  CriaArquivo(tmp_ / "lista.txt", "x");
  EXPECT_TRUE(pendente.Estaciona(tmp_ / "nota.xml"));
  // Parking refuses a file of no known kind and a file that does not exist.
  EXPECT_FALSE(pendente.Estaciona(tmp_ / "lista.txt"));
  EXPECT_FALSE(pendente.Estaciona(tmp_ / "falta.xml"));
  EXPECT_EQ(LeArquivo(JoinPath(Pendente(), "nota.xml")), "<nfe/>");
  CriaArquivo(JoinPath(Pendente(), "velho.txt"));
  CriaArquivo(JoinPath(Pendente(), "imp.DNF"), "dnf");
  CriaArquivo(JoinPath(Pendente(), "copia.dnk"), "dnk");

  // Afterwards the holding folder is gone, together with the unknown velho.txt, which is not
  // copied into the base.
  pendente.Entrega();
  const std::string& base = glo_.PastaConfiguracao;
  EXPECT_EQ(LeArquivo(JoinPath(base, "memorizar/nota.xml")), "<nfe/>");
  EXPECT_EQ(LeArquivo(JoinPath(base, "importar/imp.DNF")), "dnf");
  EXPECT_EQ(LeArquivo(JoinPath(base, "backup/copia.dnk")), "dnk");
  EXPECT_TRUE(platform::IsDirectory(JoinPath(base, "memorizar")));
  EXPECT_FALSE(PathExists(JoinPath(base, "velho.txt")));
  EXPECT_FALSE(PathExists(Pendente()));
}

TEST_F(PastaPendenteTest, FileThatCannotBeDeliveredStaysForTheNextStart) {
  PastaPendente pendente(glo_, util_);
  CriaPastas(Pendente());
  CriaArquivo(JoinPath(Pendente(), "nota.xml"), "<nfe/>");
  // "memorizar" is a file: no folder can be made there.
  CriaArquivo(JoinPath(glo_.PastaConfiguracao, "memorizar"), "ocupado");
  // A delivery that fails keeps the file where it was and leaves the blocking file untouched.
  pendente.Entrega();
  EXPECT_EQ(LeArquivo(JoinPath(Pendente(), "nota.xml")), "<nfe/>");
  EXPECT_EQ(LeArquivo(JoinPath(glo_.PastaConfiguracao, "memorizar")), "ocupado");
}

TEST_F(PastaPendenteTest, DatabaseSizeCountsTablesOfTheDataYearAndMonthFolders) {
  const std::string pasta = tmp_ / "inst";
  const std::string dados = JoinPath(pasta, "Dados");  // found whatever its case
  CriaPastas(JoinPath(dados, "2000"));
  CriaPastas(JoinPath(dados, "2019/12"));
  CriaPastas(JoinPath(dados, "2019/13"));
  CriaPastas(JoinPath(dados, "1999"));
  CriaPastas(JoinPath(dados, "2020/01"));
  CriaArquivo(JoinPath(dados, "Config.tps"), std::string(1000, 'a'));
  CriaArquivo(JoinPath(dados, "notas.txt"), std::string(7, 'a'));
  CriaArquivo(JoinPath(dados, "2000/ConsulteC.TPS"), std::string(200, 'a'));
  CriaArquivo(JoinPath(dados, "2019/12/NFe.tps"), std::string(30, 'a'));
  CriaArquivo(JoinPath(dados, "2019/13/NFe.tps"), std::string(4, 'a'));
  CriaArquivo(JoinPath(dados, "1999/NFe.tps"), std::string(5, 'a'));
  CriaArquivo(JoinPath(dados, "2020/01/NFe.tps"), std::string(6, 'a'));
  // 1000 from Config.tps, 200 from 2000/ConsulteC.TPS and 30 from 2019/12/NFe.tps give 1230. The
  // .txt file, month 13, year 1999 and the later 2020 are left out. For 2020 the 6 bytes of
  // 2020/01 are added, giving 1236, and a missing folder gives 0.
  EXPECT_EQ(TamanhoBase(pasta, 2019), 1230u);
  EXPECT_EQ(TamanhoBase(pasta, 2020), 1236u);
  EXPECT_EQ(TamanhoBase(tmp_ / "nenhuma", 2019), 0u);
}

}  // namespace
}  // namespace tabwarden
