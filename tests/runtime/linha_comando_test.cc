/*
 * Tests LeLinhaDeComando, which turns a list of argument strings into a LinhaDeComando that
 * records name=value pairs, switches, one document path, a help flag, the first unknown option and
 * a rebuilt text. Values are read back through Valor, Numero and Chave, with names matched
 * regardless of letter case. ValorEntreAspas quotes a value so that platform::SplitCommandLine
 * gives it back as one argument, and the last test checks that round trip.
 */
#include "runtime/linha_comando.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace runtime {
namespace {

TEST(LinhaDeComandoTest, NamesWithoutLetterCaseQuotesSwitchesAndTheDocument) {
  // The list mixes a quoted value holding spaces, a slash switch, two paths, one name in two
  // letter cases, an unclosed quote, an empty value, a pair with no name, and a number that does
  // not parse.
  const LinhaDeComando linha = LeLinhaDeComando(
      {"PC=\"/srv/dados com espaço\"", "svc=1", "/NetAll", "/tmp/entrada/nota.xml",
       "segundo.xml", "po=/opt/x", "PO=/outra", "first=\"1", "vazio=", "=sem-nome",
       "automatico=x1"});
  EXPECT_EQ(linha.Valor("pc"), "/srv/dados com espaço");
  // Only the name given on the line is found; the long spelling is not an alias for pc.
  EXPECT_EQ(linha.Valor("PastaConfiguracao"), "");
  EXPECT_EQ(linha.Numero("SVC"), 1);
  EXPECT_TRUE(linha.Chave("netall"));
  EXPECT_FALSE(linha.Chave("netnolog"));
  // A path begins with "/" here: it is the document, not a switch.
  EXPECT_EQ(linha.documento, "/tmp/entrada/nota.xml");
  EXPECT_EQ(linha.Valor("po"), "/opt/x");  // the first occurrence wins
  EXPECT_EQ(linha.Numero("first"), 1);     // an unclosed quote is dropped
  EXPECT_EQ(linha.Valor("vazio"), "");
  // A value that does not read as a number gives 0, the same result as a missing name.
  EXPECT_EQ(linha.Numero("automatico"), 0);
  EXPECT_EQ(linha.Numero("ausente"), 0);
}

TEST(LinhaDeComandoTest, UnbalancedAndBareQuotesGiveValuesWithoutCrashing) {
  const struct {
    const char* argumento;
    const char* valor;
  } casos[] = {
      {"pc=\"", ""},
      {"pc=\"\"", ""},
      {"pc=a\"b", "a\"b"},
      {"pc=\"a b", "a b"},
      {"pc=\"a\"", "a"},
  };
  for (const auto& caso : casos) {
    // Streaming the argument makes a failure name the row that broke.
    EXPECT_EQ(LeLinhaDeComando({caso.argumento}).Valor("pc"), caso.valor) << caso.argumento;
  }
  // A lone quote yields an empty document rather than a quote character.
  EXPECT_EQ(LeLinhaDeComando({"\""}).documento, "");
  // Surrounding quotes are removed from a quoted document path.
  EXPECT_EQ(LeLinhaDeComando({"\"/tmp/a b.xml\""}).documento, "/tmp/a b.xml");
  // A bare "/" is taken as the document, not as a switch with an empty name.
  EXPECT_EQ(LeLinhaDeComando({"/"}).documento, "/");
}

TEST(LinhaDeComandoTest, TextPassedOnSplitsBackIntoTheSameArguments) {
  const std::vector<std::string> argumentos{"pc=/srv/a b", "svc=1", "/netall"};
  const LinhaDeComando linha = LeLinhaDeComando(argumentos);
  // Only the argument holding a space is quoted, so splitting the text gives back the same three
  // arguments.
  EXPECT_EQ(linha.texto, "\"pc=/srv/a b\" svc=1 /netall");
}

// Help comes from -h, --help in any letter case, or /?, at any position. Only the first unknown
// dash option is recorded. A dash followed by a file name, or a lone dash, is the document.
TEST(LinhaDeComandoTest, HelpAndUnknownOptionsAreNeverTheDocument) {
  const struct {
    std::vector<std::string> argumentos;
    bool ajuda;
    std::string desconhecida;
    std::string documento;
  } casos[] = {
      {{"--help"}, true, "", ""},
      {{"-h", "nota.xml"}, true, "", "nota.xml"},
      {{"svc=1", "--HELP"}, true, "", ""},
      {{"/?"}, true, "", ""},
      {{"--versao", "-x"}, false, "--versao", ""},
      {{"-nota.xml"}, false, "", "-nota.xml"},
      {{"./-h"}, false, "", "./-h"},
      {{"-"}, false, "", "-"},
  };
  for (const auto& caso : casos) {
    const LinhaDeComando linha = LeLinhaDeComando(caso.argumentos);
    EXPECT_EQ(linha.ajuda, caso.ajuda) << caso.argumentos[0];
    EXPECT_EQ(linha.opcao_desconhecida, caso.desconhecida) << caso.argumentos[0];
    EXPECT_EQ(linha.documento, caso.documento) << caso.argumentos[0];
  }
}

// A quoted value comes back whole from the started program's split, and
// through our own reader, whatever the folder's name holds.
TEST(LinhaDeComandoTest, AQuotedValueComesBackWholeWhateverItHolds) {
  // These values cover a Windows trailing backslash, embedded quotes, a backslash before a quote,
  // and the empty string.
  for (const std::string valor : {"/srv/base de dados", "C:\\", "C:\\Dados\\", "pasta \"nova\"",
                                   "a\\\"b", "", "simples"}) {
    const std::string texto = "pc=" + ValorEntreAspas(valor) + " po=x";
    const std::vector<std::string> argumentos = platform::SplitCommandLine(texto);
    // If the closing quote were escaped by a trailing backslash, the two arguments would merge
    // into one.
    ASSERT_EQ(argumentos.size(), 2u) << texto;
    EXPECT_EQ(argumentos[0], "pc=" + valor) << texto;
    EXPECT_EQ(LeLinhaDeComando(argumentos).Valor("pc"), valor) << texto;
    // Even a plain value or the empty one is wrapped in quotes.
    EXPECT_EQ(ValorEntreAspas(valor).front(), '"') << texto;
  }
}

}  // namespace
}  // namespace runtime
