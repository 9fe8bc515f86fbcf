// tpsfix's own command-line reading: the repair's "ORIGEM?SENHA DESTINO?SENHA
// /K /A /E:EXEMPLO?SENHA", the sub-commands' "--nome valor" options and the
// whole numbers they take. One argument per line of the input.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "tpsfix/linha_comando.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = fuzz::Arguments(fuzz::Text(data, size));

  tpsfix::OpcoesReparo reparo;
  std::string erro;
  if (tpsfix::LeOpcoesReparo(arguments, &reparo, &erro)) {
    // The file names are cut at the first "?".
    for (const tpsfix::ArquivoSenha* a : {&reparo.origem, &reparo.destino, &reparo.exemplo}) {
      FUZZ_CHECK(a->caminho.find('?') == std::string::npos);
    }
  } else {
    FUZZ_CHECK(!erro.empty());
  }

  // The options of "gera", which has the most that take a value, and of
  // "importa", which has a switch.
  const std::vector<std::string> com_valor = {"--anos", "--registros", "--semente", "--declaracao"};
  const std::vector<std::string> sem_valor = {"--sem-chaves"};
  tpsfix::OpcoesComando opcoes;
  erro.clear();
  if (tpsfix::LeOpcoesComando(arguments, com_valor, sem_valor, &opcoes, &erro)) {
    FUZZ_CHECK(opcoes.posicionais.size() + opcoes.valores.size() + opcoes.chaves.size() <=
               arguments.size());
    for (const auto& [nome, valor] : opcoes.valores) {
      long numero = 0;
      std::string porque;
      if (tpsfix::LeInteiro(valor, nome, 1, 50, &numero, &porque)) {
        FUZZ_CHECK(numero >= 1 && numero <= 50);
      } else {
        FUZZ_CHECK(!porque.empty());
      }
    }
    for (const std::string& chave : opcoes.chaves) FUZZ_CHECK(tpsfix::TemChave(opcoes, chave));
  } else {
    FUZZ_CHECK(!erro.empty());
  }
  return 0;
}
