#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "platform/file_system.h"
#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "text/case.h"
#include "text/clip.h"
#include "text/utf8.h"

namespace platform {

using namespace detail;

namespace {

// One line of the file as stored: its bytes without the line break, and the
// break it had ("\r\n", "\n" or "" on the last line). Lines we do not change
// are written back byte for byte, whatever their encoding.
struct Line {
  std::string text;
  std::string ending;
};

std::vector<Line> SplitLines(const std::string& data) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    Line line;
    if (nl == std::string::npos) {
      line.text = data.substr(pos);
      pos = data.size();
    } else {
      line.text = data.substr(pos, nl - pos);
      line.ending = "\n";
      pos = nl + 1;
    }
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.ending = "\r" + line.ending;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) out += l.text + l.ending;
  return out;
}

// The line without the UTF-8 byte order mark that Windows editors put at the
// start of a file, and without surrounding blanks.
std::string_view Content(const std::string& line) {
  std::string_view t = line;
  if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  return text::Apara(t);
}

// Section name of a "[name]" line; false for other lines.
bool SectionOf(const std::string& line, std::string* name) {
  const std::string_view t = Content(line);
  if (t.empty() || t.front() != '[') return false;
  const size_t close = t.find(']');
  const std::string_view inner = close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1);
  *name = TextAsUtf8(text::Apara(inner));
  return true;
}

// Key and value of a "key=value" line; false for comments and other lines.
bool KeyOf(const std::string& line, std::string* key, std::string* value) {
  const std::string_view t = Content(line);
  if (t.empty() || t.front() == ';') return false;
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  *key = TextAsUtf8(text::Apara(t.substr(0, eq)));
  if (value) *value = TextAsUtf8(text::Apara(t.substr(eq + 1)));
  return true;
}

// Index range [begin, end) of the body of the first section named section
// (begin is the line after its header); false when there is none.
bool FindSection(const std::vector<Line>& lines, std::string_view section, size_t* header,
                 size_t* end) {
  const std::string wanted = text::Minusculas(text::Apara(section));
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (SectionOf(lines[i].text, &name) && text::Minusculas(name) == wanted) {
      *header = i;
      size_t j = i + 1;
      while (j < lines.size() && !SectionOf(lines[j].text, &name)) ++j;
      *end = j;
      return true;
    }
  }
  return false;
}

bool FindKey(const std::vector<Line>& lines, size_t begin, size_t end, std::string_view key,
             size_t* index, std::string* value) {
  const std::string wanted = text::Minusculas(text::Apara(key));
  std::string name;
  for (size_t i = begin; i < end; ++i) {
    if (KeyOf(lines[i].text, &name, value) && text::Minusculas(name) == wanted) {
      *index = i;
      return true;
    }
  }
  return false;
}

Status TooLarge() {
  return Status(kFileTooLarge, "settings file larger than " +
                                   std::to_string(kMaxIniFileBytes) + " bytes");
}

// Reads the file open as fd (from its start: fd was just opened), at most
// kMaxIniFileBytes.
Status ReadBounded(FileSystem& fs, int fd, std::string* data) {
  data->clear();
  char buffer[65536];
  for (;;) {
    std::size_t n = 0;
    if (const int err = fs.Read(fd, buffer, sizeof buffer, &n); err != 0) return Status::FromErrno(err);
    if (n == 0) return Status::Ok();
    if (data->size() + n > kMaxIniFileBytes) return TooLarge();
    data->append(buffer, n);
  }
}

// The lines of data; kInvalidData when one is longer than a settings line
// can be.
Status SplitChecked(const std::string& data, std::vector<Line>* lines) {
  *lines = SplitLines(data);
  for (const Line& line : *lines) {
    if (line.text.size() > kMaxIniLineBytes) {
      lines->clear();
      return Status(kInvalidData, "settings line longer than " +
                                      std::to_string(kMaxIniLineBytes) + " bytes");
    }
  }
  return Status::Ok();
}

