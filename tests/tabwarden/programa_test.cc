/*
 * Tests two pure checks made before the start-up sequence. UsaJanelas decides from the command
 * line and the presence of a display whether dialogs may be shown. AntesDaInicializacao prints
 * usage or refuses an unknown option or a run from a build folder, returning the exit code, or -1
 * to go on with the start-up.
 */
#include "tabwarden/programa.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/file_system.h"
#include "support/temp_folder.h"
#include "runtime/linha_comando.h"

namespace tabwarden {
namespace {

using platform::JoinPath;

TEST(UsaJanelasTest, WindowsOnlyWithADisplayAndNeitherServiceNorUnattended) {
  const struct {
    std::vector<std::string> argumentos;
    bool tela;
    bool janelas;
  } casos[] = {
      {{}, true, true},
      {{}, false, false},
      {{"svc=1"}, true, false},
      {{"SVC=0"}, true, true},
      {{"automatico=1"}, true, false},
      {{"Automatico=0"}, true, true},
      {{"pc=/srv/svc=1"}, true, true},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(UsaJanelas(LeLinhaDeComando(caso.argumentos), caso.tela), caso.janelas)
        << (caso.argumentos.empty() ? "" : caso.argumentos[0]) << " " << caso.tela;
  }
}

TEST(AntesDaInicializacaoTest, UsageAndTheBuildFolder) {
  platform::testing::TempFolder tmp;
  const std::string compilacao = tmp / "build";
  const std::string programa = JoinPath(compilacao, "src/programs/tabwarden");
  for (const std::string& pasta : {compilacao, JoinPath(compilacao, "src"),
                                   JoinPath(compilacao, "src/programs"), programa}) {
    ASSERT_TRUE(platform::MakeDirectory(pasta).ok());
  }
  // CMakeCache.txt at its top marks the build tree. Both its top folder and the program folder
  // three levels down are treated as build folders in the cases below, while the tree's parent is
  // not.
  ASSERT_TRUE(platform::WriteFile(JoinPath(compilacao, "CMakeCache.txt"), "").ok());
  const std::string instalado = tmp.path();
  const struct {
    std::vector<std::string> argumentos;
    std::string pasta;
    int codigo;
    std::string na_saida;
    std::string nos_erros;
  } casos[] = {
      {{"--help"}, programa, 0, "Uso:", ""},
      {{"-h"}, instalado, 0, "Uso:", ""},
      {{"--versao"}, instalado, 2, "", "opção desconhecida: --versao"},
      {{}, programa, 2, "", "pasta de compilação " + programa},
      {{"svc=1"}, compilacao, 2, "", "po=PASTA"},
      {{"po=" + instalado}, programa, -1, "", ""},
      {{"porig=" + instalado}, programa, -1, "", ""},
      {{"svc=1"}, instalado, -1, "", ""},
  };
  for (const auto& caso : casos) {
    std::ostringstream saida, erros;
    EXPECT_EQ(AntesDaInicializacao(LeLinhaDeComando(caso.argumentos), caso.pasta, saida, erros),
              caso.codigo)
        << caso.pasta;
    EXPECT_NE(saida.str().find(caso.na_saida), std::string::npos) << caso.pasta;
    EXPECT_NE(erros.str().find(caso.nos_erros), std::string::npos) << erros.str();
    // A case that expects no text on a stream requires that stream to stay completely empty.
    if (caso.na_saida.empty()) EXPECT_EQ(saida.str(), "");
    if (caso.nos_erros.empty()) EXPECT_EQ(erros.str(), "");
  }
}

}  // namespace
}  // namespace tabwarden
