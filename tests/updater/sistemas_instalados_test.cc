/*
 * Checks SistemasInstalados: which of the family's programs are found in the system folder, and
 * how each is asked its version. A program is started with versao=1, and the XML file it writes is
 * read. The query label, window title and version text are derived from what was found.
 * FakeProcesses stand in for the programs, with Responde making a started executable write its
 * version file; one test runs a real shell script instead. Free functions that parse version text,
 * write versao.xml and decide whether to update are checked on their own.
 */
#include "updater/sistemas_instalados.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "support/test_env.h"
#include "support/utilitario_fixture.h"

namespace updater {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A version file as the family's programs write it.
std::string VersionFile(int v, int r, int b) { return TextoVersaoXml(v, r, b); }

class SistemasInstaladosTest : public test_support::UtilitarioTest {
 protected:
  // The configuration folder sits in the fixture's temporary folder and exists before any test,
  // since version files are written into it.
  SistemasInstaladosTest() {
    glo.PastaConfiguracao = pasta / "config";
    EXPECT_TRUE(platform::MakeDirectory(glo.PastaConfiguracao).ok());
  }
  std::string NoSistema(const std::string& nome) const {
    return platform::JoinPath(glo.PastaOriginal, nome);
  }
  std::string NaConfiguracao(const std::string& nome) const {
    return platform::JoinPath(glo.PastaConfiguracao, nome);
  }
  void Instala(const std::string& executavel) { Escreve(NoSistema(executavel), "programa"); }
  // The family's program executavel, started, writes the version file
  // nome into pasta as it would, instead of running.
  void Responde(const std::string& executavel, const std::string& pasta_versao,
                const std::string& nome, const std::string& conteudo) {
    // Keyed by the bare executable name. The answer runs when that program is started, ignores its
    // argument and reports exit code 0.
    processos.answers[executavel] = [=](const std::string&) {
      EXPECT_TRUE(platform::WriteFile(platform::JoinPath(pasta_versao, nome), conteudo).ok());
      return 0;
    };
  }

