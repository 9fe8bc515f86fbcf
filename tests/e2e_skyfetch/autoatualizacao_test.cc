// Skyfetch replacing itself, in its three processes: the one in the system
// folder finds a newer Skyfetch, fetches it and starts it to finish; that
// copy puts itself in place of the old executable and starts it.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e_skyfetch/skyfetch_fixture.h"
#include "platform/minisign.h"
#include "support/zip_builder.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;

TEST_F(E2eSkyfetchTest, ANewerSkyfetchIsFetchedAndStartedToFinishTheReplacement) {
  InstalacaoPadrao();
  Publica("merivault", 2, 5, 14);
  Publica("skyfetch", 1, 7, 12);
  // The new Skyfetch stands in as a script that notes how it was started;
  // the download servers keep it at their root.
  const std::string novo =
      "#!/bin/sh\nprintf '%s %s\\n' 'skyfetch-novo' \"$*\" >> '" + partidas_ + "'\n";
  ASSERT_TRUE(test_support::WriteZip(JoinPath(releases_, "skyfetch.zip"),
                                     {{"skyfetch.exe", novo, 0755}}));
  const std::string espelho = IniciaEspelho() + "/autoupdate/system/release";
  update_service::ServiceConfig config = Config();
  config.mirrors = {{espelho, "00:00:00", "23:59:59"}};
  IniciaServico(config);
  const std::string original = Skyfetch(sistema_);

  EXPECT_EQ(Roda(original, {"po=" + sistema_, "manual=1"}), 0) << saida_;

  for (int i = 0; i < 100 && Partidas().find("skyfetch-novo") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_THAT(Partidas(), HasSubstr("skyfetch-novo terminar_instalacao=1 manual=1 display=1 po=" +
                                    sistema_ + " pc=" + sistema_));
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "tmp/update/skyfetch.exe")), novo);
  // The archive is gone once extracted; no session ran in the old one.
  EXPECT_FALSE(platform::PathExists(JoinPath(sistema_, "tmp/update/skyfetch.zip")));
  EXPECT_THAT(Partidas(), testing::Not(HasSubstr("registra_autoupdate")));
}

// With the maker's key in skyfetch.ini, a newer Skyfetch is started only
// when its archive carries the maker's signature for that name and version.
TEST_F(E2eSkyfetchTest, WithTrustedKeysOnlyASignedSkyfetchIsStartedToFinish) {
  InstalacaoPadrao();
  Publica("merivault", 2, 5, 14);
  Publica("skyfetch", 1, 7, 12);
  const platform::minisign::SecretKey chave = platform::minisign::GenerateKey();
  CriaArquivo(JoinPath(sistema_, "skyfetch.ini"),
              "[Assinatura]\r\nChave1=" +
                  platform::minisign::PublicKeyLine(platform::minisign::PublicKeyOf(chave)) +
                  "\r\n");
  const std::string novo =
      "#!/bin/sh\nprintf '%s %s\\n' 'skyfetch-novo' \"$*\" >> '" + partidas_ + "'\n";
  const std::string zip = JoinPath(releases_, "skyfetch.zip");
  ASSERT_TRUE(test_support::WriteZip(zip, {{"skyfetch.exe", novo, 0755}}));
  // The update service is its own download server: the archive at its root.
  update_service::ServiceConfig config = Config();
  config.mirrors = {{IniciaEspelho(), "00:00:00", "23:59:59"}};
  IniciaServico(config);
  const std::string original = Skyfetch(sistema_);
  const auto espera_registro = [&] {
    for (int i = 0; i < 600 && Partidas().find("registra_autoupdate=1") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  };

  // Unsigned, and then signed for another version: refused; the run goes
  // on with the Skyfetch it has.
  for (const std::string& comentario : {std::string(), std::string("skyfetch skyfetch.zip 1.7.13")}) {
    if (!comentario.empty()) {
      auto assinatura = platform::minisign::Sign(chave, LeArquivo(zip), comentario);
      ASSERT_TRUE(assinatura.ok());
      CriaArquivo(zip + ".minisig", *assinatura);
    }
    CriaArquivo(partidas_, "");
    EXPECT_EQ(Roda(original, {"po=" + sistema_, "manual=1"}), 0) << saida_;
    espera_registro();
    EXPECT_THAT(Partidas(), Not(HasSubstr("skyfetch-novo"))) << comentario;
    EXPECT_THAT(Partidas(), HasSubstr("registra_autoupdate=1")) << comentario;
    if (!comentario.empty()) {
      EXPECT_THAT(Log(), HasSubstr("Arquivo do Skyfetch recusado: ")) << comentario;
    }
  }

  auto assinatura = platform::minisign::Sign(chave, LeArquivo(zip), "skyfetch skyfetch.zip 1.7.12");
  ASSERT_TRUE(assinatura.ok());
  CriaArquivo(zip + ".minisig", *assinatura);
  CriaArquivo(partidas_, "");
  EXPECT_EQ(Roda(original, {"po=" + sistema_, "manual=1"}), 0) << saida_;
  for (int i = 0; i < 100 && Partidas().find("skyfetch-novo") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_THAT(Partidas(), HasSubstr("skyfetch-novo terminar_instalacao=1"));
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "tmp/update/skyfetch.exe")), novo);
}

TEST_F(E2eSkyfetchTest, TheFinishingCopyReplacesTheOldSkyfetchWhichThenUpdatesAsUsual) {
  InstalacaoPadrao();
  Publica("merivault", 2, 5, 14);
  IniciaServico(Config());
  const std::string antigo = JoinPath(sistema_, "skyfetch.exe");
  CriaArquivo(antigo, "the old Skyfetch");

  EXPECT_EQ(RodaSessao({"terminar_instalacao=1", "display=0", "pc=" + sistema_}), 0) << saida_;

  // The system folder's Skyfetch is the new one, and it runs: it makes its
  // own copy, whose session ends with Quorvist's registration.
  EXPECT_EQ(LeArquivo(antigo), LeArquivo(SKYFETCH_PROGRAMA));
  struct stat st {};
  ASSERT_EQ(::stat(antigo.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
  for (int i = 0; i < 600 && Partidas().find("registra_autoupdate=1") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_THAT(Partidas(), HasSubstr("quorvist.exe po=" + sistema_ + " registra_autoupdate=1"));
}

}  // namespace
}  // namespace e2e
