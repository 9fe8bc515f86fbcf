#include "updater/arquivos_zip.h"

#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "text/case.h"
#include "text/clip.h"
#include "updater/componentes_textos.h"

namespace updater {

namespace {

namespace t = componentes_textos;

// In-process lock held while the library works on an archive.
constexpr int kArchiveLock = 1;
// The job's result as the callers read it: 0, or 3 for a failed job.
constexpr int kJobFailed = 3;
// Error code of a job that met an entry name it refuses.
constexpr int kUnsafeName = -1000;
constexpr std::size_t kReadBuffer = 64 * 1024;
constexpr int kMoveRemoveAttempts = 15;
constexpr double kMoveRemovePause = 0.5;
constexpr int kWorkRandomLow = 1000000;
constexpr int kWorkRandomHigh = 9999999;
// A file written from an archive gets these permissions, plus the execute
// bits the archive recorded for it.
constexpr std::uint32_t kFileMode = 0644;
constexpr std::uint32_t kExecuteBits = 0111;

enum class Action { kTest, kExtract };

// What one library job found: its error code (0, or negative) and whether
// it refused an entry (a name that leaves the folder, or a size past the
// bound): such an archive is handed to no other reader.
struct JobOutcome {
  int code = 0;
  bool unsafe_name = false;
};

constexpr int kTooLarge = -1001;

// Names with a "/" or "\" anywhere are entries of sub-folders.
bool HasSeparator(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos;
}

// Whether an entry's name could only be meant to land outside the folder it
// is extracted into: absolute ("/x", "\x", "C:x") or with a ".." level.
bool UnsafeName(std::string_view name) {
  if (name.empty() || name == ".") return true;
  if (platform::IsSeparator(name[0])) return true;
  if (name.size() >= 2 && name[1] == ':') return true;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Reads entry index of the archive through its CRC; with fd, writes what it
// reads there. 0 or a negative error code.
int ReadEntry(platform::FileSystem& fs, zip_t* archive, zip_uint64_t index, zip_uint64_t size,
              int fd) {
  // Never more than the entry says it holds: a stream that goes on past its
  // size is no sound entry, and nothing of it beyond that is written.
  zip_file_t* entry = zip_fopen_index(archive, index, 0);
  if (entry == nullptr) return -zip_error_code_zip(zip_get_error(archive));
  std::vector<char> buffer(kReadBuffer);
  zip_uint64_t total = 0;
  int code = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
    if (got < 0) {
      code = -zip_error_code_zip(zip_file_get_error(entry));
      if (code == 0) code = -ZIP_ER_READ;
      break;
    }
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    if (total > size) {
      code = -ZIP_ER_INCONS;
      break;
    }
    if (fd >= 0 && !platform::WriteAll(fs, fd,
                                       std::string_view(buffer.data(), static_cast<std::size_t>(got)))
                        .ok()) {
      code = -ZIP_ER_WRITE;
      break;
    }
  }
  if (zip_fclose(entry) != 0 && code == 0) code = -ZIP_ER_CRC;
  if (code == 0 && total != size) code = -ZIP_ER_INCONS;
  return code;
}

// The permissions of an extracted file: the execute bits recorded by a Unix
// zip tool are kept, so a program stays runnable after an update.
std::uint32_t ModeOf(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 ||
      system != ZIP_OPSYS_UNIX) {
    return kFileMode;
  }
  return kFileMode | ((attributes >> 16) & kExecuteBits);
}

// Writes one entry into folder under a work name and gives it its own name
// only once every byte has been read through the CRC: a file cut short or
// damaged never stands under the component's name.
int ExtractEntry(platform::FileSystem& fs, zip_t* archive, zip_uint64_t index, const zip_stat_t& st,
                 const std::string& folder) {
  const std::string work = platform::JoinPath(folder, ".extracting-" + std::to_string(index));
  platform::UniqueFd fd;
  if (platform::OpenForWriting(fs, work, kFileMode, &fd) != 0) {
    return -ZIP_ER_OPEN;
  }
  int code = ReadEntry(fs, archive, index, st.size, fd.get());
  if (code == 0 && platform::SetPermissions(fd.get(), ModeOf(archive, index)) != 0) {
    code = -ZIP_ER_WRITE;
  }
  if (fs.Close(std::move(fd)) != 0 && code == 0) code = -ZIP_ER_WRITE;
  if (code == 0 && !platform::RenameFile(work, platform::JoinPath(folder, st.name), fs).ok()) {
    code = -ZIP_ER_RENAME;
  }
  if (code != 0) platform::DiscardFile(work, fs);
  return code;
}

// One job of the library on an archive: test every entry, or extract the
// top-level files into folder. Held under the archive lock.
JobOutcome RunJob(runtime::Utilitario& util, const std::string& archive, Action action,
                  const std::string& folder, std::uint64_t max_entry) {
  JobOutcome outcome;
  util.Trava(kArchiveLock);
  int error = 0;
  zip_t* za = zip_open(platform::ResolvePath(archive).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (za == nullptr) {
    outcome.code = error != 0 ? -error : -ZIP_ER_OPEN;
    util.Libera(kArchiveLock);
    return outcome;
  }
  const zip_int64_t entries = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0 || st.name == nullptr) {
      if (outcome.code == 0) outcome.code = -ZIP_ER_INCONS;
      continue;
    }
    const std::string_view name(st.name);
    if (UnsafeName(name)) {
      outcome.unsafe_name = true;
      if (outcome.code == 0) outcome.code = kUnsafeName;
      continue;
    }
    const bool directory = name.back() == '/';
    // An entry that says it holds more than the file may have is not read
    // at all (a small archive can unpack to gigabytes).
    if (!directory && ((st.valid & ZIP_STAT_SIZE) == 0 || st.size > max_entry)) {
      outcome.unsafe_name = true;
      if (outcome.code == 0) outcome.code = kTooLarge;
      continue;
    }
    int code = 0;
    if (action == Action::kTest) {
      if (!directory) code = ReadEntry(util.env().files, za, index, st.size, -1);
    } else if (!directory && !HasSeparator(name)) {
      code = ExtractEntry(util.env().files, za, index, st, folder);
    }
    if (code != 0 && outcome.code == 0) outcome.code = code;
  }
  zip_discard(za);
  util.Libera(kArchiveLock);
  return outcome;
}

