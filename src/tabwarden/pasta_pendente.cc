#include "tabwarden/pasta_pendente.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"

namespace tabwarden {
namespace {

constexpr std::string_view kPasta = "tmp/needskyfetch";

// Extension -> destination under the configuration folder.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kDestinos{{
    {"dnf", "importar"},
    {"dnx", "importar"},
    {"xml", "memorizar"},
    {"dnk", "backup"},
}};

}  // namespace

PastaPendente::PastaPendente(const runtime::Globais& glo, runtime::Utilitario& util)
    : glo_(glo), util_(util) {}

std::string PastaPendente::Caminho() const {
  return platform::JoinPath(glo_.PastaOriginal, kPasta);
}

std::string PastaPendente::Destino(std::string_view arquivo) {
  const std::string extensao = platform::Extension(arquivo);
  for (const auto& [ext, destino] : kDestinos) {
    if (extensao == ext) return std::string(destino);
  }
  return {};
}

bool PastaPendente::Estaciona(std::string_view arquivo) {
  if (arquivo.empty() || Destino(arquivo).empty() || !util_.ExisteArquivo(arquivo) ||
      util_.EhPasta(arquivo)) {
    return false;
  }
  const std::string pasta = Caminho();
  util_.CriaCaminho(pasta);
  return util_.CopiaArquivo(
      arquivo, platform::JoinPath(pasta, platform::FileName(arquivo)));
}

void PastaPendente::Entrega() {
  const std::string pasta = Caminho();
  if (!util_.ExisteArquivo(pasta)) return;
  std::vector<platform::DirEntry> entradas;
  if (!platform::ListDirectory(pasta, "*", platform::ListWhat::kFilesOnly, &entradas).ok()) return;
  for (const platform::DirEntry& entrada : entradas) {
    const std::string origem = platform::JoinPath(pasta, entrada.name);
    const std::string destino = Destino(entrada.name);
    if (destino.empty()) {
      util_.ExcluiArquivo(origem);
      continue;
    }
    // A new database tree may not have the folder yet; copying to a missing
    // folder would make a file of its name instead.
    const std::string pasta_destino = platform::JoinPath(glo_.PastaConfiguracao, destino);
    if (!util_.ExisteArquivo(pasta_destino)) util_.CriaCaminho(pasta_destino);
    if (!util_.EhPasta(pasta_destino)) continue;
    if (util_.CopiaArquivo(origem, platform::JoinPath(pasta_destino, entrada.name))) {
      util_.ExcluiArquivo(origem);
    }
  }
  // Files left for the next start keep the folder; only its removal fails.
  util_.RemovePasta(pasta);
}

}  // namespace tabwarden
