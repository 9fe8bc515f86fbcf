#include "tpsfix/sobras.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "text/case.h"
#include "tables/file_lock.h"

namespace tpsfix {
namespace {

std::string PastaDe(const std::string& caminho) {
  const std::size_t barra = caminho.find_last_of('/');
  if (barra == std::string::npos) return ".";
  if (barra == 0) return "/";
  return caminho.substr(0, barra);
}

std::string NomeDe(const std::string& caminho) {
  const std::size_t barra = caminho.find_last_of('/');
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

bool TerminaEm(const std::string& texto, std::string_view fim) {
  return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

// True when some process holds the file open as a table (its open-mode lock).
bool EmUso(const std::string& caminho) {
  tables::FileLock lock;
  return lock.Acquire(caminho, tables::LockMode::kExclusive, true) == EAGAIN;
}

}  // namespace

std::string NomeTrabalho(const std::string& saida, std::string_view sufixo) {
  return saida + std::string(sufixo) + std::to_string(getpid());
}

void RemoveTrabalho(const std::string& caminho) {
  for (const std::string& arquivo : {caminho, caminho + "-journal"}) {
    if (!platform::IsRegularFile(arquivo)) continue;
    (void)platform::ClearReadOnly(arquivo);
    (void)platform::RemoveFile(arquivo);
  }
}

void RemoveSobras(const std::string& saida, std::string_view sufixo) {
  const std::string resolvida = platform::ResolvePath(saida);
  const std::string pasta = PastaDe(resolvida);
  const std::string prefixo = NomeDe(resolvida) + std::string(sufixo);
  std::vector<platform::DirEntry> entradas;
  // Other computers may have written the output's name in another case.
  if (!platform::ListDirectory(pasta, prefixo + "*", platform::ListWhat::kFilesOnly, &entradas)
           .ok()) {
    return;
  }
  std::map<std::int64_t, std::vector<std::string>> por_processo;
  for (const platform::DirEntry& entrada : entradas) {
    if (!text::EqualsIgnoreCase(entrada.name.substr(0, prefixo.size()), prefixo)) continue;
    std::size_t fim = prefixo.size();
    std::int64_t pid = 0;
    while (fim < entrada.name.size() && fim - prefixo.size() < 10 && entrada.name[fim] >= '0' &&
           entrada.name[fim] <= '9') {
      pid = pid * 10 + (entrada.name[fim] - '0');
      ++fim;
    }
    // Without a process id it is not one of our names.
    if (fim == prefixo.size() || pid > INT_MAX) continue;
    por_processo[pid].push_back(platform::JoinPath(pasta, entrada.name));
  }
  for (const auto& [pid, arquivos] : por_processo) {
    if (pid == getpid() || platform::ProcessAlive(static_cast<int>(pid))) continue;
    bool em_uso = false;
    for (const std::string& arquivo : arquivos) {
      if (!TerminaEm(arquivo, "-journal") && EmUso(arquivo)) em_uso = true;
    }
    if (em_uso) continue;
    for (const std::string& arquivo : arquivos) {
      (void)platform::ClearReadOnly(arquivo);
      (void)platform::RemoveFile(arquivo);
    }
  }
}

bool ColocaNoLugar(const std::string& trabalho, const std::string& destino, bool* existe,
                   std::string* erro) {
  *existe = false;
  struct stat info = {};
  // A journal left by a crashed writer of an old file of this name must not
  // be played back into the new one; removed only while the name is free.
  if (stat(destino.c_str(), &info) != 0) (void)platform::RemoveFile(destino + "-journal");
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