  // A reference into machine, so answers set and starts recorded here are the ones
  // SistemasInstalados uses.
  platform::testing::FakeProcesses& processos = machine.processes();
};

// One detection case: the files placed, whether any system is found, each entry's label and
// executable, the query label and the window title.
struct CasoDeteccao {
  std::vector<std::string> arquivos;   // in the system folder
  bool encontrou;
  std::vector<std::string> entradas;   // "label executable"
  std::string rotulo_consulta;
  std::string titulo;
};

// Merivault, under either name, is listed alone even beside Quorvist and Merimon. Quorvist lists
// Merimon after it, and Merimon alone is its own entry. Names match without case and are listed in
// lower case; when none is found the title is plain Autoupdate.
TEST_F(SistemasInstaladosTest, DetectionFollowsTheOrderOfTheKnownExecutables) {
  const CasoDeteccao casos[] = {
      {{"merivault.exe"}, true, {"merivault merivault.exe"}, "Merivault", "Merivault - Autoupdate"},
      {{"merivlt.exe"}, true, {"merivault merivlt.exe"}, "Merivault", "Merivault - Autoupdate"},
      {{"merivault.exe", "merivlt.exe"}, true, {"merivault merivault.exe"}, "Merivault",
       "Merivault - Autoupdate"},
      // Merivault carries Quorvist's files: only Merivault is updated.
      {{"merivault.exe", "quorvist.exe", "merimon.exe"}, true, {"merivault merivault.exe"},
       "Merivault", "Merivault - Autoupdate"},
      {{"quorvist.exe"}, true, {"quorvist3 quorvist.exe"}, "quorvist3", "Quorvist - Autoupdate"},
      {{"quorvist.exe", "merimon.exe"}, true,
       {"quorvist3 quorvist.exe", "merimon merimon.exe"}, "quorvist3", "Quorvist - Autoupdate"},
      {{"merimon.exe"}, true, {"merimon merimon.exe"}, "Merimon", "Autoupdate"},
      // Files written by Windows computers keep their own letter case.
      {{"MeriVault.EXE"}, true, {"merivault merivault.exe"}, "Merivault", "Merivault - Autoupdate"},
      {{"merimemo.exe", "skyfetch.exe"}, false, {}, "", "Autoupdate"},
  };
  for (const CasoDeteccao& caso : casos) {
    // A fresh system folder per case, so one case's files cannot be seen by the next.
    platform::testing::TempFolder sistema;
    glo.PastaOriginal = sistema.path();
    for (const std::string& a : caso.arquivos) Escreve(sistema / a, "programa");
    SistemasInstalados sistemas(glo, util);
    EXPECT_EQ(sistemas.Detecta(), caso.encontrou) << caso.arquivos.size();
    std::vector<std::string> entradas;
    for (const Qsys& s : sistemas.QSYS()) entradas.push_back(s.label + " " + s.executavel);
    EXPECT_THAT(entradas, ElementsAreArray(caso.entradas)) << caso.rotulo_consulta;
    EXPECT_EQ(sistemas.rotulo_consulta(), caso.rotulo_consulta);
    EXPECT_EQ(sistemas.titulo_janela(), caso.titulo);
  }
}

// Detecta also starts each found program with versao=1, in list order, and reads its version file
// from whichever folder it landed in. The query version and display name come from the first
// entry.
TEST_F(SistemasInstaladosTest, DetectionFillsTheKnownFieldsAndReadsEachVersion) {
  Instala("quorvist.exe");
  Instala("merimon.exe");
  Responde("quorvist.exe", glo.PastaOriginal, "versao.xml", VersionFile(3, 1, 7));
  Responde("merimon.exe", glo.PastaConfiguracao, "versaomon.xml", VersionFile(1, 4, 2));
  SistemasInstalados sistemas(glo, util);
  ASSERT_TRUE(sistemas.Detecta());
  ASSERT_EQ(sistemas.QSYS().size(), 2u);
  const Qsys& q = sistemas.QSYS()[0];
  EXPECT_EQ(q.sistema, "Quorvist 3.x");
  EXPECT_EQ(q.versao_master, 3);
  EXPECT_EQ(q.item_versao, "Quorvist");
  EXPECT_EQ(q.ini, "quorvist3.ini");
  EXPECT_EQ(q.xml_versao, "versao.xml");
  EXPECT_EQ(q.xml_info, "iquorvist3.xml");
  EXPECT_EQ(q.instalador, "iquorvist3.exe");
  EXPECT_EQ(q.zip, "");
  EXPECT_EQ(std::to_string(q.versao) + "." + std::to_string(q.release) + "." +
                std::to_string(q.compilacao),
            "3.1.7");
  const Qsys& m = sistemas.QSYS()[1];
  EXPECT_EQ(m.sistema, "Merimon");
  EXPECT_EQ(m.item_versao, "Merimon");
  EXPECT_EQ(m.versao_master, 1);
  EXPECT_EQ(m.xml_versao, "versaomon.xml");
  EXPECT_EQ(m.xml_info, "imerimon.xml");
  // Packs 1.4.2 as version*10000 + release*100 + build.
  EXPECT_EQ(m.versao * 10000 + m.release * 100 + m.compilacao, 10402);
  // The query asks for the first system.
  EXPECT_EQ(sistemas.versao_consulta(), "3.1.7");
  EXPECT_EQ(sistemas.nome_exibicao(), "Quorvist");
  EXPECT_THAT(processos.started, ElementsAre(NoSistema("quorvist.exe") + " versao=1",
                                             NoSistema("merimon.exe") + " versao=1"));
}

// Encontra only finds the entries: versions stay zero and nothing is started. LeVersoes then
// starts both programs and fills in the versions, which TextoVersoes joins as name and dotted
// version separated by a comma and a space.
TEST_F(SistemasInstaladosTest, FindingStartsNoProgramAndTheVersionsAreReadAfterwards) {
  Instala("quorvist.exe");
  Instala("merimon.exe");
  Responde("quorvist.exe", glo.PastaOriginal, "versao.xml", VersionFile(3, 1, 7));
  Responde("merimon.exe", glo.PastaConfiguracao, "versaomon.xml", VersionFile(1, 4, 2));
  SistemasInstalados sistemas(glo, util);
  ASSERT_TRUE(sistemas.Encontra());
  EXPECT_THAT(processos.started, testing::IsEmpty());
  EXPECT_EQ(sistemas.QSYS()[0].versao, 0);
  EXPECT_EQ(sistemas.nome_exibicao(), "Quorvist");
  EXPECT_EQ(sistemas.rotulo_consulta(), "quorvist3");

  sistemas.LeVersoes();
  EXPECT_EQ(processos.started.size(), 2u);
  EXPECT_EQ(sistemas.versao_consulta(), "3.1.7");
  EXPECT_EQ(sistemas.TextoVersoes(), "Quorvist 3.x 3.1.7, Merimon 1.4.2");
}

// Stale versao.xml files in both folders are removed rather than read. A program that writes
// nothing therefore keeps 0.0.0, not an earlier run's numbers.
TEST_F(SistemasInstaladosTest, AProgramThatWritesNoVersionFileKeepsVersionZero) {
  Instala("merivault.exe");
  // An earlier run's file must not pass for this program's answer.
  Escreve(NoSistema("versao.xml"), VersionFile(2, 5, 14));
  Escreve(NaConfiguracao("versao.xml"), VersionFile(2, 5, 13));
  SistemasInstalados sistemas(glo, util);
  ASSERT_TRUE(sistemas.Detecta());
  const Qsys& s = sistemas.QSYS()[0];
  EXPECT_EQ(s.versao + s.release + s.compilacao, 0);
  EXPECT_EQ(sistemas.versao_consulta(), "0.0.0");
  EXPECT_FALSE(platform::PathExists(NoSistema("versao.xml")));
  EXPECT_FALSE(platform::PathExists(NaConfiguracao("versao.xml")));
}

// The configuration folder is used when only it holds the file, and the system folder wins when
// both do. An executable missing from the system folder leads to no start and no result.
TEST_F(SistemasInstaladosTest, LeVersaoInstaladaPrefersTheSystemFolder) {
  Instala("merivault.exe");
  SistemasInstalados sistemas(glo, util);

  Responde("merivault.exe", glo.PastaConfiguracao, "versao.xml", VersionFile(2, 5, 13));
  auto lida = sistemas.LeVersaoInstalada("versao.xml", "merivault.exe");
  ASSERT_TRUE(lida.has_value());
  EXPECT_EQ(lida->compilacao, 13);

  // Both written (the program into the system folder, an old copy of it
  // into the configuration folder): the system folder's counts.
  processos.answers["merivault.exe"] = [this](const std::string&) {
    EXPECT_TRUE(platform::WriteFile(NoSistema("versao.xml"), VersionFile(2, 5, 14)).ok());
    EXPECT_TRUE(platform::WriteFile(NaConfiguracao("versao.xml"), VersionFile(9, 9, 9)).ok());
    return 0;
  };
  SistemasInstalados com_ambos(glo, util);
  lida = com_ambos.LeVersaoInstalada("versao.xml", "merivault.exe");
  ASSERT_TRUE(lida.has_value());
  // 20514 is 2.5.14 packed as in the test above, so the system folder's file was read, not the
  // 9.9.9 copy.
  EXPECT_EQ(lida->versao * 10000 + lida->release * 100 + lida->compilacao, 20514);

  // No executable: nothing is started and nothing read.
  processos.started.clear();
  EXPECT_FALSE(sistemas.LeVersaoInstalada("versao.xml", "quorvist.exe").has_value());
  EXPECT_TRUE(processos.started.empty());
}

// Each element is read on its own. Blanks around a number are allowed, a missing, non-numeric or
// negative value gives 0, and a value keeps its low 8 bits, so 300 becomes 44.
TEST(LeTextoVersaoTest, MissingOrNonNumericElementsGiveZero) {
  struct Caso {
    const char* texto;
    int versao, release, compilacao;
  } casos[] = {
      {"<versao>2</versao><release>5</release><compilacao>14</compilacao>", 2, 5, 14},
      {"<versao> 2 </versao><release>5</release>", 2, 5, 0},
      {"<versao>2a</versao><release>x</release><compilacao></compilacao>", 0, 0, 0},
      {"<versao>-1</versao><release>5</release><compilacao>14</compilacao>", 0, 5, 14},
      {"<versao>300</versao>", 44, 0, 0},  // a byte keeps its low 8 bits
      {"", 0, 0, 0},
  };
  for (const Caso& c : casos) {
    const VersaoLida v = LeTextoVersao(c.texto);
    EXPECT_EQ(v.versao, c.versao) << c.texto;
    EXPECT_EQ(v.release, c.release) << c.texto;
    EXPECT_EQ(v.compilacao, c.compilacao) << c.texto;
  }
}

// A real program answering "versao=1": a shell script that records how it
// was started, takes its time and then writes its version file into its
// current folder.
TEST_F(SistemasInstaladosTest, LeVersaoInstaladaWaitsForTheStartedProgram) {
  DaTempoAosProcessos();
  const std::string registro = pasta / "partidas.txt";
  const std::string script = NoSistema("merivault.exe");
  // The script sleeps before writing, so a reader that did not wait for the program to end would
  // find no file. The logged pwd shows which folder it was started in.
  Escreve(script, "#!/bin/sh\n"
                  "printf '%s|%s\\n' \"$(pwd)\" \"$*\" >> '" + registro + "'\n"
                  "sleep 0.3\n"
                  "printf '<versao>2</versao>\\r\\n<release>5</release>\\r\\n"
                  "<compilacao>14</compilacao>\\r\\n' > versao.xml\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  SistemasInstalados sistemas(glo, util);
  const auto lida = sistemas.LeVersaoInstalada("versao.xml", "merivault.exe");
  ASSERT_TRUE(lida.has_value());
  EXPECT_EQ(lida->versao * 10000 + lida->release * 100 + lida->compilacao, 20514);
  // One logged line proves a single start, in the system folder, with only versao=1.
  EXPECT_EQ(Le(registro), glo.PastaOriginal + "|versao=1\n");
}

// GravaVersaoXml rewrites an older, longer file in the configuration folder as seven CRLF lines
// for version 1.7.11. It returns a true Fim with code 0 and writes nothing in the system folder.
TEST_F(SistemasInstaladosTest, GravaVersaoXmlWritesSevenLinesAndEndsWithZero) {
  Escreve(NaConfiguracao("versao.xml"), "um arquivo antigo, mais longo que o novo " +
                                            std::string(400, 'x'));
  const runtime::Fim fim = GravaVersaoXml(glo, util);
  EXPECT_TRUE(fim);
  EXPECT_EQ(fim.codigo(), 0);
  EXPECT_EQ(Le(NaConfiguracao("versao.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<update>\r\n"
            "<versao>1</versao>\r\n"
            "<release>7</release>\r\n"
            "<compilacao>11</compilacao>\r\n"
            "<versao_completa>1.7.11</versao_completa>\r\n"
            "</update>\r\n");
  EXPECT_FALSE(platform::PathExists(NoSistema("versao.xml")));
}

TEST(PrecisaAtualizarTest, OnlyANewerReleaseOrBuildOfTheHandledGeneration) {
  struct Caso {
    int master, v, r, b, vw, rw, bw;
    bool atualiza;
  } casos[] = {
      {2, 2, 5, 14, 2, 5, 15, true},
      {2, 2, 5, 14, 2, 6, 0, true},
      {2, 2, 5, 14, 3, 0, 0, false},   // a new generation is never installed
      {2, 2, 5, 14, 2, 5, 14, false},
      {2, 2, 5, 14, 2, 5, 13, false},
      {2, 2, 6, 0, 2, 5, 99, false},   // the service is behind
      {2, 3, 1, 0, 3, 1, 5, false},    // installed generation not handled
      {2, 0, 0, 0, 0, 0, 1, false},    // never answered "versao=1"
      {3, 3, 0, 255, 3, 1, 0, true},
  };
  for (const Caso& c : casos) {
    Qsys s;
    s.versao_master = static_cast<std::uint8_t>(c.master);
    s.versao = static_cast<std::uint8_t>(c.v);
    s.release = static_cast<std::uint8_t>(c.r);
    s.compilacao = static_cast<std::uint8_t>(c.b);
    s.versao_www = static_cast<std::uint8_t>(c.vw);
    s.release_www = static_cast<std::uint8_t>(c.rw);
    s.compilacao_www = static_cast<std::uint8_t>(c.bw);
    EXPECT_EQ(PrecisaAtualizar(s), c.atualiza)
        << c.v << "." << c.r << "." << c.b << " -> " << c.vw << "." << c.rw << "." << c.bw;
  }
}

}  // namespace
}  // namespace updater
