#include "tabwarden/programa.h"

#include <gtest/gtest.h>

#include "tabwarden/linha_comando.h"

namespace tabwarden {
namespace {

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

}  // namespace
}  // namespace tabwarden
