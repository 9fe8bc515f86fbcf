#include "runtime/lancador.h"

#include <array>

#include "platform/command_file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "runtime/lancador_textos.h"
#include "runtime/linha_comando.h"
#include "text/case.h"
#include "text/clip.h"

namespace runtime {
namespace {

namespace t = lancador_textos;

// Where the executable of a system code is.
enum class Origem {
  kComponente,     // the component's setting, found at start-up
  kPastaOriginal,  // the file in the system folder
  kExterno,        // a path that only the family's main programs know: blank here
};

struct Codigo {
  std::string_view sistema;  // lower case
  Origem origem;
  std::string_view arquivo;
  bool pastas;  // whether the installation's folders are passed on
};

constexpr std::array<Codigo, 15> kCodigos{{
    {"merivlt", Origem::kComponente, "merivault.exe", true},
    {"merivault", Origem::kComponente, "merivault.exe", true},
    {"merimon", Origem::kComponente, "merimon.exe", true},
    {"merimemo", Origem::kComponente, "merimemo.exe", true},
    {"quorvist", Origem::kComponente, "quorvist.exe", true},
    {"mvexport", Origem::kComponente, "mvexport.exe", true},
    {"tabwarden", Origem::kComponente, "tabwarden.exe", true},
    {"skyfetch", Origem::kComponente, "skyfetch.exe", true},
    {"tpsfix", Origem::kComponente, "tpsfix.exe", true},
    {"relaycomm", Origem::kComponente, "relaycomm.exe", true},
    {"postlook", Origem::kComponente, "postlook.exe", false},
    {"veltrix", Origem::kExterno, "", false},
    {"corvaneremote", Origem::kExterno, "", true},
    {"mvprod", Origem::kPastaOriginal, "mvprod.exe", true},
    {"mvcert", Origem::kPastaOriginal, "mvcert.exe", true},
}};
constexpr Codigo k7z{"7z", Origem::kComponente, "7z.exe", false};

const Codigo* Procura(std::string_view sistema) {
  if (sistema == k7z.sistema) return &k7z;
  for (const Codigo& codigo : kCodigos) {
    if (codigo.sistema == sistema) return &codigo;
  }
  return nullptr;
}


}  // namespace

Lancador::Lancador(const Globais& glo, Utilitario& util) : glo_(glo), util_(util) {}

bool Lancador::Executavel(const std::string& sistema, std::string* caminho) const {
  const Codigo* codigo = Procura(sistema);
  if (codigo == nullptr) return false;
  caminho->clear();
  switch (codigo->origem) {
    case Origem::kComponente:
      *caminho = glo_.Componente(codigo->arquivo);
      break;
    case Origem::kPastaOriginal:
      *caminho = platform::JoinPath(glo_.PastaOriginal, codigo->arquivo);
      break;
    case Origem::kExterno:
      break;
  }
  return true;
}

int Lancador::Executa(std::string_view sistema_dado, std::string_view parametros_dados,
                      bool espera) {
  const std::string sistema =
      text::Minusculas(text::Clip(text::TiraInicio(sistema_dado)));
  std::string parametros(text::Clip(text::TiraInicio(parametros_dados)));

  std::string executavel;
  if (!Executavel(sistema, &executavel)) {
    // The family's programs end here. Every caller names its system in
    // code, so only a fault of the program gets here: the one it asked
    // fails, said as before, and the program decides what comes next.
    util_.DefineErro(std::string(t::kSistema) + sistema + t::kNaoEsperado);
    util_.Avisa(util_.UltimoErro(), glo_.Sistema);
    return kSistemaNaoEsperado;
  }
  if (text::Clip(executavel).empty() || !util_.ExisteArquivo(executavel)) {
    Relata(executavel, kNaoLocalizado,
           std::string(t::kComponente) + sistema + t::kNaoLocalizado);
    return kNaoLocalizado;
  }
  // The name as it is on disk, so that the start works on any file system.
  executavel = platform::ResolvePath(executavel);

  if (Procura(sistema)->pastas) {
    parametros += std::string(" ") + t::kParametroPastaConfiguracao +
                  ValorEntreAspas(glo_.PastaConfiguracao) + " " + t::kParametroPastaOriginal +
                  ValorEntreAspas(glo_.PastaOriginal);
  }
  if (glo_.ModoServico) parametros = t::kModoServico + parametros;

  std::string erro;
  const int numero = sistema == k7z.sistema
                         ? ExecutaComando(executavel, parametros, &erro)
                         : Inicia(executavel, parametros, espera, &erro);

  if (numero > 0 && text::Minusculas(parametros).find(t::kSilencioso) == std::string::npos) {
    Relata(executavel, numero, erro);
  }
  return numero;
}

int Lancador::Inicia(const std::string& executavel, const std::string& parametros, bool espera,
                     std::string* erro) {
  int codigo = 0;
  const platform::Status status = util_.ExecutaPrograma(executavel, parametros, espera, &codigo);
  if (!status.ok()) {
    *erro = status.text();
    return status.code();
  }
  return codigo;
}

int Lancador::ExecutaComando(const std::string& executavel, const std::string& parametros,
                             std::string* erro) {
  // Each parameter, split as the started program would split it, becomes
  // one quoted word of the command file.
  std::string comando = platform::CommandWord(executavel);
  for (const std::string& argumento : platform::SplitCommandLine(parametros)) {
    comando += " " + platform::CommandWord(argumento);
  }
  if (util_.ExecutaComando(comando)) return 0;
  *erro = util_.UltimaSaida();
  return kFalhaComando;
}

void Lancador::Relata(const std::string& executavel, int numero, const std::string& erro) {
  const std::string relato = std::string(t::kErroRequisicao) + text::Minusculas(executavel) +
                             ": \"" + std::to_string(numero) + "-" + erro;
  util_.DefineErro(relato);
  if (!avisa_) return;
  const int botao = util_.Pergunta(relato + t::kCliqueNaoAvise, t::kTituloAviso,
                                   ui::Icon::kExclamation, t::kBotoesAviso, 1);
  if (botao == 2) avisa_ = false;
}

}  // namespace runtime
