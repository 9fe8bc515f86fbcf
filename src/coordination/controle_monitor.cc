/*
 * Runs the monitor check on disk. PastaControle must be called first to set the folder and its
 * drive type; Verifica then looks again on each call. Once Fatal has recorded a condition,
 * Verifica returns true without touching the disk.
 */
#include "coordination/controle_monitor.h"

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "text/case.h"
#include "coordination/monitor_textos.h"
#include "runtime/utilitario_textos.h"
#include "text/clip.h"

namespace coordination {

namespace {

constexpr std::size_t kTamanhoMensagem = 500;
constexpr int kYieldsPorVerificacao = 3;

}  // namespace

void ControleMonitor::PastaControle(std::string_view pasta) {
  // Never cut: a cut folder is another one, where no signal would be seen.
  std::string valor(text::Clip(pasta));
  if (valor.empty()) valor = platform::CurrentDirectory();
  pasta_controle_ = platform::WithoutTrailingSeparators(valor);
  tipo_unidade_ = util_.TipoUnidade(pasta_controle_);
}

void ControleMonitor::Fatal(std::string mensagem) {
  fatal_ = true;
  // The message is cut to kTamanhoMensagem (500) characters, so long folder paths or reasons get
  // truncated.
  mensagem_ = std::string(text::Corta(mensagem, kTamanhoMensagem));
}

bool ControleMonitor::Verifica() {
  namespace t = monitor_textos;
  const std::string pasta = text::Minusculas(text::Clip(pasta_controle_));
  // This test comes before the fatal_ one, so an unset or "/mon" folder returns false even after a
  // fatal condition.
  if (pasta.empty() || pasta == "/mon" || pasta == "\\mon") return false;
  if (fatal_) return true;

  for (int i = 0; i < kYieldsPorVerificacao; ++i) ui_.Yield();

  // The drive type was fixed in PastaControle and is not read again here.
  if (tipo_unidade_ == runtime::textos::kUnidadeInvalido) {
    Fatal(t::kUnidadeInvalidaInicio + pasta_controle_ + t::kUnidadeInvalidaFim);
  } else if (!platform::IsDirectory(pasta_controle_)) {
    // A file in the folder's place cannot hold signals either.
    Fatal(t::kPastaNaoExisteInicio + pasta_controle_ + t::kPastaNaoExisteFim);
  } else {
    // Both signals can be present at once. The inactive check runs second, so its message replaces
    // the shutdown one.
    if (verifica_desligamento_ &&
        platform::PathExists(platform::JoinPath(pasta_controle_, t::kShutdown))) {
      Fatal(t::kDesligandoInicio + platform::ParentFolder(pasta_controle_) + t::kDesligandoFim);
    }
    const std::string inativo = platform::JoinPath(pasta_controle_, t::kInativo);
    if (verifica_inativo_ && platform::PathExists(inativo)) {
      std::string mensagem = t::kMonitorInativo;
      const std::string motivo(text::Clip(platform::IniRead(inativo, t::kSecao, t::kChaveMotivo)));
      if (!motivo.empty()) mensagem += t::kMotivo + motivo;
      Fatal(mensagem);
    }
  }
  return fatal_;
}

}  // namespace coordination
