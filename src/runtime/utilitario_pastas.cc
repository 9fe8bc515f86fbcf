// The last error, the cooperative wait, drive types and the folder-path
// operations of the utility object.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "runtime/utilitario_textos.h"
#include "runtime/utilitario.h"
#include "text/clip.h"
#include "text/fields.h"

namespace runtime {

namespace {

constexpr std::size_t kTamanhoErro = 2000;
// Waits let time pass in steps this short so that the event loop is served
// often and a wait ends close to its limit.
constexpr std::int64_t kPassoEsperaMs = 10;
// Longest wait honoured (about 115 days); keeps the arithmetic in range.
constexpr double kMaximoCentesimos = 1e9;
constexpr int kTentativasPastaAcessivel = 5;
constexpr double kPausaPastaAcessivel = 0.5;

}  // namespace

std::vector<std::string> Utilitario::NiveisDoCaminho(std::string_view path) {
  // Cuts stop where the root begins: after "C:" of a drive path, "/" of a
  // rooted path, and for a network path the server and the share, which
  // cannot be created.
  const bool rede =
      path.size() >= 2 && platform::IsSeparator(path[0]) && platform::IsSeparator(path[1]);
  const bool unidade = path.size() >= 2 && path[1] == ':';
  const std::size_t primeiro_corte = (rede || unidade) ? 3 : 1;
  std::vector<std::string> niveis;
  std::string atual(path);
  while (!atual.empty()) {
    niveis.push_back(atual);
    std::size_t pos = platform::LastSeparator(atual);
    if (pos == std::string::npos || pos < primeiro_corte) break;
    atual.resize(pos);
  }
  if (rede) niveis.resize(niveis.size() > 2 ? niveis.size() - 2 : 0);
  return std::vector<std::string>(niveis.rbegin(), niveis.rend());
}

Utilitario::Utilitario(const Globais& glo, platform::Env& env, ui::Ui& ui)
    : glo_(glo), env_(env), clock_(env.clock), ui_(ui), fs_(env.files) {}

void Utilitario::DefineErro(std::string_view text) {
  ultimo_erro_ = std::string(text::Clip(text::Corta(text, kTamanhoErro)));
}

std::string Utilitario::UltimoErro() const { return ultimo_erro_; }

void Utilitario::Espera(double seconds, std::string_view arquivo) {
  if (!(seconds > 0)) return;  // also NaN
  double centesimos = std::min(std::floor(seconds * 100), kMaximoCentesimos);
  const std::int64_t limite_ms = static_cast<std::int64_t>(centesimos) * 10;
  const std::string arquivo_expandido = arquivo.empty() ? std::string() : ExpandePastas(arquivo);
  const std::int64_t inicio = clock_.MonotonicMs();
  for (;;) {
    std::int64_t passado = clock_.MonotonicMs() - inicio;
    if (passado >= limite_ms) return;
    ui_.Yield();
    if (!arquivo_expandido.empty() && platform::PathExists(arquivo_expandido)) {
      Espera(1);
      return;
    }
    clock_.Pause(std::min(limite_ms - passado, kPassoEsperaMs));
  }
}

std::string Utilitario::TipoUnidade(std::string_view path) {
  std::string caminho = ExpandePastas(path);
  if (caminho.size() >= 2 && platform::IsSeparator(caminho[0]) && platform::IsSeparator(caminho[1])) {
    return textos::kUnidadeRede;
  }
  if (caminho.empty()) return textos::kUnidadeInvalido;
  switch (env_.system.DriveTypeOf(caminho)) {
    case platform::DriveType::kInvalid: return textos::kUnidadeInvalido;
    case platform::DriveType::kRemovable: return textos::kUnidadeRemovivel;
    case platform::DriveType::kFixed: return textos::kUnidadeFixo;
    case platform::DriveType::kNetwork: return textos::kUnidadeRede;
    case platform::DriveType::kCdRom: return textos::kUnidadeCdRom;
    case platform::DriveType::kRamDisk: return textos::kUnidadeRam;
    case platform::DriveType::kUnknown: break;
  }
  return textos::kUnidadeIndeterminado;
}

std::string Utilitario::NormalizaPasta(std::string_view path) {
  const std::string expandido = ExpandePastas(path);
  const std::string_view original = text::Clip(expandido);
  std::string pasta(original);
  // One trailing "\.." goes with the folder name before it.
  if (pasta.size() >= 3 && platform::IsSeparator(pasta[pasta.size() - 3]) &&
      pasta.ends_with("..")) {
    pasta.resize(pasta.size() - 3);
    std::size_t pos = platform::LastSeparator(pasta);
    pasta.resize(pos == std::string::npos ? 0 : pos);
  }
  while (!pasta.empty() && (platform::IsSeparator(pasta.back()) || pasta.back() == '.')) {
    pasta.pop_back();
  }
  pasta = std::string(text::Clip(pasta));
  // A rooted path keeps its root: "/" is a folder here, where "C:\" became "C:".
  if (pasta.empty() && !original.empty() && platform::IsSeparator(original[0])) {
    pasta = std::string(1, original[0]);
  }
  return pasta;
}

bool Utilitario::RemovePasta(std::string_view path) {
  platform::Status status = platform::RemoveDirectory(NormalizaPasta(path));
  if (status.ok()) return true;
  DefineErro(std::to_string(status.code()) + " (" + status.text() + textos::kAoRemoverPasta +
             std::string(path));
  return false;
}

std::string Utilitario::ExpandePastas(std::string_view path) const {
  std::string caminho(text::TiraInicio(path));
  if (caminho.find('@') != std::string::npos) {
    caminho = text::Substitui(caminho, textos::kMarcaPastaConfiguracao, glo_.PastaConfiguracao);
    caminho = text::Substitui(caminho, textos::kMarcaPastaOriginal, glo_.PastaOriginal);
  }
  return caminho;
}

bool Utilitario::ExisteArquivo(std::string_view path) {
  std::string caminho = ExpandePastas(path);
  return !caminho.empty() && platform::PathExists(caminho);
}

bool Utilitario::CriaCaminho(std::string_view path) {
  const std::string caminho(text::Clip(ExpandePastas(path)));
  if (!caminho.empty() && platform::PathExists(caminho)) return true;
  if (caminho.empty()) {
    DefineErro(std::string(textos::kNaoFoiPossivelCriarPasta) + " ***");
    return false;
  }
  const std::vector<std::string> niveis = NiveisDoCaminho(caminho);
  DefineErro("");
  // A later level may run a shell command, which clears the last error, so
  // the failure of an earlier level is kept here.
  bool todos_criados = true;
  std::string erro_nivel;
  std::string anterior;
  for (const std::string& nivel : niveis) {
    if (!CriaNivelPasta(nivel, anterior)) {
      todos_criados = false;
      erro_nivel = ultimo_erro_;
    }
    anterior = nivel;
  }
  DefineErro(todos_criados ? std::string() : erro_nivel);
  return todos_criados;
}

namespace {

// Writes the probe file, reads it back and removes it.
platform::Status Sonda(const std::string& sonda, platform::FileSystem& fs) {
  platform::Status status = platform::IniWrite(sonda, textos::kSecaoTestePasta,
                                               textos::kChaveTestePasta, textos::kValorTestePasta, fs);
  if (!status.ok()) return status;
  if (platform::IniRead(sonda, textos::kSecaoTestePasta, textos::kChaveTestePasta) !=
      textos::kValorTestePasta) {
    return platform::Status(platform::kGeneralFailure, textos::kSondaNaoConfere);
  }
  platform::DiscardFile(sonda, fs);
  return platform::Status::Ok();
}

// A folder that will not come back by waiting: no permission, a read-only
// file system, or a file standing where the folder should be.
bool SemRemedio(const platform::Status& status, const std::string& pasta) {
  return platform::IsLastingError(status) || platform::FileInTheWay(pasta);
}

}  // namespace

bool Utilitario::PastaAcessivel(std::string_view folder) {
  const std::string pasta(text::Clip(ExpandePastas(folder)));
  if (pasta.empty()) return false;
  const std::string sonda = platform::JoinPath(pasta, textos::kArquivoTestePasta);
  for (int tentativa = 1; tentativa <= kTentativasPastaAcessivel; ++tentativa) {
    // A file where the folder should be is not a reachable folder.
    if (platform::IsDirectory(pasta)) return true;
    const platform::Status status = Sonda(sonda, fs_);
    if (status.ok()) return true;
    if (SemRemedio(status, pasta)) break;
    if (tentativa < kTentativasPastaAcessivel) Espera(kPausaPastaAcessivel);
  }
  return false;
}

bool Utilitario::PastaGravavel(std::string_view folder) {
  const std::string pasta(text::Clip(ExpandePastas(folder)));
  const std::string sonda = platform::JoinPath(pasta, textos::kArquivoTestePasta);
  platform::Status status(platform::kPathNotFound, "");
  for (int tentativa = 1; !pasta.empty() && tentativa <= kTentativasPastaAcessivel; ++tentativa) {
    status = Sonda(sonda, fs_);
    if (status.ok()) return true;
    if (SemRemedio(status, pasta)) break;
    if (tentativa < kTentativasPastaAcessivel) Espera(kPausaPastaAcessivel);
  }
  DefineErro(textos::kPastaSemGravacao + pasta + ": " + status.text() + " (" +
             std::to_string(status.code()) + ")");
  return false;
}

}  // namespace runtime
