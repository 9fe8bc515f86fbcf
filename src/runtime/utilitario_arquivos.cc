// File operations of the utility object: shell commands through generated
// command files, copies, deletes and folder levels, each retried with fixed
// pauses because the database folder is often on a busy file server.
#include <string>
#include <vector>

#include "platform/command_file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "runtime/utilitario_textos.h"
#include "runtime/utilitario.h"
#include "text/case.h"
#include "text/clip.h"

namespace runtime {

namespace {

constexpr int kEsperasComando = 30;
constexpr double kPausaComando = 1.0;
constexpr double kPausaPrograma = 0.02;  // how often a waited program is looked at
constexpr std::size_t kTamanhoSaida = 1999;
constexpr int kTentativasCopia = 15;
constexpr double kPausaCopia = 0.5;
constexpr int kTentativasExclusao = 50;
constexpr double kPausaExclusao = 0.5;
constexpr int kNomesTemporarios = 20;

// The result file holds a verdict once the command file has written it; an
// empty file is one only just created.
bool LeVeredito(const std::string& path, std::string* conteudo) {
  if (!platform::PathExists(path)) return false;
  if (!platform::ReadFile(path, conteudo).ok()) return false;
  return conteudo->find(textos::kSucesso) != std::string::npos ||
         conteudo->find(textos::kErroComando) != std::string::npos;
}

std::string TextoErroCopia(const platform::Status& status) {
  switch (status.code()) {
    case platform::kFileNotFound: return textos::kCopiaOrigemNaoExiste;
    case platform::kPathNotFound: return textos::kCopiaDestinoNaoExiste;
    case platform::kAccessDenied: return textos::kCopiaAcessoNegado;
    case 52: return textos::kCopiaOrigemEmUso;
    default: return std::to_string(status.code()) + "-" + status.text();
  }
}

bool NaPastaDeProgramas(const std::string& pasta) {
  std::string minusculas = text::Minusculas(pasta);
  for (const char* trecho : {"\\programfiles", "\\program files", "/programfiles", "/program files"}) {
    if (minusculas.find(trecho) != std::string::npos) return true;
  }
  return false;
}

// The folder part of a file path that has a separator; "/x" lies in "/".
std::string PastaDe(const std::string& path) {
  std::size_t pos = platform::LastSeparator(path);
  return pos == 0 ? path.substr(0, 1) : path.substr(0, pos);
}

}  // namespace

std::string Utilitario::PastaTemporaria() const {
  return glo_.PastaTemp.empty() ? env_.system.TempDirectory() : glo_.PastaTemp;
}

platform::Status Utilitario::ExecutaPrograma(const std::string& executavel,
                                             const std::string& parametros, bool espera,
                                             int* codigo) {
  int ignorado = 0;
  if (codigo == nullptr) codigo = &ignorado;
  // Ours stays in its folder: the wait yields to windows that may use it.
  platform::StartOptions opcoes;
  opcoes.working_directory = platform::ParentFolder(executavel);
  int pid = 0;
  *codigo = 0;
  const platform::Status status = env_.processes.Start(executavel, parametros, opcoes, &pid);
  if (!status.ok() || !espera) return status;
  while (!env_.processes.ExitCode(pid, codigo)) {
    // Its end went unrecorded: nothing more to learn about it.
    if (!env_.processes.Alive(pid) && !env_.processes.ExitCode(pid, codigo)) {
      *codigo = 0;
      return status;
    }
    Espera(kPausaPrograma);
  }
  return status;
}

void Utilitario::IniciaPrograma(const std::string& executavel, const std::string& parametros,
                                int log_number) {
  const platform::Status status = ExecutaPrograma(executavel, parametros, false, nullptr);
  if (!status.ok()) AnotaLog(textos::kNaoIniciou + executavel + ": " + status.text(), log_number);
}

bool Utilitario::ExecutaComando(std::string_view command) {
  DefineErro("");
  ultima_saida_.clear();

  const std::string pasta = PastaTemporaria();
  const std::string base = std::string(textos::kPrefixoComando) +
                           platform::FormatDateIso(clock_.Today()) + "_" +
                           platform::FormatTimeDashes(clock_.Now()) + "_" +
                           std::to_string(platform::RandomInt(1, 99999999));
  const std::string arquivo_comando =
      platform::JoinPath(pasta, base + platform::kCommandFileExtension);
  const std::string arquivo_saida = platform::JoinPath(pasta, base + ".log");
  const std::string arquivo_resultado = platform::JoinPath(pasta, base + ".ret");
  auto apaga_arquivos = [&] {
    platform::DiscardFile(arquivo_comando, fs_);
    platform::DiscardFile(arquivo_saida, fs_);
    platform::DiscardFile(arquivo_resultado, fs_);
  };
  apaga_arquivos();

  platform::Status status = platform::WriteFile(
      arquivo_comando, platform::CommandFileText(command, arquivo_saida, arquivo_resultado,
                                                 textos::kSucesso, textos::kErroComando));
  if (status.ok()) {
    platform::StartOptions opcoes;
    opcoes.working_directory = pasta;
    opcoes.hidden = true;
    status = env_.processes.Start(platform::CommandInterpreter(),
                                  platform::CommandInterpreterLine(arquivo_comando), opcoes,
                                  nullptr);
  }
  if (!status.ok()) {
    // Nothing runs, so waiting for a result would only end in "Timeout".
    DefineErro(std::string(textos::kErroIniciarComando) + arquivo_comando + ": " +
               status.text() + " (" + std::to_string(status.code()) + ")");
    apaga_arquivos();
    return false;
  }

  std::string resultado;
  bool terminou = false;
  for (int espera = 0; espera < kEsperasComando && !terminou; ++espera) {
    Espera(kPausaComando);
    terminou = LeVeredito(arquivo_resultado, &resultado);
  }

  bool sucesso = false;
  if (!terminou) {
    DefineErro(textos::kTimeout);
  } else {
    sucesso = resultado.find(textos::kSucesso) != std::string::npos;
    if (!sucesso) DefineErro(textos::kErroDesconhecido);
    std::string saida;
    if (platform::PathExists(arquivo_saida) && platform::ReadFile(arquivo_saida, &saida).ok()) {
      ultima_saida_ = std::string(text::Corta(saida, kTamanhoSaida));
    }
  }
  apaga_arquivos();
  platform::ReapChildren();
  return sucesso;
}

std::string Utilitario::UltimaSaida() const { return std::string(text::Clip(ultima_saida_)); }

bool Utilitario::CopiaArquivo(std::string_view source, std::string_view destination) {
  if (source.find_first_of("*?") != std::string_view::npos) {
    return CopiaArquivos(source, destination);
  }
  return CopiaUmArquivo(source, destination);
}

bool Utilitario::CopiaUmArquivo(std::string_view source, std::string_view destination) {
  const std::string origem(text::Clip(ExpandePastas(source)));
  std::string destino = NormalizaPasta(destination);
  std::string pasta_destino;
  if (destino.empty()) {
    // "" and "." name the current directory once normalised.
    pasta_destino = platform::CurrentDirectory();
    destino = platform::JoinPath(pasta_destino, platform::FileName(origem));
  } else if (platform::PathExists(destino) && EhPasta(destino)) {
    pasta_destino = destino;
    destino = platform::JoinPath(destino, platform::FileName(origem));
  } else if (platform::LastSeparator(destino) == std::string::npos) {
    pasta_destino = platform::CurrentDirectory();
    destino = platform::JoinPath(pasta_destino, destino);
  } else {
    pasta_destino = PastaDe(destino);
    CriaCaminho(pasta_destino);
  }

  const char* sobreposicao =
      platform::PathExists(destino) ? textos::kSobrepondo : textos::kSemSobrepor;
  std::string erro_copia;
  codigo_copia_ = 0;
  int tentativa_final = 0;
  for (int tentativa = 1; tentativa <= kTentativasCopia; ++tentativa) {
    tentativa_final = tentativa;
    ui_.Yield();
    // The folder may have vanished since the last attempt.
    CriaCaminho(pasta_destino);
    platform::Status status = CopiaSegura(origem, destino);
    if (status.ok() && platform::PathExists(destino)) {
      DefineErro("");
      codigo_copia_ = 0;
      return true;
    }
    erro_copia = status.ok() ? std::string() : TextoErroCopia(status);
    codigo_copia_ = status.code();
    // A full disk is no file in use: waiting does not free it.
    if (status.code() == platform::kDiskFull) break;
    if (tentativa < kTentativasCopia) Espera(kPausaCopia);
  }

  std::string erro = "Erro \"" + erro_copia + "\" ao copiar (" + sobreposicao + ") " + origem +
                     " para " + destino + " (após " + std::to_string(tentativa_final) +
                     " tentativas)";
  if (erro_copia.find(textos::kPastaDestinoNaoExiste) != std::string::npos &&
      NaPastaDeProgramas(pasta_destino)) {
    erro += std::string(textos::kAvisoArquivosDeProgramas) + textos::kEnderecoSuporte +
            textos::kAvisoOpcaoChat;
  }
  DefineErro(erro);
  return false;
}

platform::Status Utilitario::CopiaSegura(const std::string& source,
                                         const std::string& destination) {
  if (!platform::PathExists(source)) return platform::Status(platform::kFileNotFound, "");
  const std::string pasta = PastaDe(destination);
  if (!platform::IsDirectory(pasta)) return platform::Status(platform::kPathNotFound, "");

  platform::Status status;
  for (int nome = 0; nome < kNomesTemporarios; ++nome) {
    // A work file: what a killed copy leaves is told by its dead process.
    const std::string temporario = platform::JoinPath(
        pasta, platform::WorkFilePrefix(platform::FileName(destination)) +
                   std::to_string(platform::RandomInt(10000000, 99999999)) + ".tmp");
    status = platform::CopyFile(source, temporario, false, fs_);
    if (status.code() == platform::kFileExists) continue;  // someone else's file: another name
    if (!status.ok()) {
      platform::DiscardFile(temporario, fs_);  // a half-written copy
      return status;
    }
    status = platform::RenameFile(temporario, destination, fs_);
    platform::FileInfo info;
    if (!status.ok() && platform::GetFileInfo(destination, &info).ok() && info.read_only) {
      // A read-only destination is overwritten, as the Windows copy did
      // after clearing its attribute; it stays read-only if that fails.
      (void)platform::ClearReadOnly(destination);
      status = platform::RenameFile(temporario, destination, fs_);
      if (!status.ok()) (void)platform::SetReadOnly(destination);  // as it was, where it can be
    }
    if (!status.ok()) platform::DiscardFile(temporario, fs_);
    return status;
  }
  return status;
}

bool Utilitario::CopiaArquivos(std::string_view mask, std::string_view destination_folder) {
  ultima_contagem_ = 0;
  DefineErro("");

  const std::string mascara(text::Clip(ExpandePastas(mask)));
  const std::string pasta_origem = platform::LastSeparator(mascara) == std::string::npos
                                       ? platform::CurrentDirectory()
                                       : PastaDe(mascara);
  std::string destino = NormalizaPasta(destination_folder);
  if (destino.empty()) destino = platform::CurrentDirectory();

  if (platform::PathExists(destino) && !EhPasta(destino)) {
    DefineErro(textos::kImpossivelCopiar + mascara + " pois " + destino + textos::kNaoEhPasta);
    return false;
  }
  if (!platform::PathExists(destino)) CriaCaminho(destino);
  // When the folder could not be made, each file is still named on its own,
  // so that the copies fail instead of landing one over the other in a file
  // called like the folder.
  const bool destino_eh_pasta = platform::IsDirectory(destino);

  std::vector<platform::DirEntry> arquivos;
  const platform::Status listada = platform::ListDirectory(
      pasta_origem, platform::FileName(mascara), platform::ListWhat::kFilesOnly, &arquivos);
  if (!listada.ok()) {
    DefineErro(pasta_origem + ": " + listada.text() + " (" + std::to_string(listada.code()) + ")");
    return false;
  }
  bool resultado = false;
  for (const platform::DirEntry& arquivo : arquivos) {
    resultado = CopiaUmArquivo(platform::JoinPath(pasta_origem, arquivo.name),
                               destino_eh_pasta ? destino
                                                : platform::JoinPath(destino, arquivo.name));
    if (!resultado) break;
    ++ultima_contagem_;
  }
  return resultado;
}

bool Utilitario::ExcluiArquivo(std::string_view path) {
  const std::string caminho(text::Clip(ExpandePastas(path)));
  if (caminho.empty()) return true;
  for (int tentativa = 1; platform::PathExists(caminho); ++tentativa) {
    (void)platform::ClearReadOnly(caminho);  // the removal below says whether it mattered
    platform::Status status = platform::RemoveFile(caminho, fs_);
    if (status.ok()) break;
    // A folder never becomes a file to delete, so waiting would not help.
    if (tentativa == kTentativasExclusao || platform::IsDirectory(caminho)) {
      DefineErro(textos::kErroExcluir + caminho + ": " + status.text() + " (" +
                 std::to_string(status.code()) + ")");
      break;
    }
    Espera(kPausaExclusao);
  }
  return !platform::PathExists(caminho);
}

bool Utilitario::EhPasta(std::string_view path) {
  const std::string caminho = NormalizaPasta(path);
  if (caminho.empty() || !platform::PathExists(caminho)) {
    DefineErro(caminho + textos::kNaoExiste);
    return false;
  }
  if (platform::IsDirectory(caminho)) return true;
  std::vector<platform::DirEntry> entradas;
  platform::Status status = platform::ListDirectory(caminho, "*.*",
                                                    platform::ListWhat::kFilesAndFolders, &entradas);
  ultima_contagem_ = status.ok() ? static_cast<int>(entradas.size()) : 0;
  return status.ok() && !entradas.empty();
}

bool Utilitario::CriaNivelPasta(std::string_view level, std::string_view parent) {
  const std::string nivel(level);
  if (platform::PathExists(nivel)) return true;
  platform::Status criada = platform::MakeDirectory(nivel);
  if (platform::PathExists(nivel)) return true;

  const std::string pai(parent);
  if (!pai.empty()) {
    // A file in the parent's place blocks every level below it. Only an
    // empty one is taken away: a file with contents is somebody's data.
    platform::FileInfo info;
    if (platform::IsRegularFile(pai) && platform::GetFileInfo(pai, &info).ok() &&
        info.size == 0) {
      platform::DiscardFile(pai, fs_);
    }
    (void)platform::MakeDirectory(pai);  // the level's own making below says it
    criada = platform::MakeDirectory(nivel);
    if (platform::PathExists(nivel)) return true;
  }

  // The shell makes the same call, so it is worth a try only where a folder
  // could stand (not below a parent that is not a folder) and when the
  // refusal may pass: no permission or a read-only disk will refuse it too,
  // after a second's wait for its verdict.
  if ((pai.empty() || platform::IsDirectory(pai)) && !platform::IsLastingError(criada)) {
    ExecutaComando(platform::MakeFolderCommand(text::Clip(nivel)));
    if (platform::PathExists(nivel)) {
      DefineErro("");
      return true;
    }
  }
  DefineErro(textos::kNaoFoiPossivelCriarPasta + nivel + " ***");
  return false;
}

}  // namespace runtime
