/*
 * Turns the parsed command line into a run of the program. AntesDaInicializacao deals with help,
 * unknown options and a program sitting in a build tree, and returns an exit code or -1 to go on.
 * Programa::Executa then sets the identity, service mode and parameter text in the globals and
 * runs the start-up. When the start-up passes, it shows the resolved folders and installation id
 * and hands control to the main window callback. UsaJanelas chooses windows or console from the
 * display and the svc and automatico parameters.
 */
#include "tabwarden/programa.h"

#include <string>

#include "platform/path.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/system_info.h"
#include "text/clip.h"

namespace tabwarden {
namespace {

constexpr const char* kSistema = "Tabwarden Files";
constexpr int kVersao = 1;
constexpr int kRelease = 1;
constexpr int kCompilacao = 3;

constexpr const char* kAjuda = R"(tabwarden - verificação da instalação e manutenção das tabelas

Uso:
  tabwarden [NOME=VALOR ...] [/CHAVE ...] [DOCUMENTO]

Parâmetros (nomes sem distinção de maiúsculas; valores entre aspas aceitos):
  PastaConfiguracao=PASTA, pc=PASTA   pasta de configuração (base de dados)
  porig=PASTA, po=PASTA               pasta do sistema (senão a do programa)
  svc=1                               modo serviço: nenhum diálogo
  first=1                             primeira execução após a instalação
  automatico=1                        manutenção automática, sem janela: reindexa
                                      todas as pastas e termina (uma linha por tabela)
  versao=1, executar=..., RodaConversao=...
  DOCUMENTO                           arquivo (xml, dnf, dnx, dnk) guardado na
                                      pasta pendente quando a base não é acessível
  /netnolog, /nettalklog, /nettalklogerrors, /neterrors, /netall
  --help, -h                          mostra este texto

Código de saída: 0 fim normal, 1 parada fatal (motivo no log "sistema"),
2 linha de comando inválida. Com automatico=1: 0 todas as tabelas tratadas
sem erro; 3 manutenção concluída com tabelas em falha ou interrompida (depois
da linha de resumo); 4 manutenção não iniciada (a base de dados em uso por
outro processo, desligamento pedido pelo monitor, TPSFIX.EXE ausente ou a
pasta longa demais), com uma linha na saída padrão que diz o motivo.
)";
constexpr const char* kOpcaoDesconhecida = "tabwarden: opção desconhecida: ";
constexpr const char* kVejaAjuda = "\n(tabwarden --help mostra o uso)\n";
constexpr const char* kPastaDeCompilacao =
    "tabwarden: o programa está na pasta de compilação ";
constexpr const char* kInformePastaSistema =
    "; informe a pasta do sistema com po=PASTA (uma instalação nunca é criada ali)";
constexpr const char* kMarcaCompilacao = "CMakeCache.txt";
// Exit code for a rejected command line, the code 2 the usage text lists.
constexpr int kLinhaInvalida = 2;

}  // namespace

// VersaoAnterior starts empty on each run, before the start-up fills anything in.
void DefineIdentidade(runtime::Globais& glo) {
  glo.Sistema = kSistema;
  glo.Versao = kVersao;
  glo.Release = kRelease;
  glo.Compilacao = kCompilacao;
  glo.DataCompilacao = platform::DayNumber(2019, 12, 18);
  glo.VersaoAnterior.clear();
}

// svc=1 and any non-zero automatico each rule out windows. For example, automatico=2 is
// unattended, while svc=2 is not service mode, and a non-numeric automatico reads as 0.
bool UsaJanelas(const LinhaDeComando& linha, bool tela_presente) {
  return tela_presente && linha.Numero("svc") != 1 && linha.Numero("automatico") == 0;
}

bool TelaPresente() { return platform::DisplayAvailable(); }

std::string TextoAjuda() { return kAjuda; }

bool PastaDeCompilacao(std::string_view pasta) {
  // "" stands for the root once "/x" has been cut.
  std::string atual = platform::WithoutTrailingSeparators(pasta);
  // Walks upward one folder at a time. For example, "/a/b/" is tested as "/a/b", then "/a", then
  // "" checked as the root "/", after which it returns false. A relative name without "/" is
  // tested once.
  for (;;) {
    if (platform::IsRegularFile(platform::JoinPath(atual.empty() ? "/" : atual, kMarcaCompilacao))) {
      return true;
    }
    const std::size_t barra = atual.rfind('/');
    if (atual.empty() || barra == std::string::npos) return false;
    atual.resize(barra);
  }
}

int AntesDaInicializacao(const LinhaDeComando& linha, std::string_view pasta_programa,
                         std::ostream& saida, std::ostream& erros) {
  if (linha.ajuda) {
    saida << kAjuda;
    return 0;
  }
  // Help is checked first, so a help flag wins over an unknown option given with it.
  if (!linha.opcao_desconhecida.empty()) {
    erros << kOpcaoDesconhecida << linha.opcao_desconhecida << kVejaAjuda;
    return kLinhaInvalida;
  }
  // A non-blank po or porig skips the build-tree check, so a program run from a build folder can
  // still be pointed at a system folder.
  const bool pasta_dada =
      !text::Apara(linha.Valor("porig")).empty() || !text::Apara(linha.Valor("po")).empty();
  if (!pasta_dada && PastaDeCompilacao(pasta_programa)) {
    erros << kPastaDeCompilacao << pasta_programa << kInformePastaSistema << kVejaAjuda;
    return kLinhaInvalida;
  }
  // -1 tells main that the start-up may go on.
  return -1;
}

Programa::Programa(runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock,
                   ui::Ui& ui, const LinhaDeComando& linha,
                   SubfolderWarningView& subfolder_view,
                   std::function<int()> janela_principal, EtapasExternas etapas)
    : glo_(glo),
      util_(util),
      ui_(ui),
      linha_(linha),
      janela_principal_(std::move(janela_principal)),
      inicializacao_(glo, util, clock, ui, linha, subfolder_view,
                     std::move(etapas)) {}

int Programa::Executa() {
  DefineIdentidade(glo_);
  // Service mode is set before the start-up because the start-up's dialogs are suppressed by it.
  glo_.ModoServico = linha_.Numero("svc") == 1;
  glo_.Parametros = linha_.texto;
  // A truthy Fim means the start-up already ended the program, and its code becomes the exit code.
  if (runtime::Fim fim = inicializacao_.Executa()) return fim.codigo();

  // The main procedure. Its second start-up for a blank configuration
  // folder is the family's guard and never runs here: the start-up has
  // already stopped the program on a blank one (while setting the local
  // folder), and nothing after that blanks it. Kept so that the main
  // procedure does not depend on that.
  if (glo_.PastaConfiguracao.empty()) {
    if (runtime::Fim fim = inicializacao_.Executa()) return fim.codigo();
  }
  auto& ui = ui_;
  ui.ShowStatus("Pasta do sistema:       " + glo_.PastaOriginal);
  ui.ShowStatus("Pasta de configuração:  " + glo_.PastaConfiguracao);
  ui.ShowStatus("Pasta local:            " + glo_.PastaLocal);
  ui.ShowStatus("Identificação:          " + glo_.IdInstalacao);
  // Mudou tells whether the daily check ran on this start or had already run today.
  ui.ShowStatus(inicializacao_.Mudou() ? "Verificação diária feita agora."
                                       : "Verificação diária já feita hoje.");
  // Without a main window callback the run ends with 0 after the status lines.
  return janela_principal_ ? janela_principal_() : 0;
}

}  // namespace tabwarden
