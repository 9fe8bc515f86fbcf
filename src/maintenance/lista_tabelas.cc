/*
 * Builds the work list of a maintenance run from the data folder. AnosExistentes and
 * MesesExistentes report which year and month folders exist, and PastasDaEscolha turns a folder
 * choice into an ordered list of folders relative to the data folder. VarrePasta turns each folder
 * into ItemTabela entries, and ItemDoArquivo does the same for one chosen file.
 */
#include "maintenance/lista_tabelas.h"

#include <cstdio>

#include "maintenance/manutencao_tabelas_textos.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "text/clip.h"

namespace maintenance {

namespace {

// Zero-padded to match the month folder names: 3 gives "03".
std::string DoisDigitos(int numero) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02d", numero);
  return texto;
}

// A path whose info cannot be read counts as no folder.
bool EhPasta(const std::string& caminho) {
  platform::FileInfo info;
  return platform::GetFileInfo(caminho, &info).ok() && info.is_directory;
}

}  // namespace

std::vector<std::string> AnosExistentes(const std::string& pasta_dados, int ano_atual) {
  std::vector<std::string> anos;
  // For a current year N this checks N-20 through N, which is 21 candidates, ascending.
  for (int ano = ano_atual - 20; ano <= ano_atual; ++ano) {
    const std::string texto = std::to_string(ano);
    if (EhPasta(platform::JoinPath(pasta_dados, texto))) anos.push_back(texto);
  }
  return anos;
}

std::vector<std::string> MesesExistentes(const std::string& pasta_dados, const std::string& ano) {
  std::vector<std::string> meses;
  // With no year chosen the list stays empty instead of scanning the data folder itself.
  if (ano.empty()) return meses;
  const std::string pasta_ano = platform::JoinPath(pasta_dados, ano);
  for (int mes = 1; mes <= 12; ++mes) {
    if (EhPasta(platform::JoinPath(pasta_ano, DoisDigitos(mes)))) meses.push_back(DoisDigitos(mes));
  }
  return meses;
}

std::vector<std::string> PastasDaEscolha(EscolhaPastas escolha, const std::vector<std::string>& anos,
                                         const std::string& ano, const std::string& mes) {
  std::vector<std::string> pastas;
  switch (escolha) {
    case EscolhaPastas::kTodas:
      // "" stands for the data folder itself.
      pastas.push_back("");
      for (auto a = anos.rbegin(); a != anos.rend(); ++a) {
        pastas.push_back(*a);
        // All twelve months are added without checking that they exist; VarrePasta adds nothing
        // for the missing ones.
        for (int m = 12; m >= 1; --m) pastas.push_back(platform::JoinPath(*a, DoisDigitos(m)));
      }
      break;
    case EscolhaPastas::kApenasDados:
      pastas.push_back("");
      break;
    case EscolhaPastas::kAno:
      // With no year chosen the list stays empty.
      if (ano.empty()) break;
      pastas.push_back(ano);
      for (int m = 1; m <= 12; ++m) pastas.push_back(platform::JoinPath(ano, DoisDigitos(m)));
      break;
    case EscolhaPastas::kMes:
      if (ano.empty() || mes.empty()) break;
      pastas.push_back(platform::JoinPath(ano, mes));
      break;
    case EscolhaPastas::kSelecione:
    case EscolhaPastas::kTabela:
      break;
  }
  return pastas;
}

void VarrePasta(const std::string& pasta, std::vector<ItemTabela>* itens) {
  std::vector<platform::DirEntry> entradas;
  // Folders are listed too, so a folder named like a table gets a failed entry instead of being
  // skipped.
  if (!platform::ListDirectory(pasta, "*.tps", platform::ListWhat::kFilesAndFolders, &entradas)
           .ok()) {
    return;
  }
  for (const platform::DirEntry& entrada : entradas) {
    ItemTabela item;
    item.nome = entrada.name;
    item.tabela = platform::JoinPath(pasta, entrada.name);
    if (entrada.is_directory) {
      item.status = kStatusFalhaItem;
      item.erro = kPastaComNomeDeTabela;
    }
    itens->push_back(std::move(item));
  }
}

ItemTabela ItemDoArquivo(const std::string& caminho) {
  ItemTabela item;
  // The entry's name is taken from the clipped path; its status keeps the default "OK".
  item.tabela = std::string(text::Clip(caminho));
  item.nome = platform::FileName(item.tabela);
  return item;
}

}  // namespace maintenance
