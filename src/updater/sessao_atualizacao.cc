#include "updater/sessao_atualizacao.h"

#include <utility>

#include "coordination/sinaliza_monitor.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "text/clip.h"
#include "updater/sessao_textos.h"
#include "updater/versao_propria.h"
#include "runtime/linha_comando.h"

namespace updater {

namespace {

constexpr const char* kMerivault = "merivault";

bool CabeEmByte(std::int32_t numero) { return numero >= 0 && numero <= 255; }

}  // namespace

SessaoSkyfetch::SessaoSkyfetch(ContextoSessao contexto)
    : c_(std::move(contexto)), etapas_(c_.cria_etapas(*this)) {}

void SessaoSkyfetch::AdicionaStatus(const std::string& text, bool new_line) {
  c_.progresso.AdicionaStatus(text, new_line);
}

void SessaoSkyfetch::MostraStatus(const std::string& text) {
  ultimo_status_ = text;
  c_.progresso.MostraStatus(text);
}

void SessaoSkyfetch::OnDownloaded(const DownloadReport& report) {
  c_.progresso.MostraDownload(report.name, report.size, report.transferred, report.elapsed_ms);
}

void SessaoSkyfetch::MarcaFalha() {
  AdicionaStatus(textos::kFalhou, false);
  c_.sistemas.QSYS().clear();
}

void SessaoSkyfetch::DefineMensagem(const std::string& texto) { mensagem_ = texto.substr(0, 500); }

bool SessaoSkyfetch::Continua() {
  // A window the user closed ends the session as a refusal would.
  if (c_.progresso.closed()) return false;
  return c_.semaforo.Atualiza();
}

void SessaoSkyfetch::RegistraAtualizacao() {
  const std::string quorvist = c_.glo.Componente(textos::kQuorvistChave);
  if (!quorvist.empty()) {
    AdicionaStatus(textos::kRegistrandoData, true);
    const platform::Status iniciado = c_.util.ExecutaPrograma(
        quorvist,
        "po=" + runtime::ValorEntreAspas(c_.parametros.pasta_original) +
            textos::kRegistraAutoupdate,
        false, nullptr);
    // The update is in place either way; a registration that did not
    // start is said, not shown as done.
    if (iniciado.ok()) {
      AdicionaStatus(kOk, false);
    } else {
      AdicionaStatus(textos::kFalhou, false);
      c_.util.AnotaLog(std::string(textos::kRegistrandoData) + " " + iniciado.text(), c_.log);
    }
  }
  finalizado_ = true;
}

void SessaoSkyfetch::SessaoAtualizacao() {
  finalizado_ = false;
  // The monitor writes its state anew when it closes for this session.
  c_.util.DescartaArquivo(
      platform::JoinPath(c_.parametros.pasta_original, textos::kEstadoMonitor));
  AdicionaStatus(std::string(textos::kAtualizacaoIniciada) +
                     platform::FormatDateBr(c_.clock.Today()) + textos::kAs +
                     platform::FormatTimeColons(c_.clock.Now()),
                 true);
  AdicionaStatus(kSeparatorLine, true);
  AdicionaStatus(textos::kPastaSistema + c_.parametros.pasta_original, true);
  AdicionaStatus(textos::kPastaDados + c_.parametros.pasta_configuracao, true);
  AdicionaStatus(kSeparatorLine, true);

  if (!Continua()) return;
  if (!RetomaInstalacao()) return;
  LocalizaSistemas();

  if (!Continua()) return;
  if (!ConsultaVersoes()) return;

  if (!Continua()) return;
  if (MarcaSistemas() == 0) {
    RegistraAtualizacao();
    AdicionaStatus(kSeparatorLine, true);
    AdicionaStatus(textos::kNenhumPrecisa, true);
    return;
  }

  if (!Continua()) return;
  if (!BaixaSistemas()) return;
  if (!Instala()) return;

  RegistraAtualizacao();
  AdicionaStatus(kSeparatorLine, true);
  AdicionaStatus(textos::kFimAtualizacao, true);
}

bool SessaoSkyfetch::RetomaInstalacao() {
  std::string motivo;
  if (etapas_->RetomaPasseInterrompido(&motivo)) return true;
  DefineMensagem(motivo);
  MarcaFalha();
  return false;
}

void SessaoSkyfetch::LocalizaSistemas() {
  AdicionaStatus(textos::kLocalizandoSistemas, true);
  // Read only now that the installation is held and made whole: another
  // run rewrites the version files until it lets go.
  c_.sistemas.LeVersoes();
  c_.util.AnotaLog(textos::kLogVersoesInstaladas + c_.sistemas.TextoVersoes(), c_.log);
  std::vector<Qsys>& qsys = c_.sistemas.QSYS();
  for (std::size_t i = qsys.size(); i-- > 0;) {
    qsys[i].executavel = platform::JoinPath(c_.parametros.pasta_original,
                                            platform::FileName(qsys[i].executavel));
    if (!c_.util.ExisteArquivo(qsys[i].executavel)) {
      qsys.erase(qsys.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  AdicionaStatus(kOk, false);
}

bool SessaoSkyfetch::ConsultaVersoes() {
  if (!c_.parametros.local.empty()) {
    AdicionaStatus(textos::kConsultandoBaixados, true);
    c_.servico.ReadLocalAnswer(c_.parametros.local, c_.parametros.sul);
  } else {
    AdicionaStatus(textos::kConsultandoInternet, true);
    if (!c_.servico.ConsultaVersaoSistemas(c_.sistemas.rotulo_consulta(),
                                           c_.sistemas.versao_consulta())) {
      DefineMensagem(c_.util.UltimoErro());
      c_.util.DefineErro("");
      MarcaFalha();
      return false;
    }
  }
  for (Qsys& sistema : c_.sistemas.QSYS()) {
    for (const Qversao& versao : c_.servico.QVERSAO()) {
      if (versao.label != sistema.label) continue;
      // The family numbers its versions in bytes: a larger number is no
      // version of this system, and cut down it would name another one.
      if (!CabeEmByte(versao.versao) || !CabeEmByte(versao.release) ||
          !CabeEmByte(versao.compilacao)) {
        break;
      }
      sistema.versao_www = static_cast<std::uint8_t>(versao.versao);
      sistema.release_www = static_cast<std::uint8_t>(versao.release);
      sistema.compilacao_www = static_cast<std::uint8_t>(versao.compilacao);
      // Development switch: always find an update of Merivault.
      if (c_.parametros.run_debug && sistema.label == kMerivault) {
        sistema.compilacao = static_cast<std::uint8_t>(sistema.compilacao_www - 1);
      }
      break;
    }
  }
  AdicionaStatus(kOk, false);
  return true;
}

int SessaoSkyfetch::MarcaSistemas() {
  AdicionaStatus(textos::kVerificandoSistemas, true);
  int marcados = 0;
  std::string preparado;
  for (Qsys& sistema : c_.sistemas.QSYS()) {
    sistema.atualizar = PrecisaAtualizar(sistema);
    if (!sistema.atualizar) continue;
    ++marcados;
    preparado = std::string(15, ' ') + std::string(text::Clip(sistema.label)) + textos::kPara +
                VersaoTexto(sistema.versao_www, sistema.release_www, sistema.compilacao_www);
  }
  AdicionaStatus(kOk, false);
  // Only the last system's text is shown: the line names what is fetched last.
  if (marcados > 0 && !text::Clip(preparado).empty()) AdicionaStatus(preparado, true);
  return marcados;
}

bool SessaoSkyfetch::BaixaSistemas() {
  if (!c_.servico.VerificaServidores(*this, !c_.parametros.local.empty())) {
    // Its reason would be wiped by the session's end: it becomes the
    // message shown under the list.
    DefineMensagem(ultimo_status_);
    return false;
  }
  if (!Continua()) return false;

  AdicionaStatus(textos::kBaixandoSistemas, true);
  for (Qsys& sistema : c_.sistemas.QSYS()) {
    if (!sistema.atualizar) continue;
    AdicionaStatus(textos::kEmAndamento, false);
    sistema.pasta_versao_local = c_.parametros.PastaVersao(
        sistema.label, sistema.versao_www, sistema.release_www, sistema.compilacao_www);
    const std::string flag = platform::JoinPath(sistema.pasta_versao_local, textos::kDownloadFlg);
    if (c_.util.ExisteArquivo(sistema.pasta_versao_local) && c_.util.ExisteArquivo(flag)) {
      // With trusted keys a staged version counts only with its list
      // verified again (the staging folder is shared by every computer).
      const bool assinadas = c_.parametros.exige_assinatura;
      if (!c_.parametros.local.empty() || etapas_->ComponentesListados() == 0 || assinadas) {
        etapas_->ObtemListaComponentes(sistema);
      }
      if (assinadas && etapas_->ComponentesListados() == 0) {
        DefineMensagem(textos::kFalhaLista);
        MarcaFalha();
        return false;
      }
      sistema.baixado = true;
      continue;
    }
    if (!c_.util.ExisteArquivo(sistema.pasta_versao_local)) {
      c_.util.GaranteCaminho(sistema.pasta_versao_local);
    }
    etapas_->ObtemListaComponentes(sistema);
    if (sistema.xml_info_local.empty() || !c_.util.ExisteArquivo(sistema.xml_info_local) ||
        etapas_->ComponentesListados() == 0) {
      DefineMensagem(textos::kFalhaLista);
      MarcaFalha();
      return false;
    }
    if (etapas_->BaixaComponentes(sistema) != etapas_->ComponentesListados()) {
      DefineMensagem(textos::kFalhaComponentes);
      MarcaFalha();
      return false;
    }
    // Without its flag the complete release is fetched again by the next
    // run; this one installs it all the same.
    (void)platform::IniWrite(flag, textos::kSecaoDownloadFlg, textos::kChaveDownloadFlg, "1",
                             c_.util.env().files);
    sistema.baixado = true;
    if (!Continua()) return false;
  }
  AdicionaStatus(kOk, false);
  return Continua();
}

bool SessaoSkyfetch::Instala() {
  // Programs not asked to close keep their files open, which the exclusive
  // test below finds and names.
  (void)coordination::SinalizaMonitor(c_.glo, c_.util, textos::kSinalCloseUp);
  monitor_fechado_ = true;
  if (!etapas_->TestaAcessoExclusivo()) return false;
  if (!Continua()) return false;
  std::string motivo;
  const ResultadoInstalacao resultado =
      etapas_->InstalaSistemas(c_.sistemas.QSYS(), [this] { return Continua(); }, &motivo);
  if (!motivo.empty()) DefineMensagem(motivo);
  switch (resultado) {
    case ResultadoInstalacao::kInstalado:
      return true;
    case ResultadoInstalacao::kInterrompido:
      return false;
    case ResultadoInstalacao::kFalhou:
      MarcaFalha();
      return false;
  }
  return false;
}

void SessaoSkyfetch::FimSessao() {
  if (!finalizado_) {
    AdicionaStatus("", true);
    AdicionaStatus(textos::kAtualizacaoAbortada, true);
  }
  c_.semaforo.Finaliza();
  for (const char* sinal : {textos::kInativoMon, textos::kShutdownMon, textos::kCloseUpMon}) {
    c_.util.DescartaArquivo(platform::JoinPath(c_.parametros.pasta_original, sinal));
  }
  if (!c_.glo.Componente(textos::kMonitorExe).empty() && monitor_fechado_ &&
      c_.reinicia_monitor) {
    c_.reinicia_monitor();
  }
  MostraStatus(mensagem_);
  if (c_.parametros.local.empty()) {
    c_.progresso.EndSession(false);
    return;
  }
  ReiniciaSolicitante();
  c_.progresso.EndSession(true);
}

void SessaoSkyfetch::ReiniciaSolicitante() {
  const std::string config_ver =
      platform::JoinPath(c_.parametros.pasta_configuracao, textos::kConfigVer);
  const std::string secao = c_.glo.NomeComputador;
  const std::string linha = platform::IniRead(config_ver, secao, textos::kRun) + " " +
                            platform::IniRead(config_ver, secao, textos::kParm);
  const std::vector<std::string> partes = platform::SplitCommandLine(linha);
  if (partes.empty()) return;
  std::vector<std::string> parametros(partes.begin() + 1, partes.end());
  // The update is done; a caller that cannot be started again is started
  // by its user, and the log says why.
  c_.util.IniciaPrograma(partes.front(), platform::JoinCommandLine(parametros), c_.log);
}

}  // namespace updater