// Only a regular file: opening a FIFO without O_NONBLOCK waits for a writer.
Status RequireRegular(int fd) {
  struct stat st;
  if (const int err = StatOpenFile(fd, &st); err != 0) return Status::FromErrno(err);
  if (!S_ISREG(st.st_mode)) {
    return Status(kAccessDenied, S_ISDIR(st.st_mode) ? strerror(EISDIR) : "not a regular file");
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxIniFileBytes) return TooLarge();
  return Status::Ok();
}

// The lines of a settings file; a missing file has none.
Status LoadChecked(std::string_view path, std::vector<Line>* lines) {
  lines->clear();
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return Status(kInvalidName, "Invalid file name");
  }
  const std::string resolved = ResolvePath(path);
  UniqueFd fd;
  if (const int err = DefaultFileSystem().Open(resolved, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0, &fd);
      err != 0) {
    if (err == ENOENT || err == ENOTDIR) return Status::Ok();
    return Status::FromErrno(err);
  }
  std::string data;
  Status s = RequireRegular(fd.get());
  if (s.ok()) s = ReadBounded(DefaultFileSystem(), fd.get(), &data);
  if (!s.ok()) return s;
  return SplitChecked(data, lines);
}

std::vector<Line> LoadLines(std::string_view path) {
  std::vector<Line> lines;
  (void)LoadChecked(path, &lines);
  return lines;
}

bool BadName(std::string_view name, bool is_key) {
  if (text::Apara(name).empty()) return true;
  for (char c : name) {
    if (c == '\r' || c == '\n' || c == '\0') return true;
    if (!is_key && c == ']') return true;
    if (is_key && c == '=') return true;
  }
  if (is_key && (text::Apara(name).front() == ';' || text::Apara(name).front() == '[')) return true;
  return false;
}

// A value is one line: line breaks inside it would start new keys.
std::string OneLine(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
    out += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
  }
  return out;
}

Status ErrnoStatus(int err) { return Status::FromErrno(err); }

// Writes data, flushed, to a new work file in the folder of path, with the
// given permissions (a negative mode keeps those of a new file); its name
// goes to *temp. Nothing is left behind on failure.
Status WriteBeside(FileSystem& fs, const std::string& path, const std::string& data, int mode,
                   std::string* temp) {
  UniqueFd fd;
  Status s = CreateWorkFile(fs, ParentFolder(path), FileName(path), 0666, temp, &fd);
  if (!s.ok()) return s;
  s = WriteAll(fs, fd.get(), data);
  if (mode >= 0) (void)SetPermissions(fd.get(), static_cast<std::uint32_t>(mode));
  if (s.ok()) {
    if (const int err = fs.Sync(fd.get()); err != 0) s = ErrnoStatus(err);
  }
  if (const int err = fs.Close(std::move(fd)); err != 0 && s.ok()) s = ErrnoStatus(err);
  if (!s.ok()) (void)fs.Unlink(*temp);
  return s;
}

