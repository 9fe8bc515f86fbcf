// The parts of the file-system layer that only go through FileSystem or
// work on names: the same on every system.
#include "platform/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "text/case.h"
#include "text/utf8.h"

namespace platform {

using namespace detail;

namespace detail {

// A path that contains a NUL byte is refused, because a C string would end at that byte.
bool HasNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

Status InvalidName() { return Status(kInvalidName, "Invalid argument"); }

Status CreateUniqueFile(FileSystem& fs, const std::string& folder, std::string_view prefix,
                        std::string_view suffix, mode_t mode, std::string* path, UniqueFd* fd_out) {
  // Each try uses a new 8-digit hex name. O_EXCL means an existing file is never opened. Only
  // EEXIST leads to another try, and *path is set only on success.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = JoinPath(folder, std::string(prefix) + RandomHex(8) + std::string(suffix));
    UniqueFd fd;
    const int err = fs.Open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode, &fd);
    if (err == 0) {
      *path = candidate;
      if (fd_out) *fd_out = std::move(fd);
      return Status::Ok();
    }
    if (err != EEXIST) return ErrorFor(err, candidate);
  }
  // After 100 names have all been taken, EEXIST is returned.
  return Status::FromErrno(EEXIST);
}

}  // namespace detail

namespace {

// The bytes one "?" takes at name[n]: a whole character, or a byte that is
// not part of one (a name written in another encoding).
size_t CharacterBytes(std::string_view name, size_t n) {
  const size_t length = text::Utf8CharacterLength(name, n);
  // A length of 0 is counted as 1 byte, so "?" always moves past at least one byte and the loop
  // always advances.
  return length == 0 ? 1 : length;
}

// Matching goes byte by byte, with one remembered star. On a mismatch, the last "*" takes one more
// character and matching restarts just after it. For "ab.txt" against "*.txt", the star grows to
// cover "ab", then ".txt" matches.
bool Glob(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0;
  size_t star_m = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star_m = m++;
      star_n = n;
    } else if (m < mask.size() && mask[m] == '?') {
      n += CharacterBytes(name, n);
      ++m;
    } else if (m < mask.size() && mask[m] == name[n]) {
      ++n;
      ++m;
    } else if (star_m != std::string_view::npos) {
      m = star_m + 1;
      star_n += CharacterBytes(name, star_n);
      n = star_n;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// The number that text is made of; 0 when it is not only digits.
int PidOf(std::string_view text) {
  // At most 9 digits are accepted. The largest, 999,999,999, still fits in an int.
  if (text.empty() || text.size() > 9) return 0;
  int pid = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// On Windows a backslash separates as "/" does; elsewhere it is part of a name.
#ifdef _WIN32
constexpr bool kBackslashSeparates = true;
#else
constexpr bool kBackslashSeparates = false;
#endif

bool SeparatesHere(char c) { return c == '/' || (kBackslashSeparates && c == '\\'); }

}  // namespace

std::string JoinPath(std::string_view a, std::string_view b) {
  // When a is empty, b is returned unchanged. Otherwise leading separators are stripped from b, so
  // JoinPath("x/", "/y") gives "x/y".
  if (a.empty()) return std::string(b);
  std::string out(a);
  if (!SeparatesHere(out.back())) out += '/';
  while (!b.empty() && SeparatesHere(b.front())) b.remove_prefix(1);
  out += b;
  return out;
}

Status ListDirectory(std::string_view folder, std::string_view mask, ListWhat what,
                     std::vector<DirEntry>* entries) {
  // The output is emptied first, so a failure leaves no entries behind.
  if (entries) entries->clear();
  if (HasNul(folder)) return InvalidName();
  std::vector<DirEntry> found;
  if (Status s = ReadFolder(ResolvePath(folder), mask, what, &found); !s.ok()) return s;
  // Sorted without regard to letter case, as the Windows listings read.
  std::vector<std::pair<std::string, DirEntry>> keyed;
  keyed.reserve(found.size());
  for (DirEntry& e : found) keyed.emplace_back(text::Minusculas(e.name), std::move(e));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // Names whose text::Minusculas keys are equal are ordered by their stored bytes. "A" and "a"
    // therefore always come in the same order.
    return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
  });
  found.clear();
  for (auto& k : keyed) found.push_back(std::move(k.second));
  if (entries) *entries = std::move(found);
  return Status::Ok();
}

