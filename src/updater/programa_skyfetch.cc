#include "updater/programa_skyfetch.h"

#include <memory>
#include <utility>

#include "coordination/smf.h"
#include "installation/instalacao.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "text/case.h"
#include "text/clip.h"
#include "text/fields.h"
#include "updater/autoupdate_progress.h"
#include "updater/assinatura_lista.h"
#include "updater/atualizacao_textos.h"
#include "updater/sessao_textos.h"
#include "updater/versao_propria.h"
#include "runtime/linha_comando.h"

namespace updater {

namespace {

constexpr int kTentativasExcluirCopia = 5;
constexpr std::size_t kTamanhoMaximoPasta = 2000;
constexpr int kTentativasCopiar = 50;
// The delete's errors that mean another copy is still running: access
// denied (Windows' answer for a running program's file) and file open.
constexpr int kErroAcessoNegado = 5;
constexpr int kErroArquivoAberto = 52;

// The start-up's status calls go nowhere: the window is not open yet.
class SemStatus final : public SessionStatus {
 public:
  void AdicionaStatus(const std::string&, bool) override {}
  void MostraStatus(const std::string&) override {}
  void MarcaFalha() override {}
};

std::string Minusculas(std::string_view texto) { return text::Minusculas(texto); }

}  // namespace

bool IniciadoDaPastaOriginal(std::string_view executavel, std::string_view pasta_original) {
  std::string pasta = platform::ParentFolder(executavel);
  const std::string original = platform::WithoutTrailingSeparators(pasta_original);
  return Minusculas(pasta) == Minusculas(original);
}

std::string ParametrosCopiaTemporaria(const ParametrosSkyfetch& p) {
  return std::string("executar=1 manual=") + (p.manual ? "1" : "0") + " DISPLAY=" + p.display +
         " pc=" + runtime::ValorEntreAspas(p.pasta_configuracao) +
         " po=" + runtime::ValorEntreAspas(p.pasta_original) +
         " local=" + runtime::ValorEntreAspas(p.local) + " sul=" + p.sul;
}

std::string LinhaInicioLog(const ParametrosSkyfetch& p, const runtime::Globais& glo) {
  return std::string(textos::kLogInicio) + TextoVersaoSkyfetch() + ", " +
         std::string(text::Clip(glo.NomeComputador)) + "/" +
         std::string(text::Clip(glo.NomeUsuario)) + textos::kLogDisplay + p.display +
         textos::kLogManual + (p.manual ? "1" : "0");
}

ProgramaSkyfetch::ProgramaSkyfetch(AmbienteSkyfetch ambiente, const runtime::LinhaDeComando& linha)
    : a_(std::move(ambiente)),
      texto_linha_(linha.texto),
      p_(LeParametrosSkyfetch(linha, a_.util, a_.pasta_atual, a_.executavel)),
      sistemas_(a_.glo, a_.util) {}

runtime::Fim ProgramaSkyfetch::Encerra(int codigo) { return a_.util.Encerra(codigo, ""); }

void ProgramaSkyfetch::ResolvePastas() {
  log_ = a_.util.RegistraLog(textos::kNomeLog);
  installation::Instalacao instalacao(a_.glo, a_.util, a_.clock, {});
  instalacao.DefineNomes();
  a_.glo.PastaOriginal = p_.pasta_original;
  a_.glo.PastaConfiguracao = p_.pasta_configuracao;
  a_.glo.PastaDados = p_.pasta_dados;
  a_.glo.ModoServico = p_.svc;
  // The temporary files of the downloads and the signals go to the
  // system's temporary folder.
  instalacao.DefinePastaTemp();
  // The family keeps a folder in at most 2000 characters (the process
  // table's folder among them): a longer one is cut, and the run would be
  // refused for a folder that "does not exist". Said as it is.
  for (const auto& [nome, pasta] : {std::pair{textos::kPastaSistema, p_.pasta_original},
                                    std::pair{textos::kPastaDados, p_.pasta_configuracao}}) {
    if (pasta.size() <= kTamanhoMaximoPasta) continue;
    const std::string motivo = std::string(textos::kPastaLongaDemais) + nome + std::to_string(pasta.size()) +
                               textos::kCaracteresAte + std::to_string(kTamanhoMaximoPasta) + ")";
    a_.util.AnotaLog(motivo, log_);
    a_.ui.ShowStatus(motivo);
  }
  if (!CriaPastasSkyfetch(p_, a_.util)) {
    // The run goes on as far as it can, but a folder it cannot make (a
    // name too long, no rights) is said at once: what fails later may end
    // where nobody sees it (the log lies in those folders).
    const std::string motivo = textos::kPastasNaoCriadas + a_.util.UltimoErro();
    a_.util.AnotaLog(motivo, log_);
    a_.ui.ShowStatus(motivo);
  }
}

runtime::Fim ProgramaSkyfetch::EncerraSemSessao(UpdateServiceClient& servico) {
  if (p_.versao) return GravaVersaoXml(a_.glo, a_.util);
  a_.util.AnotaLog(LinhaInicioLog(p_, a_.glo), log_);
  a_.util.GaranteCaminho(p_.PastaAtualizacao());
  // Before Skyfetch's own update: a new Skyfetch is held to the keys too.
  LeChaves();

  if (Minusculas(a_.executavel).find(textos::kPastaUpdateNoCaminho) == std::string::npos &&
      a_.atualiza_skyfetch) {
    SemStatus sem_status;
    if (runtime::Fim fim = a_.atualiza_skyfetch(p_, servico, sem_status)) return fim;
  }
  if (Minusculas(a_.util.TipoUnidade(p_.pasta_original)) != textos::kUnidadeFixa) {
    a_.util.AnotaLog(std::string(textos::kLogUnidadeNaoFixa) + p_.pasta_original +
                     textos::kLogUnidadeNaoFixaFim,
                     log_);
    return Encerra(1);
  }
  if (!sistemas_.Encontra()) {
    if (p_.display == '1') {
      return ErroFatalAutoupdate(a_.util, true, log_, textos::kNenhumSistema + p_.pasta_original);
    }
    a_.util.AnotaLog(textos::kLogNenhumSistema + p_.pasta_original, log_);
    return Encerra(1);
  }
  if (p_.terminar_instalacao) {
    if (a_.termina_instalacao) return a_.termina_instalacao(p_);
    return Encerra(0);
  }
  if (IniciadoDaPastaOriginal(a_.executavel, p_.pasta_original)) return CopiaTemporaria();
  return runtime::Fim::Segue();
}

runtime::Fim ProgramaSkyfetch::CopiaTemporaria() {
  const std::string copia = platform::JoinPath(p_.PastaAtualizacao(), textos::kSkyfetchExe);
  for (int tentativa = 1; tentativa <= kTentativasExcluirCopia; ++tentativa) {
    if (!a_.util.ExisteArquivo(copia)) break;
    // One plain delete per attempt: the utility's delete waits half a
    // minute for a file in use, which would keep this start waiting minutes
    // for a copy that runs on. A read-only copy is no copy in use.
    (void)platform::ClearReadOnly(copia);  // the delete says whether it mattered
    const platform::Status excluido = platform::RemoveFile(copia, a_.util.env().files);
    if (excluido.ok()) break;
    const bool em_uso =
        excluido.code() == kErroAcessoNegado || excluido.code() == kErroArquivoAberto;
    if (!em_uso) break;
    // Another copy still runs from there: it does this run's work.
    if (tentativa == kTentativasExcluirCopia) return Encerra(0);
    a_.util.Espera(1);
  }

  const std::string mascara_ls = platform::JoinPath(p_.pasta_original, textos::kMascaraLs);
  const std::string zlib =
      platform::JoinPath(platform::ParentFolder(a_.executavel), textos::kZlibDll);
  // An installation without such libraries has nothing to take along: that
  // is no failure to copy them.
  const std::vector<platform::DirEntry> bibliotecas =
      platform::ListedEntries(p_.pasta_original, textos::kMascaraLs, platform::ListWhat::kFilesOnly);
  for (int tentativa = 1; tentativa <= kTentativasCopiar; ++tentativa) {
    if (tentativa > 1) a_.util.Espera(1);
    // The copy gets the name it is started by, whatever this file is called.
    if (!a_.util.CopiaArquivo(a_.executavel, copia)) continue;
    if (!bibliotecas.empty() && !a_.util.CopiaArquivos(mascara_ls, p_.PastaAtualizacao())) {
      continue;
    }
    if (!a_.util.ExisteArquivo(zlib)) break;
    if (a_.util.CopiaArquivo(zlib, p_.PastaAtualizacao())) break;
  }
  // The copy does this run's work; a copy that did not start leaves the
  // run to the next start, as one that is still running does.
  a_.util.IniciaPrograma(copia, ParametrosCopiaTemporaria(p_), log_);
  return Encerra(0);
}

void ProgramaSkyfetch::PreencheComponentes() {
  for (const auto& [chave, arquivo] :
       {std::pair{textos::kMonitorExe, textos::kMonitorExe},
        std::pair{textos::kQuorvistChave, textos::kQuorvistExe},
        std::pair{textos::k7zExe, textos::k7zExe}}) {
    const std::string caminho = platform::JoinPath(p_.pasta_original, arquivo);
    if (a_.util.ExisteArquivo(caminho)) a_.glo.Componentes[chave] = caminho;
  }
}

void ProgramaSkyfetch::LeChaves() {
  const ChavesConfiaveis chaves = LeChavesConfiaveis(p_.pasta_original);
  p_.chaves_confiaveis = chaves.chaves;
  p_.exige_assinatura = !chaves.chaves.empty() || !chaves.ignoradas.empty();
  for (const std::string& ignorada : chaves.ignoradas) {
    a_.util.AnotaLog(textos::kChaveIgnorada + ignorada, log_);
  }
  if (!p_.exige_assinatura) {
    a_.util.AnotaLog(textos::kListasNaoVerificadas, log_);
  }
}

int ProgramaSkyfetch::Executa() {
  a_.glo.Parametros = texto_linha_;
  ResolvePastas();
  UpdateServiceClient servico(a_.glo, a_.util, a_.clock, ReadServiceSettings(p_.pasta_original),
                              log_, p_.manual);
  if (runtime::Fim fim = EncerraSemSessao(servico)) return fim.codigo();
  if (!servico.settings().ca_error.empty()) {
    a_.util.AnotaLog(textos::kCertificadosNaoLidos + servico.settings().ca_file + ": " +
                     servico.settings().ca_error,
                     log_);
  }

  coordination::Smf semaforo(a_.glo, a_.util, a_.clock, a_.ui);
  semaforo.PastaSemaforo(platform::JoinPath(p_.pasta_configuracao, "Dados"));
  semaforo.NomeSemaforo(textos::kNomeSemaforo);
  semaforo.DescricaoSemaforo(textos::kDescricaoSemaforo);
  semaforo.TimeOut(textos::kTimeOutSemaforo);
  semaforo.PodeInterromper(0);
  semaforo.EsperaAbrir(0);
  semaforo.VerificaMonitor(0);
  if (!semaforo.Inicializa()) {
    // Another run holds the installation, or the process table could not be
    // read: said on the terminal and in the log, never a silent end.
    std::string motivo = textos::kSessaoRecusada + semaforo.Erro();
    if (!semaforo.SemaforosFechados().empty()) {
      motivo += " (" + text::Substitui(semaforo.SemaforosFechados(), "\r\n", "; ") + ")";
    }
    a_.util.AnotaLog(motivo, log_);
    a_.ui.ShowStatus(motivo);
    return Encerra(0).codigo();
  }
  a_.util.DescartaArquivo(platform::JoinPath(p_.pasta_original, textos::kInativoMon));
  PreencheComponentes();

  AutoupdateProgress progresso(a_.janela, a_.ui, a_.clock, p_.display == '1');
  progresso.Abre(sistemas_.titulo_janela(), TextoVersaoSkyfetch());
  {
    SessaoSkyfetch sessao(ContextoSessao{
        p_, a_.glo, a_.util, a_.clock, semaforo, sistemas_, servico, progresso, log_,
        [this, &servico](SessionStatus& status) {
          return a_.cria_etapas(p_, servico, status, sistemas_.nome_exibicao(), log_);
        },
        [this] {
          if (a_.reinicia_monitor) a_.reinicia_monitor(p_);
        }});
    sessao.SessaoAtualizacao();
    sessao.FimSessao();
  }
  progresso.WaitUntilClosed();
  return Encerra(0).codigo();
}

}  // namespace updater