constexpr const char* kMarcaProcesso = ".processo-";

// "2026-12-11_10-20-30_1234567": the name an extraction work folder gets.
bool NomePastaTrabalho(std::string_view nome) {
  constexpr std::string_view kForma = "9999-99-99_99-99-99_9999999";
  if (nome.size() != kForma.size()) return false;
  for (std::size_t i = 0; i < nome.size(); ++i) {
    const bool digito = nome[i] >= '0' && nome[i] <= '9';
    if (kForma[i] == '9' ? !digito : nome[i] != kForma[i]) return false;
  }
  return true;
}

}  // namespace

void RemoveDeadWorkFolders(runtime::Utilitario& util, std::string_view temp_folder) {
  // Only folders that carry the mark of a process are looked into further.
  for (const platform::DirEntry& pasta :
       platform::ListedEntries(temp_folder, "*", platform::ListWhat::kFoldersOnly)) {
    if (!NomePastaTrabalho(pasta.name)) continue;
    const std::string caminho = platform::JoinPath(temp_folder, pasta.name);
    const std::vector<platform::DirEntry> marcas = platform::ListedEntries(
        caminho, std::string(kMarcaProcesso) + "*", platform::ListWhat::kFoldersOnly);
    if (marcas.size() != 1) continue;  // not one of ours, or not ours to judge
    const std::string numero = marcas[0].name.substr(std::string_view(kMarcaProcesso).size());
    if (numero.empty() || numero.size() > 9 ||
        numero.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const int pid = std::stoi(numero);
    if (pid <= 0 || pid == platform::CurrentProcessId() || platform::ProcessAlive(pid)) continue;
    RemovePastaTudo(util, caminho);
  }
}

bool TestaZip(runtime::Utilitario& util, std::string_view archive, std::uint64_t max_entry) {
  const std::string path = text::Minusculas(text::Clip(util.ExpandePastas(archive)));
  if (!platform::IsRegularFile(path)) {
    util.DefineErro(t::kArquivo + path + t::kNaoExiste);
    return false;
  }
  const JobOutcome outcome = RunJob(util, path, Action::kTest, "", max_entry);
  if (outcome.code == 0) return true;
  util.DefineErro(std::string(t::kArquivo) + "\"" + path + "\"" + t::kInvalidoOuCorrompido +
                  std::to_string(outcome.code < 0 ? kJobFailed : 0));
  return false;
}

bool MoveArquivo(runtime::Utilitario& util, std::string_view source, std::string_view destination) {
  const std::string from(text::Clip(util.ExpandePastas(source)));
  const std::string to = util.NormalizaPasta(destination);
  if (text::Minusculas(text::Apara(from)) == text::Minusculas(text::Apara(to))) return true;
  if (!util.ExisteArquivo(to) && platform::RenameFile(from, to, util.env().files).ok()) return true;
  if (!util.CopiaArquivo(from, to)) return false;
  platform::Status status;
  for (int attempt = 1; attempt <= kMoveRemoveAttempts; ++attempt) {
    (void)platform::ClearReadOnly(from);  // the removal says whether it mattered
    status = platform::RemoveFile(from, util.env().files);
    if (status.ok() || !platform::PathExists(from)) return true;
    if (attempt < kMoveRemoveAttempts) util.Espera(kMoveRemovePause);
  }
  util.DefineErro(t::kFalhaAoMover + from + t::kPara + to + t::kErroMover +
                  std::to_string(status.code()) + " - " + status.text());
  return false;
}

void RemovePastaTudo(runtime::Utilitario& util, std::string_view folder) {
  const std::string path(text::Clip(util.ExpandePastas(folder)));
  const platform::Status status = platform::DiscardTree(path, util.env().files);
  if (!status.ok()) util.DefineErro(std::to_string(status.code()) + " (" + status.text() + ")");
}

ZipExtractor::ZipExtractor(const runtime::Globais& glo, runtime::Utilitario& util,
                           platform::Clock& clock, runtime::Lancador& lancador)
    : glo_(glo), util_(util), clock_(clock), lancador_(lancador) {}

int ZipExtractor::Descompacta(std::string_view archive, std::uint64_t max_entry) {
  const std::string path = text::Minusculas(text::Clip(util_.ExpandePastas(archive)));
  return DescompactaPara(path, platform::ParentFolder(path), max_entry);
}

std::string ZipExtractor::WorkFolder() {
  const std::string temp = glo_.PastaTemp.empty() ? platform::TempDirectory() : glo_.PastaTemp;
  if (!limpou_pasta_temp_) {
    RemoveDeadWorkFolders(util_, temp);
    limpou_pasta_temp_ = true;
  }
  const std::string stamp = platform::FormatDateIso(clock_.Today()) + "_" +
                            platform::FormatTimeDashes(clock_.Now()) + "_";
  std::string work;
  do {
    work = platform::JoinPath(
        temp, stamp + std::to_string(platform::RandomInt(kWorkRandomLow, kWorkRandomHigh)));
  } while (platform::PathExists(work));
  if (!util_.CriaCaminho(work)) return std::string();
  // Who works here: a killed run's folder is told by its process being gone.
  // A folder, so that the files moved out of the work folder never take it.
  (void)platform::MakeDirectory(
      platform::JoinPath(work, kMarcaProcesso + std::to_string(platform::CurrentProcessId())));
  return work;
}

int ZipExtractor::MoveFiles(const std::string& work, const std::string& folder) {
  int moved = 0;
  for (const platform::DirEntry& file :
       platform::ListedEntries(work, "*", platform::ListWhat::kFilesOnly)) {
    if (MoveArquivo(util_, platform::JoinPath(work, file.name),
                    platform::JoinPath(folder, file.name))) {
      ++moved;
    }
  }
  return moved;
}

int ZipExtractor::DescompactaPara(std::string_view archive, std::string_view folder,
                                  std::uint64_t max_entry) {
  const std::string path = text::Minusculas(text::Clip(util_.ExpandePastas(archive)));
  const std::string destination = text::Minusculas(text::Clip(util_.ExpandePastas(folder)));
  if (!platform::IsRegularFile(path)) {
    util_.DefineErro(t::kArquivo + path + t::kNaoExiste);
    return 0;
  }
  const std::string work = WorkFolder();
  if (work.empty()) return 0;

  int count = 0;
  bool unsafe = false;
  for (int attempt = 1; attempt <= kLibraryAttempts; ++attempt) {
    unsafe = RunJob(util_, path, Action::kExtract, work, max_entry).unsafe_name || unsafe;
    count += MoveFiles(work, destination);
    if (count > 0) break;
    if (attempt < kLibraryAttempts) util_.Espera(kAttemptPause);
  }
  // 7-Zip is for archives the library cannot read; one whose names the
  // library refused is not handed to another reader.
  if (count == 0 && !unsafe) {
    const std::string real = platform::ResolvePath(path);
    // What 7-Zip extracted is counted below, whatever its exit code said.
    (void)lancador_.Executa("7z", "e \"" + real + "\" -o\"" + work + "\" -y", true);
    count += MoveFiles(work, destination);
  }
  RemovePastaTudo(util_, work);
  return count;
}

}  // namespace updater