// Changes one file under the writers' lock: edit gets the current lines and
// returns false when nothing is to be written.
template <typename Edit>
Status UpdateFile(FileSystem& fs, std::string_view path, bool create, Edit edit) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return Status(kInvalidName, "Invalid file name");
  }
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string resolved = FollowLink(ResolvePath(path));
    // Non-blocking: a FIFO in the file's place must not hold the writer.
    UniqueFd fd;
    int err = fs.Open(resolved, O_RDWR | O_NONBLOCK | O_CLOEXEC, 0, &fd);
    if (err == ENOENT) {
      if (!create) return Status::Ok();
      // A new file appears whole: its contents are written under a temporary
      // name and linked to the path, which fails when another writer made
      // the file first (then its file is edited like any other).
      std::vector<Line> lines;
      if (!edit(lines)) return Status::Ok();
      std::string temp;
      if (Status written = WriteBeside(fs, resolved, JoinLines(lines), -1, &temp); !written.ok()) {
        return written;
      }
      const int linked = fs.Link(temp, resolved);
      (void)fs.Unlink(temp);
      if (linked == 0) return Status::Ok();
      if (linked == EEXIST) continue;
      if (!LinksUnsupported(linked)) return ErrnoStatus(linked);
      // A file system without hard links: create the file to hold the lock
      // and fill it below by rename, as for an existing file.
      err = fs.Open(resolved, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666, &fd);
      if (err == EEXIST) continue;  // another writer made it first
    }
    if (err != 0) {
      if (err == ENOENT || err == ENOTDIR) return Status(kPathNotFound, strerror(err));
      return ErrnoStatus(err);
    }
    // Writers of one file take turns on a lock of the open file; the lock
    // goes with the descriptor, so nothing is left behind in the folder.
    if (const int locked = WaitForWriteLock(fd.get()); locked != 0) return ErrnoStatus(locked);
    // While we waited another writer may have renamed its new file over the
    // path: then the lock is on a file nobody reads any more; start again.
    // Any other failure to look is an error, not a reason to go round again.
    struct stat held, current;
    if (const int looked = StatOpenFile(fd.get(), &held); looked != 0) return ErrnoStatus(looked);
    err = fs.Stat(resolved, &current);
    if (err != 0 && err != ENOENT) return ErrnoStatus(err);
    if (err == ENOENT || !OpenFileIsAt(fd.get(), resolved)) continue;
    if (Status regular = RequireRegular(fd.get()); !regular.ok()) return regular;
    if (!(held.st_mode & S_IWUSR)) return Status(kAccessDenied, strerror(EACCES));
    std::string data;
    std::vector<Line> lines;
    Status read = ReadBounded(fs, fd.get(), &data);
    if (read.ok()) read = SplitChecked(data, &lines);
    if (!read.ok()) return read;
    if (!edit(lines)) return Status::Ok();
    // New contents go to a temporary file in the same folder, flushed, then
    // renamed over the path: readers see the old file or the new one.
    std::string temp;
    Status s = WriteBeside(fs, resolved, JoinLines(lines), static_cast<int>(held.st_mode & 07777), &temp);
    if (s.ok()) KeepOwner(temp, held);
    if (s.ok()) {
      if (const int renamed = fs.Rename(temp, resolved); renamed != 0) {
        s = ErrnoStatus(renamed);
        (void)fs.Unlink(temp);
      }
    }
    return s;  // the lock goes with fd, after the rename
  }
  return Status(kLockViolation, "The file kept changing while it was being written");
}

// A line that another line will follow must end with a line feed: the last
// line may have no break at all, or a CR alone (a file cut between CR and LF),
// which would glue the next line onto it.
void EnsureEnding(std::vector<Line>& lines, size_t index) {
  if (index < lines.size() && (lines[index].ending.empty() || lines[index].ending.back() != '\n')) {
    lines[index].ending = "\r\n";
  }
}

// Sets [section] key = value in lines, names and value already cleaned;
// false when the file already says so.
bool SetKey(std::vector<Line>& lines, const std::string& section, const std::string& key,
            const std::string& value) {
  size_t header, end, index;
  std::string old_value;
  if (!FindSection(lines, section, &header, &end)) {
    if (!lines.empty()) EnsureEnding(lines, lines.size() - 1);
    lines.push_back(Line{"[" + section + "]", "\r\n"});
    lines.push_back(Line{key + "=" + value, "\r\n"});
    return true;
  }
  if (FindKey(lines, header + 1, end, key, &index, &old_value)) {
    // The key keeps the spelling it has in the file.
    const std::string& text = lines[index].text;
    const std::string stored_key(Content(text.substr(0, text.find('='))));
    const std::string replacement = stored_key + "=" + value;
    if (text == replacement) return false;
    lines[index].text = replacement;
    EnsureEnding(lines, index);
    return true;
  }
  // After the last line of the section that is not blank.
  size_t insert = end;
  while (insert > header + 1 && text::Apara(lines[insert - 1].text).empty()) --insert;
  EnsureEnding(lines, insert - 1);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), Line{key + "=" + value, "\r\n"});
  return true;
}

}  // namespace

