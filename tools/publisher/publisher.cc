#include "publisher/publisher.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

#include "platform/digest.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "publisher/archive.h"
#include "publisher/names.h"
#include "publisher/textos.h"
#include "text/case.h"
#include "update_service/releases.h"

namespace publisher {

namespace {

using platform::JoinPath;
using platform::Status;
using platform::StatusOr;

constexpr std::size_t kDestDirLimit = 200;  // a destdir's field in Skyfetch
// Skyfetch keeps a component's size in a 32-bit signed number.
constexpr std::uint64_t kSizeLimit = std::numeric_limits<std::int32_t>::max();
// Written by Skyfetch beside the list in its download folder.
constexpr const char* kDownloadFlag = "download.flg";

// A file of the source, as found by the scan.
struct SourceFile {
  std::string path;    // relative, "/" between names
  std::string folder;  // relative folder; "" for the root
  std::string name;
  std::string full;    // where it is
  std::uint32_t permissions = 0;
  std::uint64_t size = 0;
  std::int64_t modified_utc = 0;          // seconds
  std::int64_t modified_nanoseconds = 0;  // within that second
};

Status Invalid(const std::string& text) { return Status(platform::kInvalidParameter, text); }

std::string RelativeJoin(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Every file under folder, depth first in the listing's order. Symbolic
// links to files inside the source are taken as the files they name;
// anything else that is not a plain file or folder is refused.
Status Scan(const std::string& root, const std::string& relative, std::vector<SourceFile>* files) {
  const std::string folder = relative.empty() ? root : JoinPath(root, relative);
  std::vector<platform::DirEntry> entries;
  Status listed = platform::ListDirectory(folder, "*", platform::ListWhat::kFilesAndFolders, &entries);
  if (!listed.ok()) return Status(listed.code(), textos::kOrigemIlegivel + folder + ": " + listed.text());
  for (const platform::DirEntry& e : entries) {
    const std::string path = RelativeJoin(relative, e.name);
    if (!PublishableName(e.name)) return Invalid(textos::kNomeInvalido + path);
    const std::string full = JoinPath(folder, e.name);
    platform::FileInfo info;
    if (!platform::GetFileInfo(full, &info).ok()) return Invalid(textos::kNaoEArquivo + path);
    if (info.is_directory && !info.is_link) {
      if (DestDir(path).size() > kDestDirLimit) return Invalid(textos::kPastaLonga + path);
      Status scanned = Scan(root, path, files);
      if (!scanned.ok()) return scanned;
      continue;
    }
    // A linked folder could lead back into the source; a device or a pipe
    // has no contents to publish.
    if (!info.is_regular) return Invalid(textos::kNaoEArquivo + path);
    // A link publishes the file it names only when that lies in the source:
    // a link elsewhere would publish whatever it reaches (/etc/shadow).
    if (info.is_link && !platform::ResolvesInside(root, full)) {
      return Invalid(textos::kLinkParaFora + path);
    }
    if (info.size > kSizeLimit) {
      return Status(platform::kFileTooLarge, textos::kMuitoGrande + path);
    }
    if (platform::UtcDayAndTime(info.modified_utc).day == 0) {
      return Invalid(textos::kDataForaDoIntervalo + path);
    }
    files->push_back(SourceFile{path, relative, e.name, full, info.permissions, info.size,
                                info.modified_utc, info.modified_nanoseconds});
  }
  return Status::Ok();
}

// Refuses names that would fall on one place without regard to letter case:
// in the version folder (the list and the archives) or in Skyfetch's
// download folder, where each component, its archive beside it while it is
// fetched, the list and the download flag lie together and which lives on
// Windows file systems.
Status CheckPlaces(const std::vector<SourceFile>& files, const std::string& list_name) {
  for (int download_folder = 0; download_folder < 2; ++download_folder) {
    // lower-case place -> (what lies there, whether it is a folder)
    std::map<std::string, std::pair<std::string, bool>> places;
    auto take = [&](const std::string& place, const std::string& what, bool folder) -> Status {
      const auto [it, added] = places.emplace(text::Minusculas(place), std::pair{what, folder});
      // One folder is named by many paths; two spellings of it would be
      // two folders on the server and one on Windows.
      if (added || (folder && it->second.second && it->second.first == what)) return Status::Ok();
      return Invalid(textos::kNomesColidem + it->second.first + textos::kE + what);
    };
    Status s = take(list_name, list_name, false);
    if (s.ok() && download_folder) s = take(kDownloadFlag, kDownloadFlag, false);
    for (const SourceFile& f : files) {
      for (std::size_t slash = f.path.find('/'); s.ok() && slash != std::string::npos;
           slash = f.path.find('/', slash + 1)) {
        s = take(f.path.substr(0, slash), f.path.substr(0, slash), true);
      }
      if (s.ok() && download_folder) s = take(f.path, f.path, false);
      if (s.ok()) s = take(RelativeJoin(f.folder, text::Minusculas(f.name) + ".zip"), f.path, false);
      if (!s.ok()) return s;
    }
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

// Makes folder unless it is there; *made tells whether this call made it.
Status EnsureFolder(const std::string& folder, bool* made = nullptr) {
  if (made) *made = false;
  if (platform::IsDirectory(folder)) return Status::Ok();
  Status s = platform::MakeDirectory(folder);
  if (!s.ok()) return Status(s.code(), textos::kPastaNaoCriada + folder + ": " + s.text());
  if (made) *made = true;
  return Status::Ok();
}

// The work folders in parent of publications whose process is gone: what
// a killed publish left (a whole release's archives, perhaps).
void RemoveDeadWorkFolders(const std::string& parent, platform::FileSystem& fs) {
  for (const platform::DirEntry& e :
       platform::ListedEntries(parent, "*", platform::ListWhat::kFoldersOnly)) {
    const int pid = platform::WorkFileProcess(e.name);
    if (pid <= 0 || pid == platform::CurrentProcessId() || platform::ProcessAlive(pid)) continue;
    (void)platform::DiscardTree(JoinPath(parent, e.name), fs);  // a later publish tries again
  }
}

// A new empty folder beside the version folder, named as a work file of
// this process: the service counts only folders named by plain numbers, so
// it never offers it.
StatusOr<std::string> MakeWorkFolder(const std::string& parent, const std::string& final_name) {
  Status made;
  for (int attempt = 0; attempt < 10; ++attempt) {
    char random[16];
    std::snprintf(random, sizeof random, "%08x", static_cast<unsigned>(platform::RandomInt(0, 0x7fffffff)));
    const std::string work = JoinPath(parent, platform::WorkFilePrefix(final_name) + random + ".tmp");
    made = platform::MakeDirectory(work);
    if (made.ok()) return work;
    if (made.code() != platform::kAlreadyExists) break;
  }
  return Status(made.code(), textos::kPastaNaoCriada + parent + ": " + made.text());
}

// Reads a scanned file whole and makes sure it is still the file the scan
// saw, so that its size, date and digest describe the bytes archived.
StatusOr<std::string> ReadUnchanged(const SourceFile& f) {
  std::string bytes;
  Status read = platform::ReadFile(f.full, &bytes);
  if (!read.ok()) return Status(read.code(), textos::kArquivoIlegivel + f.path + ": " + read.text());
  platform::FileInfo after;
  if (!platform::GetFileInfo(f.full, &after).ok() || after.size != f.size ||
      bytes.size() != f.size || after.modified_utc != f.modified_utc ||
      after.modified_nanoseconds != f.modified_nanoseconds) {
    return Status(platform::kInvalidData, textos::kMudou + f.path);
  }
  return bytes;
}

// Writes every archive and the list into the work folder.
Status Fill(const std::string& work, const std::vector<SourceFile>& files, const std::string& version,
            const std::string& list_name, const PublishRequest& request,
            const ComponentCallback& on_component, std::vector<PublishedComponent>* published) {
  std::vector<ComponentEntry> entries;
  for (const SourceFile& f : files) {
    StatusOr<std::string> bytes = ReadUnchanged(f);
    if (!bytes.ok()) return bytes.status();
    const platform::DayAndTime modified = platform::UtcDayAndTime(f.modified_utc);
    PublishedComponent component;
    component.source_path = f.path;
    component.entry.name = f.name;
    component.entry.destdir = DestDir(f.folder);
    component.entry.version = version;
    component.entry.date = modified.day;
    component.entry.time = modified.time;
    component.entry.size = f.size;
    component.entry.sha256 = platform::Sha256Hex(bytes.value());
    component.archive_path = ArchivePath(component.entry);
    // The archive's folders, one level at a time.
    for (std::size_t slash = component.archive_path.find('/'); slash != std::string::npos;
         slash = component.archive_path.find('/', slash + 1)) {
      Status s = EnsureFolder(JoinPath(work, component.archive_path.substr(0, slash)));
      if (!s.ok()) return s;
    }
    const std::string zip = JoinPath(work, component.archive_path);
    Status s = WriteComponentArchive(zip, {f.name, bytes.value(), f.permissions, f.modified_utc});
    if (s.ok()) s = VerifyComponentArchive(zip, f.name, bytes.value());
    if (!s.ok()) return s;
    entries.push_back(component.entry);
    published->push_back(component);
    if (on_component) on_component(published->back());
  }
  const std::string list = JoinPath(work, list_name);
  const std::string xml = ComponentListXml(version, entries);
  Status s = platform::WriteFile(list, xml);
  if (!s.ok()) return Status(s.code(), textos::kListaNaoGravada + list + ": " + s.text());
  if (request.signing_key) {
    StatusOr<std::string> signature = platform::minisign::Sign(
        *request.signing_key, xml, "skyfetch " + request.label + " " + version);
    s = signature.ok() ? platform::WriteFile(list + ".minisig", signature.value())
                       : signature.status();
    if (!s.ok()) {
      return Status(s.code(), textos::kAssinaturaNaoGravada + list + ".minisig: " + s.text());
    }
  }
  return Status::Ok();
}

}  // namespace

std::string ListName(const PublishRequest& request) {
  return request.list_name.empty() ? update_service::ComponentListName(request.label)
                                   : request.list_name;
}

bool ServiceCountsList(const PublishRequest& request) {
  return ListName(request) == update_service::ComponentListName(request.label);
}

StatusOr<PublishedRelease> Publish(const PublishRequest& request, platform::FileSystem& fs,
                                   const ComponentCallback& on_component) {
  // 1. The request.
  if (Status s = CheckLabel(request.label); !s.ok()) return s;
  StatusOr<Version> version = ParseVersion(request.version);
  if (!version.ok()) return version.status();
  const std::string list_name = ListName(request);
  if (!PublishableName(list_name)) return Invalid(textos::kListaInvalida + list_name);
  if (!platform::IsDirectory(request.source_folder)) {
    return Status(platform::kPathNotFound, textos::kOrigemNaoExiste + request.source_folder);
  }
  if (!platform::IsDirectory(request.releases_folder)) {
    return Status(platform::kPathNotFound, textos::kReleasesNaoExiste + request.releases_folder);
  }

  // 2. The source, whole, before anything is written.
  std::vector<SourceFile> files;
  if (Status s = Scan(request.source_folder, "", &files); !s.ok()) return s;
  if (files.empty()) return Invalid(textos::kOrigemVazia + request.source_folder);
  if (Status s = CheckPlaces(files, list_name); !s.ok()) return s;

  // 3. The version folder must not exist, whatever it holds.
  const Version& v = version.value();
  const std::string label_folder = JoinPath(request.releases_folder, request.label);
  const std::string versao_folder = JoinPath(label_folder, std::to_string(v.versao));
  const std::string release_folder = JoinPath(versao_folder, std::to_string(v.release));
  const std::string build_name = std::to_string(v.compilacao);
  PublishedRelease release;
  release.folder = JoinPath(release_folder, build_name);
  release.list_file = JoinPath(release.folder, list_name);
  const std::string already = textos::kJaPublicada + request.label + " " + v.Text() + textos::kEm +
                              release.folder;
  if (platform::PathExists(release.folder)) return Status(platform::kAlreadyExists, already);

  // 4. The work folder beside it; the folders made on the way are removed
  //    again when nothing comes of it.
  std::vector<std::string> made_folders;
  for (const std::string& folder : {label_folder, versao_folder, release_folder}) {
    bool made = false;
    Status s = EnsureFolder(folder, &made);
    if (made) made_folders.insert(made_folders.begin(), folder);
    if (!s.ok()) {
      for (const std::string& m : made_folders) platform::DiscardFolder(m);
      return s;
    }
  }
  RemoveDeadWorkFolders(platform::ResolvePath(release_folder), fs);
  // libzip takes paths as they are: resolve the letter case here once.
  StatusOr<std::string> work = MakeWorkFolder(platform::ResolvePath(release_folder), build_name);
  Status s = work.ok() ? Status::Ok() : work.status();

  // 5. The archives and the list, then the whole folder into its place.
  if (s.ok()) {
    s = Fill(work.value(), files, v.Text(), list_name, request, on_component,
             &release.components);
  }
  if (s.ok()) {
    s = platform::RenameFile(work.value(), release.folder, fs);
    // Another publisher got there first.
    if (s.code() == platform::kAlreadyExists) {
      s = Status(platform::kAlreadyExists, already);
    } else if (!s.ok()) {
      s = Status(s.code(), textos::kNaoPublicada + release.folder + ": " + s.text());
    }
  }
  if (!s.ok()) {
    // What stays is a dead publisher's work folder, which the next publish removes.
    if (work.ok()) (void)platform::DiscardTree(work.value(), fs);
    for (const std::string& m : made_folders) platform::DiscardFolder(m);
    return s;
  }
  return release;
}

}  // namespace publisher
