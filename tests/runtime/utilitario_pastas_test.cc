// The last error, waits, drive types and the folder-path operations.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/utilitario.h"
#include "support/utilitario_fixture.h"
#include "text/fields.h"

namespace runtime::testing {
namespace {

using namespace test_support;

using platform::JoinPath;
using platform::PathExists;

// Trailing blanks are cut before the 2000-character limit is applied.
TEST_F(UtilitarioTest, LastErrorIsClippedAndCutAt2000Characters) {
  util.DefineErro("falhou   ");
  EXPECT_EQ(util.UltimoErro(), "falhou");

  // "ç" is two bytes: the cut counts characters and never splits one.
  std::string longo;
  // 2100 "ç" are 4200 bytes. The result keeps 2000 characters, that is 4000 bytes.
  for (int i = 0; i < 2100; ++i) longo += "ç";
  util.DefineErro(longo);
  std::string esperado;
  for (int i = 0; i < 2000; ++i) esperado += "ç";
  EXPECT_EQ(util.UltimoErro(), esperado);
}

// Espera pauses for the total time while serving the event loop at least ten times.
TEST_F(UtilitarioTest, WaitLetsTheGivenTimePassYieldingAllAlong) {
  util.Espera(0.5);
  EXPECT_EQ(clock.paused_ms(), 500);
  EXPECT_GE(ui.yield_count(), 10);  // the event loop is served while waiting

  // Hundredths are the unit: the rest of a hundredth is dropped.
  util.Espera(0.257);
  EXPECT_EQ(clock.paused_ms(), 750);

  const int yields = ui.yield_count();
  // 0, a negative time and 0.004 (0 hundredths) neither pause nor yield.
  for (double nada : {0.0, -1.0, 0.004}) util.Espera(nada);
  EXPECT_EQ(clock.paused_ms(), 750);
  EXPECT_EQ(ui.yield_count(), yields);
}

// The file appears once 2000 ms have passed. The wait ends 1000 ms later, at 3000, well under its
// 10 s limit. The placeholder in the path is expanded to the configuration folder.
TEST_F(UtilitarioTest, WaitForAFileEndsOneSecondAfterItAppears) {
  const std::string arquivo = pasta / "pronto.flg";
  ui.set_on_yield([&] {
    if (clock.paused_ms() >= 2000 && !PathExists(arquivo)) Escreve(arquivo, "x");
  });
  util.Espera(10, "@pasta_configuracao@/pronto.flg");
  EXPECT_EQ(clock.paused_ms(), 3000);
}

// The wait starts at 23:59:59.50, so 2 s cross midnight. The full 2000 ms still pass, and the fake
// clock's date moves on by one day.
TEST_F(UtilitarioTest, WaitIsNotCutShortAtMidnight) {
  clock.Set(Hoje(), platform::TimeValue(23, 59, 59, 50));
  util.Espera(2);
  EXPECT_EQ(clock.paused_ms(), 2000);
  EXPECT_EQ(clock.Today(), Hoje() + 1);
}

// Both slash styles of a share are "Rede", and an empty path is "Inválido".
TEST_F(UtilitarioTest, DriveTypes) {
  EXPECT_EQ(util.TipoUnidade("\\\\server\\share\\x"), "Rede");
  EXPECT_EQ(util.TipoUnidade("//server/share/x"), "Rede");
  EXPECT_EQ(util.TipoUnidade(""), "Inválido");
  const std::string local = util.TipoUnidade("@pasta_configuracao@");
  EXPECT_NE(local, "Inválido");
  EXPECT_NE(local, "Rede");
  // The RAM-disk case is checked only where /dev/shm really is one.
  if (platform::GetDriveType("/dev/shm") == platform::DriveType::kRamDisk) {
    EXPECT_EQ(util.TipoUnidade("/dev/shm"), "Ram");
  }
}

struct CasoNormaliza {
  const char* entrada;
  const char* esperado;
};

TEST_F(UtilitarioTest, NormalisesFolderPathsInBothStyles) {
  // Each case shows the rule: outer blanks and line feeds are trimmed, "." and trailing separators
  // are dropped, and ".." removes the level before it. "/" stays as it is, but "C:\" becomes "C:".
  // A relative path that climbs back to nothing becomes empty.
  const CasoNormaliza casos[] = {
      {"C:\\dados\\", "C:\\dados"},
      {"C:\\dados\\tmp\\..", "C:\\dados"},
      {"C:\\dados\\.", "C:\\dados"},
      {"C:\\", "C:"},
      {"C:/dados/tmp/..", "C:/dados"},
      {"/dados/", "/dados"},
      {"/dados/tmp/..", "/dados"},
      {"/dados/.", "/dados"},
      {"/dados//", "/dados"},
      {"  \n/dados/  ", "/dados"},
      {"/", "/"},
      {"dados/..", ""},
      {"", ""},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(util.NormalizaPasta(caso.entrada), caso.esperado) << caso.entrada;
  }
  EXPECT_EQ(util.NormalizaPasta("@pasta_configuracao@/tmp/"), pasta / "tmp");
}

// Only an empty folder is removed, and the path given may carry placeholders and a trailing slash.
TEST_F(UtilitarioTest, RemovesOnlyEmptyFolders) {
  const std::string vazia = pasta / "vazia";
  ASSERT_TRUE(platform::MakeDirectory(vazia).ok());
  EXPECT_TRUE(util.RemovePasta("@pasta_configuracao@/vazia/"));
  EXPECT_FALSE(PathExists(vazia));

  const std::string cheia = pasta / "cheia";
  ASSERT_TRUE(platform::MakeDirectory(cheia).ok());
  Escreve(JoinPath(cheia, "a.txt"), "a");
  EXPECT_FALSE(util.RemovePasta(cheia + "/"));
  EXPECT_TRUE(PathExists(JoinPath(cheia, "a.txt")));
  const std::string erro = util.UltimoErro();
  // The error starts with "145 (" and ends with the path exactly as passed, trailing slash
  // included.
  EXPECT_EQ(erro.rfind("145 (", 0), 0u) << erro;
  EXPECT_TRUE(erro.ends_with(") ao remover a pasta " + cheia + "/")) << erro;

  // A missing folder fails too, with the same kind of message.
  EXPECT_FALSE(util.RemovePasta(pasta / "nenhuma"));
  EXPECT_NE(util.UltimoErro().find(" ao remover a pasta "), std::string::npos);
}

struct CasoSubstitui {
  const char* texto;
  const char* antigo;
  const char* novo;
  const char* esperado;
};

TEST(UtilitarioSubstituiTest, ReplacesLeftToRightWithoutRescanning) {
  // Text put in is not searched again, so "aaa" with a→aa becomes six a's. In C source the second
  // case is four backslashes with each pair made into one, which leaves two. An empty old text
  // changes nothing, and matching is case sensitive.
  const CasoSubstitui casos[] = {
      {"Manutenção das Tabelas", " ", "_", "Manutenção_das_Tabelas"},
      {"\\\\\\\\srv", "\\\\", "\\", "\\\\srv"},  // four backslashes become two
      {"aaa", "a", "aa", "aaaaaa"},
      {"Abc", "a", "x", "Abc"},                  // case counts
      {"abc", "", "x", "abc"},
      {"", "a", "b", ""},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(text::Substitui(caso.texto, caso.antigo, caso.novo), caso.esperado)
        << caso.texto;
  }
}

// Leading blanks and line feeds are stripped, and every placeholder is expanded, including one
// after "|". A trailing blank is kept. An "@" that starts no known placeholder is left alone.
TEST_F(UtilitarioTest, ExpandsPlaceholdersAfterLeadingBlanksAndLineFeeds) {
  glo.PastaConfiguracao = "/cfg";
  glo.PastaOriginal = "/sis";
  EXPECT_EQ(util.ExpandePastas(" \n @pasta_configuracao@/Dados|@pasta_original@/mon"),
            "/cfg/Dados|/sis/mon");
  EXPECT_EQ(util.ExpandePastas("/sem/marcas "), "/sem/marcas ");
  EXPECT_EQ(util.ExpandePastas("user@host"), "user@host");
}

// A folder counts as existing too, and an empty path does not.
TEST_F(UtilitarioTest, FileExistsForFilesAndFolders) {
  Escreve(pasta / "a.txt", "a");
  EXPECT_TRUE(util.ExisteArquivo("@pasta_configuracao@/a.txt"));
  EXPECT_TRUE(util.ExisteArquivo("@pasta_original@"));
  EXPECT_FALSE(util.ExisteArquivo(pasta / "b.txt"));
  EXPECT_FALSE(util.ExisteArquivo(""));
}

struct CasoNiveis {
  const char* caminho;
  std::vector<std::string> niveis;
};

TEST(UtilitarioNiveisTest, SplitsFolderPathsBelowTheRootAndTheShare) {
  // Levels start below a drive or a share, so a bare share gives none. Under "/" the first level
  // is "/home". A relative path starts from its first name.
  const CasoNiveis casos[] = {
      {"C:\\a\\b", {"C:\\a", "C:\\a\\b"}},
      {"C:/a/b", {"C:/a", "C:/a/b"}},
      {"\\\\srv\\share\\a\\b", {"\\\\srv\\share\\a", "\\\\srv\\share\\a\\b"}},
      {"//srv/share/a/b", {"//srv/share/a", "//srv/share/a/b"}},
      {"\\\\srv\\share", {}},
      {"/home/u/x", {"/home", "/home/u", "/home/u/x"}},
      {"/a", {"/a"}},
      {"rel\\a", {"rel", "rel\\a"}},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(Utilitario::NiveisDoCaminho(caso.caminho), caso.niveis) << caso.caminho;
  }
}

// Outer blanks and the trailing slash are dropped, and every missing level is made, including
// names with spaces. Success clears the last error.
TEST_F(UtilitarioTest, CreatesEveryMissingLevel) {
  util.DefineErro("antigo");
  EXPECT_TRUE(util.CriaCaminho(" @pasta_configuracao@/um/dois com espaço/três/ "));
  EXPECT_TRUE(platform::IsDirectory(pasta / "um/dois com espaço/três"));
  EXPECT_EQ(util.UltimoErro(), "");

  // ".." inside the path is resolved, so "um/y" exists afterwards. Creating needs no pause.
  EXPECT_TRUE(util.CriaCaminho(pasta / "um/x/../y"));
  EXPECT_TRUE(platform::IsDirectory(pasta / "um/y"));
  EXPECT_EQ(clock.paused_ms(), 0);
}

// A file with content where a folder must go is kept. The call fails with the path wrapped in
// "***".
TEST_F(UtilitarioTest, AFileWithContentsBlockingAFolderIsKept) {
  const std::string bloqueio = pasta / "bloqueio";
  Escreve(bloqueio, "dados de alguém");
  EXPECT_FALSE(util.CriaCaminho(bloqueio + "/a/b"));
  EXPECT_EQ(util.UltimoErro(), "*** Não foi possível criar a pasta " + bloqueio + "/a/b ***");
  EXPECT_EQ(Le(bloqueio), "dados de alguém");
}

// An empty file in the same place is replaced by the folder.
TEST_F(UtilitarioTest, AnEmptyFileBlockingAFolderGivesWay) {
  const std::string bloqueio = pasta / "bloqueio";
  Escreve(bloqueio, "");
  EXPECT_TRUE(util.CriaCaminho(bloqueio + "/a"));
  EXPECT_TRUE(platform::IsDirectory(bloqueio + "/a"));
}

TEST_F(UtilitarioTest, AnUncreatablePathIsAnErrorNotACrash) {
  DaTempoAosProcessos();
  // A 2000-character name cannot be made.
  const std::string longo = pasta / std::string(2000, 'p');
  EXPECT_FALSE(util.CriaCaminho(longo));
  // Cut at 2000 characters like every last error; "ã" and "í" are two bytes each.
  EXPECT_EQ(util.UltimoErro(), ("*** Não foi possível criar a pasta " + longo).substr(0, 2002));

  // /proc takes no new folders, and this short message is kept whole.
  EXPECT_FALSE(util.CriaCaminho("/proc/nova"));
  EXPECT_EQ(util.UltimoErro(), "*** Não foi possível criar a pasta /proc/nova ***");
}

TEST_F(UtilitarioTest, ReachableFolder) {
  EXPECT_TRUE(util.PastaAcessivel("@pasta_configuracao@"));
  EXPECT_EQ(clock.paused_ms(), 0);

  // A missing folder is tried five times, with 500 ms between tries, which gives 2000 ms. It is
  // not created by the check.
  EXPECT_FALSE(util.PastaAcessivel(pasta / "nenhuma"));
  EXPECT_EQ(clock.paused_ms(), 4 * 500);  // five attempts, a pause between two
  EXPECT_FALSE(PathExists(pasta / "nenhuma"));

  Escreve(pasta / "arquivo", "x");
  EXPECT_FALSE(util.PastaAcessivel(pasta / "arquivo"));
  EXPECT_EQ(Le(pasta / "arquivo"), "x");
}

// Both a file and a path below a file fail at once. The error names the path and then the system's
// reason.
TEST_F(UtilitarioTest, AFileWhereTheFolderShouldBeIsNotWaitedFor) {
  Escreve(pasta / "arquivo", "x");
  for (const std::string& caminho : {pasta / "arquivo", pasta / "arquivo/sub"}) {
    EXPECT_FALSE(util.PastaAcessivel(caminho)) << caminho;
    EXPECT_FALSE(util.PastaGravavel(caminho)) << caminho;
    EXPECT_EQ(util.UltimoErro().rfind("Não é possível gravar na pasta " + caminho + ": ", 0), 0u)
        << util.UltimoErro();
  }
  EXPECT_EQ(clock.paused_ms(), 0);
  EXPECT_EQ(Le(pasta / "arquivo"), "x");
}

// The check writes a "DirTest.tmp" probe into the folder and removes it again.
TEST_F(UtilitarioTest, WritableFolderLeavesNoProbeBehind) {
  EXPECT_TRUE(util.PastaGravavel("@pasta_configuracao@"));
  EXPECT_FALSE(PathExists(pasta / "DirTest.tmp"));
  EXPECT_EQ(clock.paused_ms(), 0);
}

// A folder without write permission: root may write anywhere, so a child
// process of another user tries, on the same fake clock.
TEST_F(UtilitarioTest, AFolderWithoutWritePermissionIsGivenUpAtOnce) {
  const std::string trancada = pasta / "trancada";
  ASSERT_TRUE(platform::MakeDirectory(trancada).ok());
  // The folder has no write bit. The parent is 0755 so that another user can still reach it.
  ASSERT_EQ(::chmod(trancada.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(pasta.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(glo.PastaTemp.c_str(), 0777), 0);  // the shell's command files
  const pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  // The child drops to uid and gid 65534 when run as root. Any broken check sets a bit in its exit
  // code.
  if (filho == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
         ::setresuid(65534, 65534, 65534) != 0)) {
      ::_exit(10);
    }
    int falhas = 0;
    if (util.PastaGravavel(trancada)) falhas |= 1;
    if (util.UltimoErro().find("Não é possível gravar na pasta " + trancada + ": ") != 0) {
      falhas |= 2;
    }
    if (util.CriaCaminho(JoinPath(trancada, "a/b"))) falhas |= 4;
    // No wait for attempts, nor for a shell's verdict, that could not help.
    if (clock.paused_ms() != 0) falhas |= 8;
    ::_exit(falhas);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0);  // 1 writable, 2 error text, 4 created, 8 waited, 10 no user
  // The parent also sees that CriaCaminho made nothing inside the locked folder.
  EXPECT_FALSE(PathExists(JoinPath(trancada, "a")));
}

struct CasoPartes {
  const char* caminho;
  const char* nome;
  const char* pasta;
  const char* extensao;
};

TEST(UtilitarioPartesTest, FileNameFolderAndExtensionInBothStyles) {
  // The extension is what follows the name's last dot, lowercased. A dot in a folder name does not
  // count. A trailing separator gives an empty name. Mixed separators split at the last one of
  // either kind.
  const CasoPartes casos[] = {
      {"C:\\Dados\\NFe.TPS", "NFe.TPS", "C:\\Dados", "tps"},
      {"/cfg/Dados/NFe.TPS", "NFe.TPS", "/cfg/Dados", "tps"},
      {"/a/arquivo.tar.GZ", "arquivo.tar.GZ", "/a", "gz"},
      {"C:\\pasta.d\\semext", "semext", "C:\\pasta.d", ""},
      {"nome.txt", "nome.txt", "", "txt"},
      {"/a/b/", "", "/a/b", ""},
      {"C:\\a/b.x", "b.x", "C:\\a", "x"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(platform::FileName(caso.caminho), caso.nome) << caso.caminho;
    EXPECT_EQ(platform::ParentFolder(caso.caminho), caso.pasta) << caso.caminho;
    EXPECT_EQ(platform::Extension(caso.caminho), caso.extensao) << caso.caminho;
  }
}

}  // namespace
}  // namespace runtime::testing
