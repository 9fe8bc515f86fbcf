/*
 * Checks two things. First, the argument text a temporary copy of skyfetch is started with, by
 * reading it back through the normal parser. Second, the case-blind test of whether the running
 * executable sits in the system folder.
 */
#include "updater/programa_skyfetch.h"

#include <gtest/gtest.h>

#include "platform/process.h"
#include "runtime/linha_comando.h"
#include "support/fake_clock.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace updater {
namespace {

// Folders with blanks come out quoted and an empty local as a pair of quotes. The parser below
// gets a current directory and executable unlike p's folders, so any value that matches must come
// from the text.
TEST(ProgramaSkyfetchTest, TheTemporaryCopyGetsEveryParameterQuoted) {
  ParametrosSkyfetch p;
  p.manual = true;
  p.display = '0';
  p.pasta_configuracao = "/srv/dados fiscais";
  p.pasta_original = "/opt/meri vault";
  p.local = "";
  p.sul = "merivault";
  EXPECT_EQ(ParametrosCopiaTemporaria(p),
            "executar=1 manual=1 DISPLAY=0 pc=\"/srv/dados fiscais\" po=\"/opt/meri vault\" "
            "local=\"\" sul=merivault");
  // What the copy reads back is what this run had.
  platform::FakeClock clock{82528, 0};
  ui::ScriptedUi ui{clock};
  runtime::Globais glo;
  platform::testing::TestEnv machine{clock};
  runtime::Utilitario util{glo, machine, ui};
  const ParametrosSkyfetch lidos =
      LeParametrosSkyfetch(runtime::LeLinhaDeComando(platform::SplitCommandLine(
                               ParametrosCopiaTemporaria(p))),
                           util, "/", "/x/tmp/update/skyfetch.exe");
  EXPECT_EQ(lidos.pasta_configuracao, p.pasta_configuracao);
  EXPECT_EQ(lidos.pasta_original, p.pasta_original);
  EXPECT_EQ(lidos.display, '0');
  EXPECT_TRUE(lidos.manual);
  EXPECT_EQ(lidos.sul, "merivault");
}

// Only a case-blind match of the executable's parent folder counts, with a trailing slash ignored.
// A copy under tmp/update, or a folder whose name merely begins with the same text, does not.
TEST(ProgramaSkyfetchTest, StartedFromTheSystemFolderComparesFoldersWithoutCase) {
  struct Caso {
    const char* executavel;
    const char* pasta;
    bool resultado;
  } casos[] = {
      {"/opt/Meri/skyfetch.exe", "/opt/meri", true},
      {"/opt/meri/skyfetch.exe", "/opt/meri/", true},
      {"/opt/meri/tmp/update/skyfetch.exe", "/opt/meri", false},
      {"/opt/meri2/skyfetch.exe", "/opt/meri", false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(IniciadoDaPastaOriginal(c.executavel, c.pasta), c.resultado) << c.executavel;
  }
}

}  // namespace
}  // namespace updater
