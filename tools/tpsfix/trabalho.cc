#include "tpsfix/trabalho.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "tables/file_lock.h"

namespace tpsfix {
namespace {

constexpr char kSufixo[] = ".tpsfix";
constexpr char kDiario[] = "-journal";

std::string PastaDe(const std::string& caminho) {
  const std::size_t barra = caminho.find_last_of('/');
  if (barra == std::string::npos) return ".";
  return barra == 0 ? "/" : caminho.substr(0, barra);
}

std::string NomeDe(const std::string& caminho) {
  const std::size_t barra = caminho.find_last_of('/');
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

bool SoDigitos(const std::string& texto) {
  if (texto.empty() || texto.size() > 9) return false;
  for (char c : texto) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether some program anywhere has the file open as a table (the engine's
// open-mode lock, which a run holds on its work file while it writes).
bool EmUso(const std::string& arquivo) {
  tables::FileLock trava;
  const int erro = trava.Acquire(arquivo, tables::LockMode::kExclusive, true);
  return erro == EAGAIN;
}

}  // namespace

std::string ArquivoTrabalho(const std::string& destino) {
  return destino + kSufixo + std::to_string(getpid());
}

void RemoveTrabalhosAbandonados(const std::string& destino) {
  const std::string pasta = PastaDe(destino);
  const std::string prefixo = NomeDe(destino) + kSufixo;
  std::vector<platform::DirEntry> nomes;
  if (!platform::ListDirectory(pasta, prefixo + "*", platform::ListWhat::kFilesOnly, &nomes).ok()) {
    return;
  }
  for (const platform::DirEntry& entrada : nomes) {
    std::string numero = entrada.name.substr(prefixo.size());
    const bool diario = numero.size() > std::strlen(kDiario) &&
                        numero.compare(numero.size() - std::strlen(kDiario), std::string::npos,
                                       kDiario) == 0;
    if (diario) numero.resize(numero.size() - std::strlen(kDiario));
    if (!SoDigitos(numero)) continue;
    const int processo = std::atoi(numero.c_str());
    if (processo == getpid() || platform::ProcessAlive(processo)) continue;
    const std::string arquivo = platform::JoinPath(pasta, entrada.name);
    if (diario) {
      // Only with its work file gone: a live writer's journal is needed.
      if (!platform::PathExists(arquivo.substr(0, arquivo.size() - std::strlen(kDiario)))) {
        (void)platform::RemoveFile(arquivo);
      }
      continue;
    }
    if (EmUso(arquivo)) continue;
    RemoveTrabalho(arquivo);
  }
}

bool ColocaNoLugar(const std::string& trabalho, const std::string& destino, bool* existe,
                   std::string* erro) {
  *existe = false;
  struct stat info = {};
  // A journal left by a crashed writer of an old file of this name must not
  // be played back into the new one; removed only while the name is free.
  if (stat(destino.c_str(), &info) != 0) (void)platform::RemoveFile(destino + kDiario);
  // A link fails when the name exists, where a rename would replace it.
  int feito = link(trabalho.c_str(), destino.c_str());
  int falha = errno;
  if (feito != 0 && falha != EEXIST && stat(destino.c_str(), &info) != 0) {
    // A file system without hard links: a rename, which in a narrow window
    // could still replace a file made meanwhile.
    feito = rename(trabalho.c_str(), destino.c_str());
    falha = errno;
  }
  if (feito != 0 && (falha == EEXIST || stat(destino.c_str(), &info) == 0)) {
    *existe = true;
    return false;
  }
  if (feito != 0) {
    *erro = "não foi possível gravar " + destino + ": " + std::strerror(falha);
    return false;
  }
  (void)unlink(trabalho.c_str());
  // The new name must survive a power loss as the contents do.
  const int pasta = open(PastaDe(destino).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (pasta >= 0) {
    fsync(pasta);
    close(pasta);
  }
  return true;
}

}  // namespace tpsfix
