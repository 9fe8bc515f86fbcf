/*
 * Sums the sizes of an installation's "*.tps" tables under its "dados" folder. TamanhoTabelas
 * totals the files of one folder. TamanhoBase calls it on "dados" itself, then on each existing
 * year folder from kPrimeiroAno on, and on that year's twelve month folders.
 */
#include "tabwarden/tamanho_base.h"

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tabwarden {
namespace {

constexpr int kPrimeiroAno = 2000;

std::uint64_t TamanhoTabelas(const std::string& pasta) {
  std::vector<platform::DirEntry> entradas;
  // A folder whose listing fails counts as 0 bytes, and month folders are not checked for
  // existence before this call.
  if (!platform::ListDirectory(pasta, "*.tps", platform::ListWhat::kFilesOnly, &entradas).ok()) {
    return 0;
  }
  std::uint64_t total = 0;
  for (const platform::DirEntry& entrada : entradas) {
    platform::FileInfo info;
    // A file whose info cannot be read is skipped, not counted.
    if (platform::GetFileInfo(platform::JoinPath(pasta, entrada.name), &info).ok()) {
      total += info.size;
    }
  }
  return total;
}

}  // namespace

std::uint64_t TamanhoBase(std::string_view pasta, int ano_atual) {
  const std::string dados = platform::JoinPath(pasta, "dados");
  std::uint64_t total = TamanhoTabelas(dados);
  // When ano_atual is below 2000, only the tables directly in "dados" are counted.
  for (int ano = kPrimeiroAno; ano <= ano_atual; ++ano) {
    const std::string pasta_ano = platform::JoinPath(dados, std::to_string(ano));
    if (!platform::IsDirectory(pasta_ano)) continue;
    total += TamanhoTabelas(pasta_ano);
    for (int mes = 1; mes <= 12; ++mes) {
      // The month is written with two digits: month 3 gives "03", and month 11 stays "11".
      const std::string nome = (mes < 10 ? "0" : "") + std::to_string(mes);
      total += TamanhoTabelas(platform::JoinPath(pasta_ano, nome));
    }
  }
  return total;
}

}  // namespace tabwarden