Status IniCheck(std::string_view path) {
  std::vector<Line> lines;
  return LoadChecked(path, &lines);
}

std::string IniRead(std::string_view path, std::string_view section, std::string_view key,
                    std::string_view def) {
  const std::vector<Line> lines = LoadLines(path);
  size_t header, end, index;
  std::string value;
  if (!FindSection(lines, section, &header, &end)) return std::string(def);
  if (!FindKey(lines, header + 1, end, key, &index, &value)) return std::string(def);
  return value;
}

Status IniWrite(std::string_view path, std::string_view section, std::string_view key,
                std::string_view value, FileSystem& fs) {
  return IniWriteKeys(path, {{std::string(section), std::string(key), std::string(value)}}, fs);
}

Status IniWriteKeys(std::string_view path, const std::vector<IniKeyValue>& keys, FileSystem& fs) {
  std::vector<IniKeyValue> clean;
  for (const IniKeyValue& k : keys) {
    if (BadName(k.section, false) || BadName(k.key, true)) {
      return Status(kInvalidParameter, "Invalid section or key name");
    }
    clean.push_back({std::string(text::Apara(k.section)), std::string(text::Apara(k.key)), OneLine(k.value)});
  }
  if (clean.empty()) return Status::Ok();
  return UpdateFile(fs, path, true, [&](std::vector<Line>& lines) {
    bool changed = false;
    for (const IniKeyValue& k : clean) changed = SetKey(lines, k.section, k.key, k.value) || changed;
    return changed;
  });
}

Status IniDeleteKey(std::string_view path, std::string_view section, std::string_view key,
                    FileSystem& fs) {
  return UpdateFile(fs, path, false, [&](std::vector<Line>& lines) {
    size_t header, end, index;
    std::string value;
    if (!FindSection(lines, section, &header, &end)) return false;
    if (!FindKey(lines, header + 1, end, key, &index, &value)) return false;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
  });
}

Status IniDeleteSection(std::string_view path, std::string_view section, FileSystem& fs) {
  return UpdateFile(fs, path, false, [&](std::vector<Line>& lines) {
    size_t header, end;
    bool removed = false;
    while (FindSection(lines, section, &header, &end)) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                  lines.begin() + static_cast<std::ptrdiff_t>(end));
      removed = true;
    }
    return removed;
  });
}

std::vector<std::string> IniKeys(std::string_view path, std::string_view section) {
  const std::vector<Line> lines = LoadLines(path);
  std::vector<std::string> keys;
  size_t header, end;
  if (!FindSection(lines, section, &header, &end)) return keys;
  std::vector<std::string> folded;
  std::string key;
  for (size_t i = header + 1; i < end; ++i) {
    if (!KeyOf(lines[i].text, &key, nullptr)) continue;
    const std::string f = text::Minusculas(key);
    bool seen = false;
    for (const std::string& k : folded) seen = seen || k == f;
    if (seen) continue;
    folded.push_back(f);
    keys.push_back(key);
  }
  return keys;
}

std::vector<std::string> IniSections(std::string_view path) {
  const std::vector<Line> lines = LoadLines(path);
  std::vector<std::string> sections;
  std::vector<std::string> folded;
  std::string name;
  for (const Line& l : lines) {
    if (!SectionOf(l.text, &name)) continue;
    const std::string f = text::Minusculas(name);
    bool seen = false;
    for (const std::string& k : folded) seen = seen || k == f;
    if (seen) continue;
    folded.push_back(f);
    sections.push_back(name);
  }
  return sections;
}

namespace {

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string TextAsUtf8(std::string_view bytes) {
  bool valid = true;
  for (size_t i = 0; i < bytes.size() && valid;) {
    const size_t len = text::Utf8CharacterLength(bytes, i);
    valid = len > 0;
    i += len;
  }
  if (valid) return std::string(bytes);
  // Windows-1252: 0x80..0x9F hold the typographic signs; the five unused
  // codes map to the same code points, as Windows converts them.
  static const std::uint16_t k80[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0xA0) {
      AppendUtf8(out, k80[c - 0x80]);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace platform