int OpenForWriting(FileSystem& fs, const std::string& path, std::uint32_t permissions,
                   UniqueFd* fd) {
  return fs.Open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(permissions),
                 fd);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // An empty mask, "*" and "*.*" match every name, without the glob.
  if (mask.empty() || mask == "*" || mask == "*.*") return true;
  const std::string n = text::Minusculas(name);
  const std::string m = text::Minusculas(mask);
  if (Glob(n, m)) return true;
  // As on Windows, "name.*" also matches "name" without an extension.
  if (m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0 &&
      n.find('.') == std::string::npos) {
    return Glob(n, std::string_view(m).substr(0, m.size() - 2));
  }
  return false;
}

Status WriteAll(FileSystem& fs, int fd, std::string_view data) {
  while (!data.empty()) {
    std::size_t written = 0;
    const int err = fs.Write(fd, data.data(), data.size(), &written);
    if (err != 0) return Status::FromErrno(err);
    // Nothing written and no error: the disk takes no more.
    if (written == 0) return Status::FromErrno(ENOSPC);
    // The min keeps a write that reports more than was asked from running past the data.
    data.remove_prefix(std::min(written, data.size()));
  }
  return Status::Ok();
}

int StatKind(FileSystem& fs, const std::string& path, FileKind* kind) {
  struct stat info = {};
  if (const int err = fs.Stat(path, &info); err != 0) return err;
  *kind = S_ISREG(info.st_mode)   ? FileKind::kRegular
          : S_ISDIR(info.st_mode) ? FileKind::kDirectory
                                  : FileKind::kOther;
  return 0;
}

int PublishWorkFile(FileSystem& fs, const std::string& work, const std::string& file,
                    bool replace) {
  if (replace) return fs.Rename(work, file);
  // The link fails with EEXIST if the name is taken, so an existing file is never replaced.
  int err = fs.Link(work, file);
  if (err == 0) {
    (void)fs.Unlink(work);  // a second name of the file; a stale one is swept later
    return 0;
  }
  if (!LinksUnsupported(err)) return err;
  struct stat info = {};
  const int looked = fs.Stat(file, &info);
  // Where hard links are unsupported, a taken name is refused with EEXIST. A stat error other than
  // ENOENT is returned as it is, and only a free name is renamed onto.
  if (looked == 0) return EEXIST;
  if (looked != ENOENT) return looked;
  return fs.Rename(work, file);
}

Status CreateWorkFile(FileSystem& fs, const std::string& folder, std::string_view name,
                      mode_t mode, std::string* path, UniqueFd* fd) {
  return CreateUniqueFile(fs, folder.empty() ? "." : folder, WorkFilePrefix(std::string(name)),
                          ".tmp", mode, path, fd);
}

std::string WorkFilePrefix(std::string_view name) {
  // At most 64 bytes of name are kept, so even a 255-byte name gives a short work name. For
  // "notes.txt" in process 4711, the prefix is ".notes.txt.4711_".
  return "." + std::string(name.substr(0, 64)) + "." + std::to_string(::getpid()) + "_";
}

int WorkFileProcess(std::string_view name) {
  // ".name.PID_RANDOM.tmp"
  constexpr std::string_view kTmp = ".tmp";
  // For ".notes.txt.4711_1a2b3c4d.tmp", ".tmp" is dropped. The text after the last dot,
  // "4711_1a2b3c4d", gives 4711 before the underscore. A last dot at position 0, as in ".abc.tmp",
  // gives 0.
  if (name.size() > 1 && name.front() == '.' && name.ends_with(kTmp)) {
    std::string_view rest = name.substr(0, name.size() - kTmp.size());
    const size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
      rest.remove_prefix(dot + 1);
      const size_t underscore = rest.find('_');
      if (underscore != std::string_view::npos) return PidOf(rest.substr(0, underscore));
    }
    return 0;
  }
  // "table.tps.newPID" and its journal "table.tps.newPID-journal"
  constexpr std::string_view kNew = ".tps.new";
  constexpr std::string_view kJournal = "-journal";
  std::string_view rest = name;
  if (rest.ends_with(kJournal)) rest.remove_suffix(kJournal.size());
  // ".tps.new" is searched without regard to case and must have text before it.
  // "ConfigBD.tps.new4711-journal" loses "-journal" and then gives 4711.
  const size_t pos = text::Minusculas(rest).rfind(kNew);
  if (pos == std::string_view::npos || pos == 0) return 0;
  return PidOf(rest.substr(pos + kNew.size()));
}

}  // namespace platform
