// The process semaphore's attributes, registration, heartbeat, unregistration,
// stop requests and crash marker. The table steps are in smf_tabela.cc, the
// wait window in smf_espera.cc.
#include "coordination/smf.h"

#include "platform/lock_file.h"

#include <map>
#include <memory>
#include <string>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "text/case.h"
#include "coordination/monitor_textos.h"
#include "coordination/sinaliza_monitor.h"
#include "coordination/smf_textos.h"
#include "text/clip.h"

namespace coordination {

namespace t = smf_textos;

namespace {

constexpr std::size_t kTamanhoPasta = 2000;

// The locks that say this process lives, one per registration, by path.
// They belong to the process, not to the object that took them: a row stays
// this process's until Finaliza removes it, even when the object went
// without it, so the lock is held until then (or until the process ends,
// which frees it in every way it can end).
std::map<std::string, std::unique_ptr<platform::LockFile>>& TravasDeVida() {
  static auto* travas = new std::map<std::string, std::unique_ptr<platform::LockFile>>();
  return *travas;
}
constexpr std::size_t kTamanhoNome = 100;
constexpr std::size_t kTamanhoDescricao = 100;
constexpr std::size_t kTamanhoErro = 400;
constexpr int kTentativasBatida = 10;
constexpr double kPausaBatida = 0.5;
constexpr int kSegundosPorTentativa = 3;
constexpr int kYieldsPorBatida = 3;

// Value of the command-line option "manual" (numeric; absent or not a number: 0).
int ManualDaLinha(const std::string& parametros) {
  int manual = 0;
  for (const std::string& argumento : platform::SplitCommandLine(parametros)) {
    const std::size_t igual = argumento.find('=');
    if (igual == std::string::npos) continue;
    std::string nome = argumento.substr(0, igual);
    while (!nome.empty() && nome.front() == ' ') nome.erase(nome.begin());
    if (!text::EqualsIgnoreCase(text::Clip(nome), "manual")) continue;
    manual = 0;
    for (char c : argumento.substr(igual + 1)) {
      if (c < '0' || c > '9' || manual > 100000) break;
      manual = manual * 10 + (c - '0');
    }
  }
  return manual;
}

// Characters that would take a stop-request file out of its folder or break
// the one-line-per-process lists.
bool NomeValido(std::string_view nome) {
  for (unsigned char c : nome) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// hh:mm of a time value.
std::string HoraMinuto(std::int32_t hora) { return platform::FormatTimeColons(hora).substr(0, 5); }

}  // namespace

std::int64_t MinutosDesdeBatida(std::int32_t hoje, std::int32_t agora, std::int32_t data,
                                std::int32_t hora) {
  constexpr std::int64_t kCentesimosPorMinuto = 100 * 60;
  if (data == hoje) return (static_cast<std::int64_t>(agora) - hora) / kCentesimosPorMinuto;
  if (data == hoje - 1) {
    // Whole minutes up to 23:59:59 plus the minutes since midnight, in decimal.
    const std::int64_t ate_meia_noite =
        (static_cast<std::int64_t>(platform::TimeValue(23, 59, 59)) - hora) / kCentesimosPorMinuto;
    return static_cast<std::int64_t>(static_cast<double>(ate_meia_noite) +
                                     static_cast<double>(agora) / kCentesimosPorMinuto);
  }
  return 99999;
}

Smf::Smf(const runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock,
         ui::Ui& ui)
    : glo_(glo),
      util_(util),
      clock_(clock),
      ui_(ui),
      monitor_(util, ui),
      tabela_(util.env().files),
      registro_(dictionary::DeclaracaoArqSmf()),
      manual_(ManualDaLinha(glo.Parametros)) {}

Smf::~Smf() {
  FechaTabela();
  FechaJanelaEspera();
}

void Smf::PastaSemaforo(std::string_view pasta) {
  // Never cut: a cut folder is another folder. One too long for the
  // attribute is refused by Inicializa.
  std::string valor(text::Clip(pasta));
  if (valor.empty()) valor = platform::CurrentDirectory();
  pasta_ = util_.NormalizaPasta(valor);
}

void Smf::NomeSemaforo(std::string_view nome) {
  std::string valor = text::Minusculas(text::Clip(text::TiraInicio(nome)));
  for (char& c : valor) {
    if (c == ' ') c = '_';
  }
  nome_ = std::string(text::Corta(valor, kTamanhoNome));
}

void Smf::DescricaoSemaforo(std::string_view descricao) {
  std::string_view valor = descricao;
  while (!valor.empty() && valor.front() == ' ') valor.remove_prefix(1);
  descricao_ = std::string(text::Clip(text::Corta(text::Minusculas(text::Clip(valor)),
                                                    kTamanhoDescricao)));
  if (registrado_ && !arquivo_crash_.empty()) {
    // The marker only tells a later start what was running; a description
    // it could not take is no reason to stop the process.
    (void)platform::IniWrite(arquivo_crash_, t::kSecaoCrash, t::kCrashDescricao, descricao_, util_.env().files);
  }
}

std::string Smf::Erro() const { return std::string(text::Clip(erro_)); }

void Smf::DefineErro(std::string_view texto) { erro_ = std::string(text::Corta(texto, kTamanhoErro)); }

bool Smf::EhGeral() const { return nome_ == t::kNomeGeral; }

bool Smf::ValidaAtributos() {
  if (text::Clip(pasta_).empty()) {
    DefineErro(t::kPastaNaoDefinida);
  } else if (text::BytesDe(pasta_, kTamanhoPasta) < pasta_.size()) {
    std::size_t caracteres = 0;
    for (const char c : pasta_) caracteres += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    DefineErro(std::string(t::kPastaLongaInicio) + std::to_string(kTamanhoPasta) +
               t::kPastaLongaMeio + std::to_string(caracteres) + t::kPastaLongaFim);
  } else if (!platform::IsDirectory(pasta_)) {
    DefineErro(std::string(t::kPastaNaoExisteInicio) + pasta_ + t::kPastaNaoExisteFim);
  } else if (nome_.empty()) {
    DefineErro(t::kNomeNaoDefinido);
  } else if (descricao_.empty()) {
    DefineErro(t::kDescricaoNaoDefinida);
  } else if (!NomeValido(nome_)) {
    DefineErro(t::kNomeInvalido);
  } else {
    return true;
  }
  return false;
}

bool Smf::Inicializa() {
  const runtime::Globais& glo = glo_;
  if (verifica_monitor_) {
    // Built by joining texts: an empty configuration folder gives "/mon",
    // which the check leaves alone.
    monitor_.PastaControle(glo.PastaConfiguracao + "/" + monitor_textos::kPastaControle);
    monitor_.VerificaDesligamento(1);
    // The general process writes "inativo.mon" itself.
    monitor_.VerificaInativo(EhGeral() ? 0 : 1);
    if (monitor_.Verifica()) {
      DefineErro(t::kErroInicializa + monitor_.Mensagem());
      return false;
    }
  }
  if (!Erro().empty()) return false;  // an earlier failure of this object
  if (!ValidaAtributos()) return false;

  caminho_tabela_ = std::string(text::Clip(pasta_)) + "/" + t::kArquivoTabela;
  // A table held elsewhere for a moment is no verdict: the attempts below
  // open it again. Any other failure to open ends here.
  bool limpou = AbreTabela();
  if (!limpou && !TabelaOcupada()) return false;
  if (limpou) LimpaExpirados();

  parar_espera_ = false;
  const std::int64_t tentativas =
      static_cast<std::int64_t>(timeout_) * 60 / kSegundosPorTentativa;
  for (std::int64_t tentativa = 1; tentativa <= tentativas && !parar_espera_; ++tentativa) {
    // The table is closed during the waits: no handle is kept across them.
    if (!AbreTabela()) {
      if (!TabelaOcupada()) break;
      if (tentativa < tentativas) PassoEspera();
      ui_.Yield();
      continue;
    }
    if (!limpou) {
      LimpaExpirados();
      limpou = true;
    }
    const bool pode = PodeIniciar();
    if (pode) {
      // A leftover request of an earlier run must not stop this one.
      RemoveArquivo(ArquivoParada());
    }
    if (pode || leitura_falhou_) {
      // A table that was busy or could not be read is tried again, as an add
      // that failed: only a decision from what was read ends the attempts.
      // The lock before the row: from the moment the row is there, this
      // computer's other processes can tell whether its process lives. A
      // folder that keeps no locks registers as before; a lock held by a
      // process of this computer (its row comes, or goes) is tried again.
      const std::int32_t hoje = clock_.Today();
      const std::int32_t agora = clock_.Now();
      bool vida = true;
      if (pode) {
        auto trava = std::make_unique<platform::LockFile>();
        const std::string caminho = ArquivoVida(nome_, platform::FormatDateBr(hoje),
                                                platform::FormatTimeColons(agora));
        const platform::Status tomada = trava->TryAcquire(caminho);
        vida = tomada.code() != platform::kLockViolation;
        if (tomada.ok()) {
          TravasDeVida()[caminho] = std::move(trava);
          caminho_vida_ = caminho;
        }
      }
      if (pode && vida && Adiciona(hoje, agora)) {
        registrado_ = true;
        if (EhGeral()) {
          // The monitor is told when it can be; the general process runs
          // either way, as it would on a computer without the monitor.
          (void)SinalizaMonitor(glo_, util_, monitor_textos::kSinalInativo);
          (void)platform::IniWrite(CaminhoSinal(glo, monitor_textos::kSinalInativo),
                                   monitor_textos::kSecao, monitor_textos::kChaveMotivo,
                                   t::kExecutando + descricao_, util_.env().files);
        }
        break;
      }
      if (pode) Finaliza();  // nothing registered yet: only clears state
      FechaTabela();
      if (tentativa < tentativas) PassoEspera();
      ui_.Yield();
    } else if (!espera_abrir_ || processo_semelhante_) {
      parar_espera_ = true;  // a process never waits for its own twin
    } else {
      FechaTabela();
      PassoEspera();
    }
  }
  FechaTabela();
  FechaJanelaEspera();
  if (registrado_) GravaCrash();
  return registrado_;
}

bool Smf::Atualiza() {
  if (verifica_monitor_ && monitor_.Verifica()) {
    DefineErro(monitor_.Mensagem());
    return false;
  }
  const std::string parada = ArquivoParada();
  if (platform::PathExists(parada)) {
    DefineErro(t::kInterrompidoPeloUsuario +
               platform::IniRead(parada, t::kSecaoParada, t::kChaveMotivo));
    return false;
  }

  bool resultado = true;
  const std::int32_t hoje = clock_.Today();
  const std::int32_t agora = clock_.Now();
  const bool devida = hoje != ultima_data_ || HoraMinuto(agora) != HoraMinuto(ultima_hora_) ||
                      descricao_ != ultima_descricao_;
  if (devida) {
    if (registrado_ && AbreTabela()) {
      for (int tentativa = 1; tentativa <= kTentativasBatida; ++tentativa) {
        const bool ultima = tentativa == kTentativasBatida;
        if (BuscaProcesso(nome_)) {
          const bool escrito = registro_.SetInteger(t::kCampoData, clock_.Today()) &&
                               registro_.SetInteger(t::kCampoHora, clock_.Now()) &&
                               registro_.SetText(t::kCampoObs, descricao_) &&
                               tabela_.Put(registro_);
          if (escrito) {
            resultado = true;
            break;
          }
          if (ultima) {
            const tables::TableError& erro = tabela_.error();
            DefineErro(t::kErro + erro.text + " (" + std::to_string(erro.number) +
                       t::kAtualizarHistoricoFim);
            resultado = false;
          }
        } else if (tabela_.error().number == tables::kRecordNotFound) {
          // Removed by someone (as abandoned, perhaps): the row comes back.
          // Its new start names no lock: others judge it by its time-out.
          if (Adiciona(clock_.Today(), clock_.Now())) {
            resultado = true;
            break;
          }
          if (ultima) {
            DefineErro(t::kRemovidoInicio + nome_ + t::kRemovidoFim);
            resultado = false;
          }
        } else if (ultima) {
          const tables::TableError& erro = tabela_.error();
          DefineErro(t::kAtualizarProcessoInicio + nome_ + ": " + std::to_string(erro.number) +
                     "-" + erro.text);
          resultado = false;
        }
        if (!ultima) util_.Espera(kPausaBatida);
      }
      FechaTabela();
    }
    ultima_data_ = hoje;
    ultima_hora_ = agora;
    ultima_descricao_ = descricao_;
  }
  for (int i = 0; i < kYieldsPorBatida; ++i) ui_.Yield();
  return resultado;
}

void Smf::Finaliza() {
  const std::string erro = erro_;  // unregistering never hides why the process stopped
  if (registrado_ && !nome_.empty()) {
    // A busy table must not leave the row behind: other processes would be
    // kept out until it counted as abandoned. So opening it is tried again
    // too, as long as it is only held elsewhere.
    for (int tentativa = 1; tentativa <= kTentativasBatida; ++tentativa) {
      if (AbreTabela()) {
        if (BuscaProcesso(nome_) ? tabela_.Delete()
                                 : tabela_.error().number == tables::kRecordNotFound) {
          break;
        }
      } else if (!TabelaOcupada()) {
        break;
      }
      if (tentativa < kTentativasBatida) util_.Espera(kPausaBatida);
    }
    FechaTabela();
    // Even when the table cannot be opened now: a row left behind goes as
    // abandoned after its time-out, but a reserved database would stay
    // reserved for every program until someone removed the signal by hand.
    RemoveArquivo(ArquivoParada());
    if (EhGeral()) RemoveArquivo(CaminhoSinal(glo_, monitor_textos::kSinalInativo));
  }
  erro_ = erro;
  if (!arquivo_crash_.empty()) RemoveArquivo(arquivo_crash_);
  arquivo_crash_.clear();
  registrado_ = false;
  if (!caminho_vida_.empty()) {
    // Removed while still held: nobody takes it for a dead process's.
    (void)platform::RemoveFile(caminho_vida_, util_.env().files);
    TravasDeVida().erase(caminho_vida_);
  }
  caminho_vida_.clear();
}

std::string Smf::ArquivoParada(std::string_view nome) const {
  std::string_view processo = text::Clip(nome);
  if (processo.empty()) processo = text::Clip(nome_);
  return std::string(text::Clip(pasta_)) + "/" + std::string(processo) + t::kExtensaoParada;
}

void Smf::SolicitaParada(std::string_view motivo, std::string_view nome) {
  const std::string_view processo = text::Clip(nome);
  if (processo.empty() || !NomeValido(processo)) return;
  const std::string arquivo = ArquivoParada(processo);
  // A new request appears whole: its process may look at it at any moment,
  // and an INI write would show an empty file first.
  const platform::Status gravado =
      platform::PathExists(arquivo)
          ? platform::IniWrite(arquivo, t::kSecaoParada, t::kChaveMotivo, motivo, util_.env().files)
          : platform::WriteFileAtomic(arquivo, "[" + std::string(t::kSecaoParada) + "]\r\n" +
                                                   t::kChaveMotivo + "=" + std::string(motivo) +
                                                   "\r\n", util_.env().files);
  // The process will not stop: its caller finds why in Erro().
  if (!gravado.ok()) DefineErro(std::string(t::kParadaNaoPedida) + arquivo + ": " + gravado.ToString());
}

void Smf::GravaCrash() {
  const runtime::Globais& glo = glo_;
  const std::string pasta = glo.PastaConfiguracao + t::kPastaCrash;
  util_.GaranteCaminho(pasta);
  std::string caminho;
  do {
    caminho = pasta + "/" + platform::FormatDateIso(clock_.Today()) + "_" +
              platform::FormatTimeDashes(clock_.Now()) + "_" +
              std::to_string(platform::RandomInt(100000, 999999)) + ".log";
  } while (platform::PathExists(caminho));  // another process's marker of the same second
  arquivo_crash_ = caminho;
  const std::string secao(t::kSecaoCrash);
  // One edit, so a marker is never half written. It is only evidence for a
  // later start: a process whose marker cannot be written runs all the same.
  (void)platform::IniWriteKeys(
      caminho, {{secao, t::kCrashDescricao, descricao_},
                {secao, t::kCrashNome, nome_},
                {secao, t::kCrashPasta, pasta_},
                {secao, t::kCrashTimeOut, std::to_string(timeout_)},
                {secao, t::kCrashPodeInterromper, pode_interromper_ ? "1" : "0"},
                {secao, t::kCrashEsperaAbrir, espera_abrir_ ? "1" : "0"}}, util_.env().files);
}

void Smf::RemoveArquivo(const std::string& caminho) {
  if (platform::PathExists(caminho)) util_.DescartaArquivo(caminho);
}

}  // namespace coordination
