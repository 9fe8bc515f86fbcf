// The programs' command lines: a whole command line split as the launcher and
// the process table split one (platform::SplitCommandLine), the family's
// name=value reader (runtime::LeLinhaDeComando) and Skyfetch's parameters
// read from it; arguments joined for passing on must split back unchanged.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/process.h"
#include "runtime/linha_comando.h"
#include "support/fake_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "text/clip.h"
#include "updater/parametros_skyfetch.h"
#include "support/test_env.h"

namespace {

struct Harness {
  platform::testing::TempFolder current;  // no skyfetch.exe: the executable's folder counts
  platform::FakeClock clock{82528, 0};
  ui::ScriptedUi ui{clock};
  runtime::Globais glo;
  platform::testing::TestEnv machine{clock};
  runtime::Utilitario util{glo, machine, ui};
};

void CheckReader(const std::vector<std::string>& arguments, Harness& harness) {
  const runtime::LinhaDeComando linha = runtime::LeLinhaDeComando(arguments);
  FUZZ_CHECK(linha.texto == platform::JoinCommandLine(arguments));
  for (const auto& [nome, valor] : linha.parametros) {
    FUZZ_CHECK(!nome.empty());
    FUZZ_CHECK(linha.Valor(nome) == valor);
    (void)linha.Numero(nome);
  }
  for (const std::string& chave : linha.chaves) FUZZ_CHECK(linha.Chave(chave));

  const updater::ParametrosSkyfetch p =
      updater::LeParametrosSkyfetch(linha, harness.util, harness.current.path(), "/opt/sky/skyfetch.exe");
  FUZZ_CHECK(!p.pasta_original.empty() && !p.pasta_configuracao.empty() && !p.pasta_dados.empty());
  FUZZ_CHECK(p.local.empty() || text::Corta(p.local, 4).size() < p.local.size());
  FUZZ_CHECK(text::Corta(p.sul, 50).size() == p.sul.size());
  (void)p.PastaAtualizacao();
  (void)p.PastaVersao(p.sul, 2, 5, 14);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  const std::string_view text = fuzz::Text(data, size);

  // The input as one command line.
  const std::vector<std::string> split = platform::SplitCommandLine(text);
  for (const std::string& argument : split) FUZZ_CHECK(!argument.empty() || text.find('"') != std::string_view::npos);
  FUZZ_CHECK(platform::SplitCommandLine(platform::JoinCommandLine(split)) == split);
  CheckReader(split, harness);

  // The input as arguments, one per line, as a program receives them.
  const std::vector<std::string> arguments = fuzz::Arguments(text);
  FUZZ_CHECK(platform::SplitCommandLine(platform::JoinCommandLine(arguments)) == arguments);
  CheckReader(arguments, harness);
  return 0;
}
