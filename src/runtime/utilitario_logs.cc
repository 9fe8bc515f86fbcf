// Daily logs, window crash markers and the named in-process locks of the
// utility object. Logging never reports an error and never changes the last
// error: callers often log a failure and then show the same error text.
#include <string>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/system_info.h"
#include "runtime/utilitario_textos.h"
#include "runtime/utilitario.h"
#include "text/case.h"
#include "text/clip.h"

namespace runtime {

namespace {

constexpr std::size_t kTamanhoNomeLog = 100;
constexpr std::size_t kTamanhoPedacoLog = 1989;
constexpr const char* kPrefixoContinuacao = "           ";  // 11 blanks
constexpr const char* kFimDeLinha = "\r\n";
constexpr int kTravaLog = 2;
constexpr int kTentativasAbrirLog = 5;
constexpr double kPausaAbrirLog = 0.5;
constexpr int kEsperasTrava = 120;
constexpr double kPausaTrava = 0.5;

}  // namespace

int Utilitario::RegistraLog(std::string_view name, std::string_view complement) {
  RegistroLog registro;
  registro.nome = text::Minusculas(text::Clip(text::Corta(name, kTamanhoNomeLog)));
  registro.complemento =
      text::Minusculas(text::Clip(text::Corta(complement, kTamanhoNomeLog)));
  logs_.push_back(std::move(registro));
  return static_cast<int>(logs_.size());
}

std::string Utilitario::CaminhoLog(int log_number) {
  if (log_number <= 0 || log_number > static_cast<int>(logs_.size())) return std::string();
  const RegistroLog& registro = logs_[log_number - 1];
  std::string nome = textos::kPrefixoLog + registro.nome + "_";
  if (!registro.complemento.empty()) nome += registro.complemento + "_";
  nome += platform::FormatDateIso(clock_.Today()) + textos::kExtensaoLog;
  return platform::JoinPath(platform::JoinPath(glo_.PastaConfiguracao, textos::kPastaLogs), nome);
}

bool Utilitario::GravaLog(std::string_view text, int log_number) {
  std::string_view resto = text::Clip(text);
  if (log_number <= 0 || log_number > static_cast<int>(logs_.size())) return false;
  if (resto.empty()) return true;

  Trava(kTravaLog);
  const std::string caminho = CaminhoLog(log_number);
  std::string prefixo = platform::FormatTimeColons(clock_.Now()) + " - ";
  std::string registros;
  while (!resto.empty()) {
    std::size_t bytes = text::BytesDe(resto, kTamanhoPedacoLog);
    registros += prefixo;
    registros.append(resto.substr(0, bytes));
    registros += kFimDeLinha;
    resto.remove_prefix(bytes);
    prefixo = kPrefixoContinuacao;
  }
  GaranteSubpasta(textos::kPastaLogs);
  const bool gravou = EscreveLog(caminho, registros);
  Libera(kTravaLog);
  return gravou;
}

bool Utilitario::EscreveLog(const std::string& path, const std::string& records) {
  for (int tentativa = 1; tentativa <= kTentativasAbrirLog; ++tentativa) {
    const platform::Status status = platform::AppendFile(path, records);
    if (status.ok()) return true;
    // A log file that cannot be opened is given up and started again.
    platform::DiscardFile(path, fs_);
    // A refusal that waiting cannot change (no permission, a read-only
    // disk, no folder) gets one more attempt after the removal, at once.
    if (platform::IsLastingError(status) ||
        !platform::IsDirectory(platform::ParentFolder(path))) {
      if (tentativa > 1) return false;
      continue;
    }
    if (tentativa < kTentativasAbrirLog) Espera(kPausaAbrirLog);
  }
  return false;
}

void Utilitario::GaranteSubpasta(std::string_view relative) {
  if (glo_.PastaConfiguracao.empty() || !platform::IsDirectory(glo_.PastaConfiguracao)) return;
  std::string pasta = glo_.PastaConfiguracao;
  std::string_view resto = relative;
  while (!resto.empty()) {
    std::size_t barra = resto.find('/');
    pasta = platform::JoinPath(pasta, resto.substr(0, barra));
    // A level that cannot be made fails the write that follows, which reports.
    if (!platform::PathExists(pasta)) (void)platform::MakeDirectory(pasta);
    resto = barra == std::string_view::npos ? std::string_view() : resto.substr(barra + 1);
  }
}

void Utilitario::MarcaJanela(const ui::WindowInfo& window) {
  const std::string relativa = std::string(textos::kPastaLogs) + "/" + textos::kPastaCrash;
  GaranteSubpasta(relativa);
  const std::string nome = platform::FormatDateIso(clock_.Today()) + "_" +
                           platform::FormatTimeDashes(clock_.Now()) + "_" +
                           std::to_string(platform::RandomInt(100000, 999999)) +
                           textos::kExtensaoLog;
  const std::string marcador =
      platform::JoinPath(platform::JoinPath(glo_.PastaConfiguracao, relativa), nome);
  marcadores_.push_back(marcador);

  const char* secao = textos::kSecaoCrash;
  // A marker is only evidence of a crash: the window opens all the same
  // when it cannot be written.
  (void)platform::IniWriteKeys(
      marcador,
      {{secao, "Tipo", textos::kTipoJanela},
       {secao, "Descricao", window.title},
       {secao, "Dimensões", std::to_string(window.width) + "x" + std::to_string(window.height)},
       {secao, "Campos", std::to_string(window.control_count)},
       {secao, "Sistema", glo_.CaminhoPrograma},
       {secao, "Parametros", glo_.Parametros}}, fs_);
}

void Utilitario::DesmarcaJanela() {
  if (marcadores_.empty()) return;
  // A marker left behind is only taken for a crash by the next start.
  (void)platform::RemoveFile(marcadores_.back(), fs_);
  marcadores_.pop_back();
}

// See utilitario.h: the wait never sees a release in practice, and the lock
// is taken after it all the same.
void Utilitario::Trava(int lock_number) {
  for (int espera = 0; espera < kEsperasTrava && travas_[lock_number]; ++espera) {
    Espera(kPausaTrava);
  }
  travas_[lock_number] = true;
}

void Utilitario::Libera(int lock_number) { travas_[lock_number] = false; }

platform::Status Utilitario::WaitForLock(platform::LockFile& lock, std::string_view path,
                                         double max_seconds) {
  constexpr double kPause = 0.1;
  const std::int64_t start = clock_.MonotonicMs();
  for (;;) {
    platform::Status status = lock.TryAcquire(ExpandePastas(path));
    if (status.code() != platform::kLockViolation ||
        clock_.MonotonicMs() - start >= static_cast<std::int64_t>(max_seconds * 1000)) {
      return status;
    }
    Espera(kPause);
  }
}

}  // namespace runtime
