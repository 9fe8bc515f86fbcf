// The repair's command line as the maintenance builds it, and file?password.
#include <gtest/gtest.h>

#include "tables/owner_password.h"
#include "tpsfix/linha_comando.h"

namespace tpsfix {
namespace {

// The argument splits at its first '?': the rest, even with another '?', is the password. A
// trailing '?' gives an empty password, and no '?' at all gives the current owner password.
TEST(SeparaArquivoSenhaTest, SplitsAtTheFirstQuestionMark) {
  struct Caso {
    const char* argumento;
    std::string caminho;
    std::string senha;
  };
  const Caso casos[] = {
      {"/dados/NFe.tps?abc", "/dados/NFe.tps", "abc"},
      {"/dados/NFe.tps?a?b", "/dados/NFe.tps", "a?b"},
      {"/dados/Email.tps?", "/dados/Email.tps", ""},
      {"NFe.tps", "NFe.tps", tables::CurrentOwnerPassword()},
  };
  for (const Caso& c : casos) {
    const ArquivoSenha a = SeparaArquivoSenha(c.argumento);
    EXPECT_EQ(a.caminho, c.caminho) << c.argumento;
    EXPECT_EQ(a.senha, c.senha) << c.argumento;
  }
}

TEST(LeOpcoesReparoTest, ReadsTheMaintenanceCommandLineInAnyCase) {
  // The same options in two orders and in both cases. Switches are matched in any case and any
  // position, and the first positional is the origin, the second the destination. /E: carries the
  // example with its own password.
  for (const auto& argumentos : std::vector<std::vector<std::string>>{
           {"/d/NFe.tps?s1", "/d/NFe.tps.tpr?s2", "/K", "/A", "/E:/d/NFe.tps.tpe?s3"},
           {"/e:/d/NFe.tps.tpe?s3", "/d/NFe.tps?s1", "/a", "/d/NFe.tps.tpr?s2", "/k"}}) {
    OpcoesReparo o;
    std::string erro;
    ASSERT_TRUE(LeOpcoesReparo(argumentos, &o, &erro)) << erro;
    EXPECT_EQ(o.origem.caminho, "/d/NFe.tps");
    EXPECT_EQ(o.origem.senha, "s1");
    EXPECT_EQ(o.destino.caminho, "/d/NFe.tps.tpr");
    EXPECT_EQ(o.destino.senha, "s2");
    EXPECT_EQ(o.exemplo.caminho, "/d/NFe.tps.tpe");
    EXPECT_EQ(o.exemplo.senha, "s3");
    // /K turns on rebuilding the keys and /A turns on automatic mode.
    EXPECT_TRUE(o.reconstroi_chaves);
    EXPECT_TRUE(o.automatico);
  }
}

TEST(LeOpcoesReparoTest, RefusesIncompleteOrUnknownCommandLines) {
  struct Caso {
    std::vector<std::string> argumentos;
    const char* trecho;  // part of the message
  };
  // No /E gives a message about the example, one positional says some are missing, and three say
  // there are too many. An unknown switch is named as written, value included.
  const Caso casos[] = {
      {{"a.tps", "b.tps", "/K"}, "exemplo"},
      {{"a.tps", "/E:e.tpe"}, "faltam"},
      {{"a.tps", "b.tps", "c.tps", "/E:e.tpe"}, "demais"},
      {{"a.tps", "b.tps", "/X", "/E:e.tpe"}, "/X"},
      {{"a.tps", "b.tps", "/Z:1", "/E:e.tpe"}, "/Z:1"},
  };
  for (const Caso& c : casos) {
    OpcoesReparo o;
    std::string erro;
    EXPECT_FALSE(LeOpcoesReparo(c.argumentos, &o, &erro)) << c.trecho;
    EXPECT_NE(erro.find(c.trecho), std::string::npos) << erro;
  }
}

TEST(LeOpcoesComandoTest, SeparatesValuesSwitchesAndPositionals) {
  OpcoesComando o;
  std::string erro;
  // The second list names options that take a value, either as the next argument or after '='; the
  // third names switches with no value. Everything else is positional, kept in order.
  ASSERT_TRUE(LeOpcoesComando({"a.tps", "--saida", "x.csv", "--sem-chaves", "--anos=3", "b"},
                              {"--saida", "--anos"}, {"--sem-chaves"}, &o, &erro))
      << erro;
  EXPECT_EQ(o.posicionais, (std::vector<std::string>{"a.tps", "b"}));
  EXPECT_EQ(Valor(o, "--saida"), "x.csv");
  EXPECT_EQ(Valor(o, "--anos"), "3");
  // Valor's third argument is returned when the option is absent.
  EXPECT_EQ(Valor(o, "--nada", "7"), "7");
  EXPECT_TRUE(TemChave(o, "--sem-chaves"));

  OpcoesComando sem_valor;
  // A value option at the end with nothing after it fails, and the message names the option.
  EXPECT_FALSE(LeOpcoesComando({"a", "--saida"}, {"--saida"}, {}, &sem_valor, &erro));
  EXPECT_NE(erro.find("--saida"), std::string::npos);
  OpcoesComando desconhecida;
  EXPECT_FALSE(LeOpcoesComando({"a", "--xyz"}, {"--saida"}, {}, &desconhecida, &erro));
  EXPECT_NE(erro.find("--xyz"), std::string::npos);
}

}  // namespace
}  // namespace tpsfix
