// Whole updates: a release published with the project's publisher, fetched
// from a download mirror into the staging folder and installed.
#include <signal.h>
#include <sys/stat.h>


#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e_skyfetch/skyfetch_fixture.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class AtualizacaoTest : public E2eSkyfetchTest {
 protected:
  // Merivault 2.5.14 with a library and a help file in a sub-folder,
  // Quorvist and the monitor beside it; release 2.5.15 of Merivault with
  // new bytes for all three files, published; the service announces a
  // mirror that serves it.
  void Prepara() {
    InstalacaoPadrao();
    CriaArquivo(JoinPath(sistema_, "merivault.dll"), "biblioteca 2.5.14");
    CriaPastas(JoinPath(sistema_, "ajuda"));
    CriaArquivo(JoinPath(sistema_, "ajuda/manual.chm"), "manual antigo");

    versao_nova_ = tmp_ / "merivault-2.5.15";
    CriaPastas(JoinPath(versao_nova_, "ajuda"));
    const std::string programa = JoinPath(versao_nova_, "merivault.exe");
    CriaArquivo(programa,
                "#!/bin/sh\n"
                "printf '%s %s\\n' 'merivault.exe' \"$*\" >> '" + partidas_ + "'\n"
                "case \"$*\" in *versao=1*)\n"
                "  printf '<versao>2</versao>\\r\\n<release>5</release>\\r\\n"
                "<compilacao>15</compilacao>\\r\\n' > versao.xml ;;\n"
                "esac\n");
    ASSERT_EQ(::chmod(programa.c_str(), 0755), 0);
    CriaArquivo(JoinPath(versao_nova_, "merivault.dll"), "biblioteca 2.5.15, maior que a antiga");
    CriaArquivo(JoinPath(versao_nova_, "ajuda/manual.chm"), std::string(300000, 'm'));
    ASSERT_EQ(PublicaPasta(versao_nova_, "merivault", "2.5.15"), 0);

    update_service::ServiceConfig config = Config();
    config.mirrors = {{IniciaEspelho(), "00:00:00", "23:59:59"}};
    IniciaServico(config);
  }

  // Whether every file of the release is installed byte for byte.
  void EsperaVersaoNova() {
    for (const char* arquivo : {"merivault.exe", "merivault.dll", "ajuda/manual.chm"}) {
      EXPECT_EQ(LeArquivo(JoinPath(sistema_, arquivo)), LeArquivo(JoinPath(versao_nova_, arquivo)))
          << arquivo;
    }
    struct stat st {};
    ASSERT_EQ(::stat(JoinPath(sistema_, "merivault.exe").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "the updated program must still start";
  }

  std::string Estagio() const { return JoinPath(sistema_, "tmp/update/merivault/2/5/15"); }

  std::string versao_nova_;
};

TEST_F(AtualizacaoTest, AFullUpdateStagesAndInstallsTheNewRelease) {
  Prepara();
  EXPECT_EQ(RodaSessao(), 0) << saida_;

  EXPECT_THAT(saida_, HasSubstr("               merivault para 2.5.15"));
  EXPECT_THAT(saida_, HasSubstr("Baixando sistemas"));
  EXPECT_THAT(saida_, HasSubstr("\n  manual.chm.zip: "));
  EXPECT_THAT(saida_, HasSubstr("Conferindo componentes"));
  EXPECT_THAT(saida_, HasSubstr("Atualizando os sistemas"));
  EXPECT_THAT(saida_, HasSubstr("FIM DA ATUALIZAÇÃO"));
  EXPECT_THAT(saida_, Not(HasSubstr("Atualização abortada.")));
  EsperaVersaoNova();
  // The staging folder is complete and holds the components.
  EXPECT_TRUE(platform::PathExists(JoinPath(Estagio(), "download.flg")));
  EXPECT_EQ(LeArquivo(JoinPath(Estagio(), "ajuda/manual.chm")), std::string(300000, 'm'));
  // The family's programs were asked to close, Quorvist notes the date and
  // the monitor is started again as a program (it left no state file).
  EXPECT_THAT(Partidas(), HasSubstr("quorvist.exe po=" + sistema_ + " registra_autoupdate=1"));
  EXPECT_THAT(Partidas(), HasSubstr("merimon.exe pc=" + sistema_));
  EXPECT_FALSE(platform::PathExists(JoinPath(sistema_, "mon/close-up.mon")));

  // Up to date now: a second run fetches nothing.
  const std::string servido = LeArquivo(tmp_ / "espelho.log");
  EXPECT_THAT(servido, HasSubstr(".zip"));
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("*** NENHUM SISTEMA PRECISA SER ATUALIZADO ***"));
  EXPECT_EQ(LeArquivo(tmp_ / "espelho.log"), servido);
}

