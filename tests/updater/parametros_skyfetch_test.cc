/*
 * Checks how LeParametrosSkyfetch turns a command line into the updater's folders, text values and
 * flags, and how CriaPastasSkyfetch creates the folders these name. Most cases go through the
 * fixture's Le. Le parses argument strings with runtime::LeLinhaDeComando and passes the fixture's
 * temporary folder as the current directory and a fixed path as the executable, so the fallbacks
 * are predictable. Two tests instead use the overload without those two values, after changing the
 * process's real current directory. The folder-creation tests work inside the temporary folder and
 * find failures through util's last error.
 */
#include "updater/parametros_skyfetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/system_info.h"
#include "runtime/linha_comando.h"
#include "support/utilitario_fixture.h"

namespace updater {
namespace {

using platform::JoinPath;

// Fixed executable path given to every Le call. Its parent, /opt/sky/bin, is the system folder
// expected whenever no folder is given and the current directory holds no skyfetch.exe.
constexpr char kExecutavel[] = "/opt/sky/bin/skyfetch.exe";

class ParametrosSkyfetchTest : public test_support::UtilitarioTest {
 protected:
  // Parses the arguments as a command line and reads the parameters with the fixture's temporary
  // folder standing for the current directory and kExecutavel for the running executable, so
  // neither depends on the process.
  ParametrosSkyfetch Le(const std::vector<std::string>& argumentos) {
    return LeParametrosSkyfetch(runtime::LeLinhaDeComando(argumentos), util, pasta.path(),
                                kExecutavel);
  }
};

TEST_F(ParametrosSkyfetchTest, FoldersFromTheCommandLine) {
  // One row: the arguments, then the expected system (original), configuration and data folders.
  struct Caso {
    std::vector<std::string> argumentos;
    std::string sistema, configuracao, dados;
  };
  // The system folder takes po, then porig, then the fallback. The configuration folder takes pc,
  // then pastaconfiguracao, then the system folder. The data folder takes pd, then pastadados,
  // then the configuration folder plus /dados. Order on the line does not matter: pc beats an
  // earlier pastaConfiguracao.
  const std::vector<Caso> casos = {
      // Nothing given: the executable's folder, not the current directory
      // (which holds no skyfetch.exe here).
      {{}, "/opt/sky/bin", "/opt/sky/bin", "/opt/sky/bin/dados"},
      // Quotes kept by a caller and blanks inside the path; names in any case.
      {{"PO=\"/a b/sis\"", "Pc=/c d/cfg"}, "/a b/sis", "/c d/cfg", "/c d/cfg/dados"},
      {{"po=/p", "porig=/q"}, "/p", "/p", "/p/dados"},
      // A blank value counts as missing, so the second name is used.
      {{"po=  ", "porig=/q"}, "/q", "/q", "/q/dados"},
      {{"po=\"\"", "PORIG=\"/q r\""}, "/q r", "/q r", "/q r/dados"},
      {{"po=/p", "pc= ", "pastaconfiguracao=/cfg"}, "/p", "/cfg", "/cfg/dados"},
      {{"po=/p", "pastaConfiguracao=/cfg", "pc=/pc"}, "/p", "/pc", "/pc/dados"},
      {{"po=/p", "pd=/d", "pastadados=/e"}, "/p", "/p", "/d"},
      {{"po=/p", "pd=   ", "PastaDados=/e"}, "/p", "/p", "/e"},
      // Trailing blanks are clipped off every folder.
      {{"po=/p   ", "pc=/cfg  ", "pd=/d "}, "/p", "/cfg", "/d"},
      // porig blank too: the executable's folder.
      {{"po=", "porig= "}, "/opt/sky/bin", "/opt/sky/bin", "/opt/sky/bin/dados"},
  };
  for (const Caso& caso : casos) {
    const ParametrosSkyfetch p = Le(caso.argumentos);
    // The command line's text labels each failure, so a broken row can be found.
    const std::string linha = runtime::LeLinhaDeComando(caso.argumentos).texto;
    EXPECT_EQ(p.pasta_original, caso.sistema) << linha;
    EXPECT_EQ(p.pasta_configuracao, caso.configuracao) << linha;
    EXPECT_EQ(p.pasta_dados, caso.dados) << linha;
    // The update folder hangs off the system folder, not the configuration folder, in every row:
    // with po=/p and pc=/cfg it would be /p/tmp/update.
    EXPECT_EQ(p.PastaAtualizacao(), caso.sistema + "/tmp/update") << linha;
  }
}

// A version's staging path is the configuration folder, tmp/update, the name with trailing blanks
// clipped and the three numbers. So "MERIV   ", 3, 0, 12 gives /cfg/tmp/update/MERIV/3/0/12, while
// the update folder stays under /sis.
TEST_F(ParametrosSkyfetchTest, StagingFolderOfAVersionLiesUnderTheConfigurationFolder) {
  const ParametrosSkyfetch p = Le({"po=/sis", "pc=/cfg"});
  EXPECT_EQ(p.PastaVersao("MERIV   ", 3, 0, 12), "/cfg/tmp/update/MERIV/3/0/12");
  EXPECT_EQ(p.PastaAtualizacao(), "/sis/tmp/update");
}

TEST_F(ParametrosSkyfetchTest, ValuesAndFlags) {
  // The defaults are what an empty command line yields: local and sul empty, display '1', manual
  // off.
  struct Caso {
    std::vector<std::string> argumentos;
    std::string local = "";
    std::string sul = "";
    char display = '1';
    bool manual = false;
  };
  // Sixty characters, to show that sul keeps only its first 50.
  const std::string sul60(60, 's');
  // display keeps only the first character of its clipped value, so 01 gives '0' and x stays 'x';
  // an empty or blank value leaves '1'. manual is on only for the exact text 1 after clipping.
  const std::vector<Caso> casos = {
      {{}},
      // A clipped local value of fewer than 5 characters counts as empty.
      {{"local=abcd"}, ""},
      {{"local=\"abcd   \""}, ""},
      {{"local=/ção"}, ""},  // four letters, six bytes
      {{"local=/a/bc"}, "/a/bc"},
      {{"LOCAL=\"/a b/c \""}, "/a b/c"},
      {{"sul=MERIV "}, "", "MERIV"},
      {{"sul=" + sul60}, "", std::string(50, 's')},
      {{"display=0"}, "", "", '0'},
      {{"DISPLAY=1"}, "", "", '1'},
      {{"display=x"}, "", "", 'x'},
      {{"display=01"}, "", "", '0'},
      {{"display="}, "", "", '1'},
      {{"display=\"  \""}, "", "", '1'},
      {{"manual=1"}, "", "", '1', true},
      {{"Manual=1 "}, "", "", '1', true},
      {{"manual=01"}, "", "", '1', false},  // compared as text, not as a number
      {{"manual=2"}, "", "", '1', false},
      {{"manual="}, "", "", '1', false},
  };
  for (const Caso& caso : casos) {
    const ParametrosSkyfetch p = Le(caso.argumentos);
    const std::string linha = runtime::LeLinhaDeComando(caso.argumentos).texto;
    EXPECT_EQ(p.local, caso.local) << linha;
    EXPECT_EQ(p.sul, caso.sul) << linha;
    EXPECT_EQ(p.display, caso.display) << linha;
    EXPECT_EQ(p.manual, caso.manual) << linha;
  }
}

// Unlike manual, versao, terminar_instalacao, rundebug and svc are read as numbers and are on only
// for the value 1. Each switch starting with a slash sets one http_debug member, and its name is
// matched without case.
TEST_F(ParametrosSkyfetchTest, NumericFlagsAndSwitches) {
  // executar=1 alone turns on none of the flags or switches checked here.
  const ParametrosSkyfetch nada = Le({"executar=1"});
  EXPECT_FALSE(nada.versao || nada.terminar_instalacao || nada.run_debug || nada.svc);
  EXPECT_FALSE(nada.http_debug.all || nada.http_debug.no_log || nada.http_debug.talk_log ||
               nada.http_debug.talk_log_errors || nada.http_debug.errors);

  // As numbers: "01" is 1, "2" is not.
  const ParametrosSkyfetch p =
      Le({"VERSAO=01", "terminar_instalacao=1", "rundebug=1", "svc=2", "/NetAll", "/neterrors"});
  EXPECT_TRUE(p.versao);
  EXPECT_TRUE(p.terminar_instalacao);
  EXPECT_TRUE(p.run_debug);
  EXPECT_FALSE(p.svc);
  EXPECT_TRUE(p.http_debug.all);
  EXPECT_TRUE(p.http_debug.errors);
  EXPECT_FALSE(p.http_debug.talk_log_errors);
  EXPECT_FALSE(p.http_debug.talk_log);

  // Each /net switch sets only its own member: the three given leave all and errors off.
  const ParametrosSkyfetch q = Le({"svc=1", "/nettalklogerrors", "/netnolog", "/nettalklog"});
  EXPECT_TRUE(q.svc);
  EXPECT_TRUE(q.http_debug.talk_log_errors && q.http_debug.no_log && q.http_debug.talk_log);
  EXPECT_FALSE(q.http_debug.all || q.http_debug.errors);
}

// A skyfetch.exe in the current directory, in any letter case, makes that directory the system
// folder ahead of the executable's folder, and the data folder follows it.
TEST_F(ParametrosSkyfetchTest, CurrentDirectoryHoldingSkyfetchIsTheSystemFolder) {
  // Names without letter case, as on the family's file systems.
  Escreve(pasta / "SkyFetch.EXE", "");
  EXPECT_EQ(Le({}).pasta_original, pasta.path());
  EXPECT_EQ(Le({}).pasta_dados, pasta / "dados");
  // A given folder still wins.
  EXPECT_EQ(Le({"porig=/q"}).pasta_original, "/q");
}

// Restores the process's current directory when the test ends.
class DiretorioAtual {
 public:
  // Saves the current directory before changing it, so the destructor can return to it even when
  // an expectation in between fails.
  explicit DiretorioAtual(const std::string& novo) : anterior_(platform::CurrentDirectory()) {
    EXPECT_TRUE(platform::SetCurrentDirectory(novo).ok()) << novo;
  }
  ~DiretorioAtual() { EXPECT_TRUE(platform::SetCurrentDirectory(anterior_).ok()); }
  DiretorioAtual(const DiretorioAtual&) = delete;
  DiretorioAtual& operator=(const DiretorioAtual&) = delete;

