/*
 * Runs the start-up checks in a fixed order before any main window: it refuses an installation
 * inside the forbidden folder, resolves the configuration folder, warns about an older
 * installation in the parent folder, and loops until the database folder can be reached and
 * written. After that it delivers parked documents, sets table paths, and runs the daily check and
 * the external steps. Each step returns a runtime::Fim. A truthy one means the program has already
 * been ended with its reason, and Executa passes it straight back. All steps share the one
 * Instalacao in instalacao_ and the globals in glo_. Failures that should not stop the start-up
 * only reach the system log through AnotaFalha.
 */
#include "tabwarden/inicializacao.h"

#include <array>
#include <vector>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "installation/configuracao_geral.h"
#include "text/case.h"
#include "text/clip.h"
#include "installation/localizador_bd.h"
#include "tabwarden/pasta_pendente.h"
#include "tabwarden/tamanho_base.h"
#include "tabwarden/inicializacao_textos.h"

namespace tabwarden {
namespace {

// Answers of the database folder dialog, numbered as its buttons.
enum RespostaPasta : int { kTentar = 1, kCriarPasta = 2, kAlterarPasta = 3, kSair = 4 };
// Only the first button of the restart confirmation counts as consent; any other answer, Cancelar
// included, is taken as no.
enum RespostaReinicio : int { kReiniciarAgora = 1 };

// Tables whose names the start-up needs before all names are set.
constexpr std::array<std::string_view, 5> kTabelasIniciais{
    "ConfigI.tps", "CtrlCnv.tps", "Config.tps", "ConfigG.tps", "Contato.tps"};

// Compared with the trimmed, upper-cased system name, so glo_.Sistema matches in any letter case
// or with surrounding blanks.
constexpr std::string_view kSistemaQuorvist = "QUORVIST3";

// Lets an unset optional step be skipped without each call site testing it.
void Roda(const EtapasExternas::Etapa& etapa, installation::Instalacao& instalacao) {
  if (etapa) etapa(instalacao);
}

// An unset final step counts as Segue, so the sequence goes on exactly as if the step had run and
// allowed it.
runtime::Fim Roda(const EtapasExternas::EtapaFinal& etapa, installation::Instalacao& instalacao) {
  return etapa ? etapa(instalacao) : runtime::Fim::Segue();
}

}  // namespace

// The Instalacao is built last, in declaration order, from the same globals, utility and clock
// plus the command line's parameters; the external steps are moved in.
Inicializacao::Inicializacao(runtime::Globais& glo, runtime::Utilitario& util,
                             platform::Clock& clock, ui::Ui& ui, const LinhaDeComando& linha,
                             SubfolderWarningView& subfolder_view,
                             EtapasExternas etapas)
    : glo_(glo),
      util_(util),
      clock_(clock),
      ui_(ui),
      linha_(linha),
      subfolder_view_(subfolder_view),
      etapas_(std::move(etapas)),
      instalacao_(glo, util, clock, linha.parametros) {}

// Evaluated on each call rather than cached, so every step sees the current service flag and
// console state.
bool Inicializacao::SemDialogos() const { return glo_.ModoServico || !ui_.CanAsk(); }

// The order carries weight. The original folder is set before the forbidden-folder check reads it.
// Names follow once the configuration folder is known. The local folder is set before
// AvisaSubpasta reads the local settings file. The folder loop proves the configuration folder
// usable before anything is written under it.
runtime::Fim Inicializacao::Executa() {
  instalacao_.DefinePastaOriginal();
  if (runtime::Fim fim = VerificaProgramData()) return fim;
  if (runtime::Fim fim = ResolvePastaConfiguracao()) return fim;
  instalacao_.DefineNomes();
  if (runtime::Fim fim = instalacao_.DefinePastaLocal()) return fim;
  if (runtime::Fim fim = AvisaSubpasta()) return fim;
  if (runtime::Fim fim = GarantePastaAcessivel()) return fim;
  if (runtime::Fim fim = instalacao_.VerificaArquivosIni()) return fim;

  // Parked documents are delivered only after the folder loop has proven the configuration folder
  // reachable and writable, because their destinations lie under it.
  PastaPendente(glo_, util_).Entrega();
  instalacao_.GravaAviso();

  instalacao_.DefinePastaDados();
  // The five start-up tables get their paths at once because ConfiguracaoGeral needs them before
  // DefineArquivosTabelas sets every name. For example, with PastaDados "/srv/base/dados",
  // "Config.tps" maps to "/srv/base/dados/Config.tps".
  for (std::string_view tabela : kTabelasIniciais) {
    glo_.ArquivosTabelas[std::string(tabela)] = platform::JoinPath(glo_.PastaDados, tabela);
  }
  installation::ConfiguracaoGeral configuracao_geral(glo_, util_);
  // A failure here only logs the last error; the start-up continues.
  AnotaFalha(configuracao_geral.DefineBaseNova(), util_.UltimoErro());
  instalacao_.DefinePastaTemp();
  instalacao_.LocalizaComponentes();
  AnotaFalha(configuracao_geral.GaranteMonitorPastaLocal(), util_.UltimoErro());
  LimpaSinaisQuorvist();

  instalacao_.RemoveWorkFilesOfKilledStarts();
  // The daily check also moves an older per-installation local settings file.
  mudou_ = instalacao_.VerificacaoDiaria();
  if (runtime::Fim fim = Roda(etapas_.guarda_versao, instalacao_)) return fim;
  // What makes the database count as existing is written last.
  if (glo_.BaseNova && (!etapas_.marca_conversoes_base_nova ||
                        etapas_.marca_conversoes_base_nova(instalacao_))) {
    // Concluded only for a new database, and only when the marking step is unset or reports
    // success; otherwise the database stays not concluded and counts as new again at the next
    // start.
    AnotaFalha(configuracao_geral.ConcluiBaseNova(), util_.UltimoErro());
  }
  // The three conversion steps run only when the daily check ran this time: older bookkeeping
  // before the table names are set, the version record after them, and the conversions after the
  // installation id exists.
  if (mudou_) Roda(etapas_.conversoes_anteriores, instalacao_);
  if (runtime::Fim fim = instalacao_.DefineArquivosTabelas()) return fim;
  if (mudou_) {
    if (runtime::Fim fim = Roda(etapas_.registra_versao, instalacao_)) return fim;
  }
  instalacao_.DefineIdInstalacao();
  if (mudou_) Roda(etapas_.executa_conversoes, instalacao_);
  // The don't-warn choice from AvisaSubpasta is written only now, after the daily check; a failed
  // write is logged with the file name and does not stop the start-up.
  if (nao_avisar_mais_) {
    const platform::Status gravado = platform::IniWrite(
        instalacao_.ArquivoConfigLocal(), textos::kSecaoAvisos, textos::kChaveNaoAvisar, "1", util_.env().files);
    AnotaFalha(gravado.ok(), instalacao_.ArquivoConfigLocal() + ": " + gravado.ToString());
  }
  return runtime::Fim::Segue();
}

// Does nothing on success. On failure it registers the system log and appends the reason, so an
// ignored failure still leaves a trace.
void Inicializacao::AnotaFalha(bool feito, std::string_view motivo) {
  if (feito) return;
  const int log = util_.RegistraLog(textos::kLogSistema);
  util_.AnotaLog(motivo, log);  // the log is this report's last resort
}

runtime::Fim Inicializacao::VerificaProgramData() {
  if (!installation::Instalacao::PastaProibida(glo_.PastaOriginal)) return runtime::Fim::Segue();
  const std::string mensagem = textos::kProgramData + glo_.PastaOriginal;
  // Without dialogs the forbidden folder is a fatal stop. With dialogs the user is told, and the
  // program exits with code 1 in every case.
  if (SemDialogos()) return instalacao_.ParadaFatal(mensagem);
  util_.MostraMensagem(mensagem, textos::kAtencao, ui::Icon::kExclamation);
  const std::string desinstalador =
      platform::JoinPath(glo_.PastaOriginal, textos::kDesinstalador);
  // The uninstaller is started only when it exists in the system folder; its start result and pid
  // are ignored.
  if (util_.ExisteArquivo(desinstalador)) {
    // An offer to the user: the program stops either way.
    int pid = 0;
    (void)util_.env().processes.Start(platform::ResolvePath(desinstalador), "",
                                      platform::StartOptions{}, &pid);
  }
  return util_.Encerra(1, "");
}

runtime::Fim Inicializacao::ResolvePastaConfiguracao() {
  // The base folder is set before the configuration folder, and both before the locator applies
  // its folder, whose result may end the program.
  instalacao_.DefinePastaBase();
  instalacao_.DefinePastaConfiguracao();
  return installation::LocalizadorBD(instalacao_, util_).AplicaPasta();
}

runtime::Fim Inicializacao::AvisaSubpasta() {
  // Without dialogs nothing is shown. The warning appears only when the parent folder holds
  // dados/configg.tps and the local settings do not store "1", after trimming, under the
  // don't-warn key.
  if (SemDialogos()) return runtime::Fim::Segue();
  const std::string superior = platform::ParentFolder(glo_.PastaOriginal);
  if (superior.empty() ||
      !util_.ExisteArquivo(platform::JoinPath(superior, "dados/configg.tps"))) {
    return runtime::Fim::Segue();
  }
  if (text::Apara(platform::IniRead(instalacao_.ArquivoConfigLocal(), textos::kSecaoAvisos,
                                      textos::kChaveNaoAvisar)) == "1") {
    return runtime::Fim::Segue();
  }
  // Both folders are measured with the current calendar year taken from the clock.
  const int ano = platform::CivilFromDayNumber(clock_.Today()).year;
  SubfolderWarning aviso;
  aviso.current_folder = glo_.PastaOriginal;
  aviso.current_bytes = TamanhoBase(glo_.PastaOriginal, ano);
  aviso.parent_folder = superior;
  aviso.parent_bytes = TamanhoBase(superior, ano);
  // kStop exits with code 0. kDontWarn only sets a flag, which Executa writes at its end.
  switch (subfolder_view_.Show(aviso)) {
    case SubfolderChoice::kStop:
      return util_.Encerra(0, "");
    case SubfolderChoice::kDontWarn:
      nao_avisar_mais_ = true;
      break;
    case SubfolderChoice::kContinue:
      break;
  }
  return runtime::Fim::Segue();
}

runtime::Fim Inicializacao::GarantePastaAcessivel() {
  // Repeats until the configuration folder is both accessible and writable, or until a choice ends
  // the program. Tentar, a created folder and a changed folder all loop back to be tested again.
  for (;;) {
    // A reference to glo_.PastaConfiguracao, so a folder set by AlteraPasta is what the next pass
    // tests.
    const std::string& pasta = glo_.PastaConfiguracao;
    // A folder that is there but refuses every file would let the whole
    // start-up fail file by file and still end as a success.
    std::string motivo;
    if (util_.PastaAcessivel(pasta)) {
      if (util_.PastaGravavel(pasta)) return runtime::Fim::Segue();
      // An accessible but unwritable folder appends "|" and the last error to the messages; an
      // inaccessible one appends nothing.
      motivo = "|" + util_.UltimoErro();
    }
    if (SemDialogos()) {
      return instalacao_.ParadaFatal(textos::kPastaInacessivelInicio + pasta +
                                     textos::kPastaInacessivelFim + motivo);
    }
    // On the first run after installation (first=1), an unreachable folder leads to the restart
    // prompt instead of the folder dialog.
    if (linha_.Numero("first") == 1) return Reinicia();
    const int resposta = util_.Pergunta(
        textos::kPastaNaoLocalizada + pasta + motivo + textos::kPastaNaoLocalizadaFim,
        textos::kAtencao, ui::Icon::kQuestion, textos::kBotoesPasta);
    switch (resposta) {
      case kTentar:
        break;
      case kCriarPasta:
        // Success is judged by whether the path now exists, not by CriaCaminho's result; the loop
        // then tests access again either way.
        util_.CriaCaminho(pasta);
        if (!util_.ExisteArquivo(pasta)) {
          util_.MostraMensagem(textos::kNaoCriouPasta + pasta + textos::kErro + util_.UltimoErro(),
                               textos::kAtencao, ui::Icon::kExclamation);
        }
        break;
      case kAlterarPasta:
        if (runtime::Fim fim = AlteraPasta()) return fim;
        break;
      default:
        // "Sair", or a dialog nobody could answer.
        return SaiComDocumento();
    }
  }
}

runtime::Fim Inicializacao::Reinicia() {
  // The first dialog defaults to No. A restart is tried only after Yes followed by Reiniciar,
  // button 1 of a question whose default is button 2.
  const int agora = util_.MostraMensagem(textos::kPerguntaReiniciar, textos::kInstalacao,
                                         ui::Icon::kQuestion, ui::kButtonYes | ui::kButtonNo,
                                         ui::kButtonNo);
  bool pediu = false;
  if (agora == ui::kButtonYes &&
      util_.Pergunta(textos::kSalveDocumentos, textos::kReiniciar, ui::Icon::kQuestion,
                     textos::kBotoesReiniciar, 2) == kReiniciarAgora) {
    pediu = true;
    // When the system reboot call fails, a hidden shutdown command is tried, and its status
    // replaces the first.
    platform::Status status = util_.env().system.Reboot();
    if (!status.ok()) {
      // The second way, where the first is refused.
      platform::StartOptions opcoes;
      opcoes.hidden = true;
      int pid = 0;
      status = util_.env().processes.Start(textos::kComandoReinicio, textos::kParametrosReinicio,
                                           opcoes, &pid);
    }
    if (!status.ok()) {
      util_.MostraMensagem(textos::kReinicioFalhouInicio + std::to_string(status.code()) +
                               textos::kReinicioFalhouFim,
                           textos::kAtencao, ui::Icon::kExclamation);
    }
  }
  // The reminder to restart by hand appears only when no restart was tried, since a failed
  // attempt's message already asks for it.
  if (!pediu) {
    util_.MostraMensagem(textos::kReinicieManualmente, textos::kReiniciar,
                         ui::Icon::kInformation);
  }
  return util_.Encerra(0, "");
}

runtime::Fim Inicializacao::AlteraPasta() {
  // An empty or blank pick means cancel: the loop resumes with the folder unchanged. Trailing
  // separators are stripped, so "/srv/base/" becomes "/srv/base".
  const std::string escolhida(text::Apara(ui_.PickFolder(textos::kSelecionePasta)));
  if (escolhida.empty()) return runtime::Fim::Segue();
  const std::string pasta = platform::WithoutTrailingSeparators(escolhida);
  std::string erro;
  // A Fim from the locator ends the program. Otherwise a non-empty error means the folder was not
  // saved, and the globals keep the old folder.
  if (runtime::Fim fim =
          installation::LocalizadorBD(instalacao_, util_).GravaNovaPasta(pasta, &erro)) {
    return fim;
  }
  if (!erro.empty()) {
    util_.MostraMensagem(textos::kNaoSalvouPasta + erro, textos::kAtencao,
                         ui::Icon::kExclamation);
    return runtime::Fim::Segue();
  }
  glo_.PastaConfiguracao = pasta;
  // The local folder lies under the configuration folder: left as it was, the
  // daily check would build a tree and write settings in the old folder.
  if (runtime::Fim fim = instalacao_.DefinePastaLocal()) return fim;
  util_.MostraMensagem(textos::kPastaConfigurada + pasta, textos::kAtencao,
                       ui::Icon::kInformation);
  return runtime::Fim::Segue();
}

runtime::Fim Inicializacao::SaiComDocumento() {
  // The document is parked only when it was given, exists and has a known extension; in every case
  // the program then exits with code 0.
  const std::string& documento = linha_.documento;
  if (!documento.empty() && util_.ExisteArquivo(documento) &&
      !PastaPendente::Destino(documento).empty()) {
    if (PastaPendente(glo_, util_).Estaciona(documento)) {
      util_.MostraMensagem(textos::kArquivoEstacionadoInicio + documento +
                               textos::kArquivoEstacionadoFim,
                           textos::kAtencao, ui::Icon::kExclamation);
    } else {
      util_.MostraMensagem(textos::kArquivoEstacionadoInicio + documento +
                               textos::kArquivoNaoEstacionado + textos::kErro +
                               util_.UltimoErro(),
                           textos::kAtencao, ui::Icon::kExclamation);
    }
  }
  return util_.Encerra(0, "");
}

void Inicializacao::LimpaSinaisQuorvist() {
  // Runs only for the system named by kSistemaQuorvist; any other system leaves the signal files
  // alone.
  if (text::Maiusculas(text::Apara(glo_.Sistema)) != kSistemaQuorvist) return;
  std::vector<std::string> pastas{glo_.PastaOriginal};
  // The configuration folder is added only when it differs from the original folder regardless of
  // case, so one folder is not cleared twice.
  if (text::Minusculas(glo_.PastaConfiguracao) != text::Minusculas(glo_.PastaOriginal)) {
    pastas.push_back(glo_.PastaConfiguracao);
  }
  // shutdown.mon is deleted in each folder; inativo.mon is deleted only when no merimon.exe
  // component was located.
  const bool sem_monitor = glo_.Componente("merimon.exe").empty();
  for (const std::string& pasta : pastas) {
    const std::string mon = platform::JoinPath(pasta, "mon");
    const std::string shutdown = platform::JoinPath(mon, "shutdown.mon");
    if (util_.ExisteArquivo(shutdown)) util_.ExcluiArquivo(shutdown);
    const std::string inativo = platform::JoinPath(mon, "inativo.mon");
    if (sem_monitor && util_.ExisteArquivo(inativo)) util_.ExcluiArquivo(inativo);
  }
}

}  // namespace tabwarden