TEST_F(AtualizacaoTest, AStagedReleaseIsInstalledWithoutFetchingAgain) {
  Prepara();
  // An earlier run left a complete staging folder; the old release is put
  // back as if that run had not installed it.
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  CriaArquivo(JoinPath(sistema_, "merivault.dll"), "biblioteca 2.5.14");
  Programa("merivault.exe", "versao.xml", 2, 5, 14);
  const std::string servido = LeArquivo(tmp_ / "espelho.log");

  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("FIM DA ATUALIZAÇÃO"));
  EsperaVersaoNova();
  EXPECT_EQ(LeArquivo(tmp_ / "espelho.log"), servido) << "nothing fetched again";
}

TEST_F(AtualizacaoTest, LocalModeInstallsFromTheStagingFolderAndStartsTheCaller) {
  Prepara();
  // A complete staging folder, as Tabwarden's guard finds it, beside the
  // old release.
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  CriaArquivo(JoinPath(sistema_, "merivault.dll"), "biblioteca 2.5.14");
  Programa("merivault.exe", "versao.xml", 2, 5, 14);
  CriaPastas(JoinPath(sistema_, "dados"));
  CriaArquivo(JoinPath(sistema_, "dados/ConfigVer.tps"),
              "[ESCRITORIO1]\r\nRun=" + JoinPath(sistema_, "quorvist.exe") +
                  "\r\nParm=depois=1\r\n");
  const std::string servido = LeArquivo(tmp_ / "service.log");
  endereco_ = "http://127.0.0.1:9";  // nobody to ask

  EXPECT_EQ(RodaSessao({"manual=1", "local=" + Estagio(), "sul=merivault"}), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("Consultando a versão dos sistemas já baixados"));
  EXPECT_THAT(saida_, HasSubstr("FIM DA ATUALIZAÇÃO"));
  EsperaVersaoNova();
  EXPECT_EQ(LeArquivo(tmp_ / "service.log"), servido);
  for (int i = 0; i < 100 && Partidas().find("quorvist.exe depois=1") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_THAT(Partidas(), HasSubstr("quorvist.exe depois=1"));
}

TEST_F(AtualizacaoTest, AMissingStagedComponentStopsBeforeAnythingIsCopied) {
  Prepara();
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  CriaArquivo(JoinPath(sistema_, "merivault.dll"), "biblioteca 2.5.14");
  Programa("merivault.exe", "versao.xml", 2, 5, 14);
  ASSERT_TRUE(platform::RemoveFile(JoinPath(Estagio(), "merivault.dll"), platform::DefaultFileSystem()).ok());

  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("merivault.dll não existe"));
  EXPECT_THAT(saida_, HasSubstr("\n\nAtualização abortada."));
  EXPECT_FALSE(platform::PathExists(JoinPath(Estagio(), "download.flg")));
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "merivault.dll")), "biblioteca 2.5.14");
}

TEST_F(AtualizacaoTest, AProgramFileHeldOpenStopsTheInstallationAfterTenAttempts) {
  Prepara();
  // Another process keeps the library open through the whole run, as a
  // Merivault still running on this computer would.
  const std::string biblioteca = JoinPath(sistema_, "merivault.dll");
  platform::StartOptions opcoes;
  opcoes.hidden = true;
  int pid = 0;
  ASSERT_TRUE(platform::StartProcess("/bin/sh",
                                     platform::JoinCommandLine(
                                         {"-c", "exec 3<\"$0\"; exec sleep 120", biblioteca}),
                                     opcoes, &pid)
                  .ok());

  EXPECT_EQ(RodaSessao(), 0) << saida_;
  ::kill(pid, SIGTERM);
  int codigo = 0;
  for (int i = 0; i < 500 && !platform::ChildExitCode(pid, &codigo); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  EXPECT_THAT(saida_, HasSubstr("Tentando acesso exclusivo"));
  EXPECT_THAT(saida_, HasSubstr(" 10/10"));
  EXPECT_THAT(saida_, HasSubstr("       Erro: MERIVAULT.DLL - "));
  EXPECT_THAT(saida_, HasSubstr("\n\nAtualização abortada."));
  // Nothing was copied; the staging folder is complete for the next run.
  EXPECT_EQ(LeArquivo(biblioteca), "biblioteca 2.5.14");
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "ajuda/manual.chm")), "manual antigo");
  EXPECT_TRUE(platform::PathExists(JoinPath(Estagio(), "download.flg")));
}

}  // namespace
}  // namespace e2e