 private:
  std::string anterior_;
};

// Uses the overload without a current directory or executable, which asks the process itself. In
// com, which holds skyfetch.exe, the system folder is the current directory; in sem it is the
// folder of the test binary.
TEST_F(ParametrosSkyfetchTest, TheProcessCurrentDirectoryAndExecutableAreAskedWhenNotGiven) {
  const std::string com = pasta / "com";
  const std::string sem = pasta / "sem";
  ASSERT_TRUE(platform::MakeDirectory(com).ok());
  ASSERT_TRUE(platform::MakeDirectory(sem).ok());
  Escreve(JoinPath(com, "skyfetch.exe"), "");
  {
    // Each scope restores the earlier directory on exit, so the second block starts from the
    // test's own directory before moving into sem.
    DiretorioAtual atual(com);
    EXPECT_EQ(LeParametrosSkyfetch(runtime::LeLinhaDeComando({}), util).pasta_original,
              platform::CurrentDirectory());
  }
  {
    DiretorioAtual atual(sem);
    EXPECT_EQ(LeParametrosSkyfetch(runtime::LeLinhaDeComando({}), util).pasta_original,
              platform::ParentFolder(platform::ExecutablePath()));
  }
}

// CriaPastasSkyfetch creates the pd folder, blanks and all, plus the system folder's dados and
// tmp/update. An existing Dados matches without case, so no second folder appears. A repeat call
// with everything present still returns true.
TEST_F(ParametrosSkyfetchTest, CreatesTheDataAndUpdateFolders) {
  const std::string sistema = pasta / "sis";
  ASSERT_TRUE(platform::MakeDirectory(sistema).ok());
  // Created by a Windows computer, in another case.
  ASSERT_TRUE(platform::MakeDirectory(JoinPath(sistema, "Dados")).ok());
  const ParametrosSkyfetch p =
      Le({"po=" + sistema, "pc=" + (pasta / "cfg"), "pd=\"" + (pasta / "d e/f") + "\""});
  EXPECT_TRUE(CriaPastasSkyfetch(p, util));
  EXPECT_TRUE(platform::PathExists(pasta / "d e/f"));
  EXPECT_TRUE(platform::PathExists(JoinPath(sistema, "tmp/update")));
  // The existing folder counts, whatever its case: no second one.
  EXPECT_EQ(Nomes(sistema), (std::vector<std::string>{"Dados", "tmp"}));
  // The configuration folder is not created here.
  EXPECT_FALSE(platform::PathExists(pasta / "cfg"));
  // Again: all present, nothing to do.
  EXPECT_TRUE(CriaPastasSkyfetch(p, util));
}

// A file named arquivo blocks the pd folder beneath it, so the call returns false and leaves an
// error in util. The system folder's dados and tmp/update are still created.
TEST_F(ParametrosSkyfetchTest, AFolderThatCannotBeCreatedIsReportedAndTheOthersStillAre) {
  const std::string sistema = pasta / "sis";
  Escreve(pasta / "arquivo", "a file in the way");
  const ParametrosSkyfetch p = Le({"po=" + sistema, "pd=" + (pasta / "arquivo/dados")});
  EXPECT_FALSE(CriaPastasSkyfetch(p, util));
  EXPECT_NE(util.UltimoErro(), "");
  EXPECT_TRUE(platform::PathExists(JoinPath(sistema, "dados")));
  EXPECT_TRUE(platform::PathExists(JoinPath(sistema, "tmp/update")));
}

}  // namespace
}  // namespace updater
