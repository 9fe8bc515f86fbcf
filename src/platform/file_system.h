// Files and folders. Every path argument is a native path ("/" separated);
// each component is resolved as it is when it exists, else by a match without
// regard to letter case in its parent folder, so "Dados" and "dados" name one
// folder as on the Windows machines that share the installation. Components
// that do not exist keep the case the caller wrote.
//
// Errors come back as Status with the Windows codes (status.h): a missing file
// in an existing folder is kFileNotFound, a missing folder on the way
// kPathNotFound, a name longer than the system allows kFilenameTooLong.
// A regular file whose owner lacks the write permission counts as read-only,
// as the Windows attribute does, for every user including root: writing,
// replacing or removing it fails with kAccessDenied until ClearReadOnly.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/unique_fd.h"

namespace platform {

// The system calls of the operations that must never leave half a file or
// report a failure as success (whole-file writes, settings writes, table
// creation, copies). Callers receive one, so that a test can make any single
// call fail; the programs use DefaultFileSystem(). Paths are given as they
// are to be used (already resolved); each call returns 0 or the errno value
// of its failure and neither retries nor interprets it.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // open(2): the new descriptor goes to *fd.
  [[nodiscard]] virtual int Open(const std::string& path, int flags, mode_t mode, UniqueFd* fd) = 0;
  // One write(2): *written may be less than size.
  [[nodiscard]] virtual int Write(int fd, const void* data, std::size_t size,
                                  std::size_t* written) = 0;
  // One read(2): *got is 0 at the end of the file.
  [[nodiscard]] virtual int Read(int fd, void* buffer, std::size_t size, std::size_t* got) = 0;
  [[nodiscard]] virtual int Sync(int fd) = 0;
  // Closes a file whose writing must be confirmed; the descriptor is gone
  // whatever the result. (Other descriptors close with their UniqueFd.)
  [[nodiscard]] virtual int Close(UniqueFd fd) = 0;
  // stat(2), following a symbolic link.
  [[nodiscard]] virtual int Stat(const std::string& path, struct stat* info) = 0;
  [[nodiscard]] virtual int Link(const std::string& from, const std::string& to) = 0;
  [[nodiscard]] virtual int Rename(const std::string& from, const std::string& to) = 0;
  [[nodiscard]] virtual int Unlink(const std::string& path) = 0;
};

// The operating system's file system, as the programs use it.
FileSystem& DefaultFileSystem();

// What stands at a path, as far as the callers of FileSystem care.
enum class FileKind { kRegular, kDirectory, kOther };
// Stat through fs (following a link): 0 with *kind, or the errno value.
[[nodiscard]] int StatKind(FileSystem& fs, const std::string& path, FileKind* kind);

// Gives a finished work file its final name. With replace it is renamed over
// whatever has the name. Without, it is linked to the name, which fails with
// EEXIST while a file has it (a rename would replace a file made meanwhile);
// on a file system without hard links it is renamed when the name is free,
// which in a narrow window could still replace a file made meanwhile. A work
// name left by a link is removed (one that cannot be is only a second name of
// the file, swept later as a stale work file). Returns 0 or the errno value.
[[nodiscard]] int PublishWorkFile(FileSystem& fs, const std::string& work, const std::string& file,
                                  bool replace);
// Writes a folder's entries to the disk, so that a new name survives a power
// loss as the contents do. 0 also for a folder that cannot be opened or
// synced that way (no read permission, a file system that does not sync
// folders); the errno value of a real failure otherwise.
[[nodiscard]] int SyncFolder(FileSystem& fs, const std::string& folder);

// Creates (or empties) a file and opens it for writing through fs, with the
// given permission bits less the process's umask: 0 or the errno value.
[[nodiscard]] int OpenForWriting(FileSystem& fs, const std::string& path,
                                 std::uint32_t permissions, UniqueFd* fd);
// Flushes a file opened through stdio and cuts it to size bytes (the read
// and write position is left where it was): true when both worked.
bool TruncateStream(std::FILE* file, std::uint64_t size);
// Sets the permission bits of an open file: 0 or the errno value.
[[nodiscard]] int SetPermissions(int fd, std::uint32_t permissions);

// Writes all of data to fd, one write after another; a write that makes no
// progress is a full disk.
Status WriteAll(FileSystem& fs, int fd, std::string_view data);
// Whether a failed link(2) says that the file system makes no hard links
// (FAT and many network shares) rather than that this link failed.
bool LinksUnsupported(int err);
// Creates a work file for name in folder (already resolved): a new file
// WorkFilePrefix(name) + random + ".tmp" with the given permissions, open for
// writing in *fd; its path goes to *path.
Status CreateWorkFile(FileSystem& fs, const std::string& folder, std::string_view name,
                      mode_t mode, std::string* path, UniqueFd* fd);

inline constexpr char kPathSeparator = '/';

// a + "/" + b, without doubling a separator already at the end of a.
std::string JoinPath(std::string_view a, std::string_view b);

// The path as it exists on disk: every existing component replaced by the
// entry that matches it without regard to letter case (an exact match wins).
// Missing components, and everything after them, are kept as given.
std::string ResolvePath(std::string_view path);

bool PathExists(std::string_view path);  // file or folder
bool IsDirectory(std::string_view path);
bool IsRegularFile(std::string_view path);
// True when both paths name one file: the same after resolving letter case,
// or one file reached through a link (symbolic or hard).
bool SameFile(std::string_view a, std::string_view b);
// An identity of the file at path (following a link) that another file
// given the same name does not share; 0 when nothing is there.
std::uint64_t FileIdentity(std::string_view path);
// Whether this process may both read and write the file at path.
bool MayReadAndWrite(std::string_view path);
// A folder itself, not a symbolic link to one (a link goes as a link when a
// tree is removed: what it points to is not ours).
bool IsDirectoryNotLink(std::string_view path);
// Whether something other than a folder stands at path or at one of the
// folders on its way: nothing can be created there, however long one waits.
bool FileInTheWay(std::string_view path);

// One folder level; the parent must exist (else kPathNotFound). An existing
// file or folder of that name gives kAlreadyExists.
Status MakeDirectory(std::string_view path);
// Removes an empty folder (kDirNotEmpty otherwise, kDirectoryInvalid for a file).
Status RemoveDirectory(std::string_view path);
// Removes a file (not a folder: kAccessDenied); a read-only file is refused.
Status RemoveFile(std::string_view path, FileSystem& fs);
// Removes a file that the caller no longer wants: the temporary, partial or
// probe file of a step, once the step failed or its result is in place.
// Whether it went changes nothing for the caller: the step's own result is
// what counts, and what stays is a leftover that nothing takes for a result.
void DiscardFile(std::string_view path, FileSystem& fs);
// Removes a work folder and everything in it, as far as it can: what it
// cannot remove stays behind as a leftover, and the folder's removal says
// whether all of it went. Links are removed, never followed.
Status DiscardTree(std::string_view folder, FileSystem& fs);
// Removes a folder this process made for work that failed, if it is still
// empty: one that is not holds what somebody else put there, and stays.
void DiscardFolder(std::string_view path);
// Where path leads, links followed, when that is inside root (root's links
// followed too; root itself is not inside); nothing when it is outside or
// either cannot be resolved. Use the path given back, not path: resolving
// path again could follow a link changed in between.
std::optional<std::string> ResolveInside(std::string_view root, std::string_view path);
// Whether ResolveInside finds path inside root.
bool ResolvesInside(std::string_view root, std::string_view path);
// Makes a file writable by its owner (the "clear read-only attribute" of the
// Windows machines).
Status ClearReadOnly(std::string_view path);
// Whether the file could be opened for reading and writing with every other
// access denied, as a program file must be before it is replaced: a write
// lease, which the kernel grants only when no other process has the file
// open. kSharingViolation when one has; the open's own error otherwise. The
// file is closed again at once.
Status TryExclusiveOpen(std::string_view path);
// Marks a file read-only (for tests and for files that must not be changed).
Status SetReadOnly(std::string_view path);
// Lets the file be run by whoever may read it (a program that arrived as
// plain bytes, not through an archive that recorded its mode).
Status SetExecutable(std::string_view path);

// Copies the bytes and the modification time of a regular file. With
// overwrite false an existing destination is an error (kFileExists).
// The copy gets the source's permissions (read-only included). Writes
// straight into the destination (removed again when the copy fails): callers
// that must never leave half a file copy to a temporary name and rename.
// Copying a file onto itself is refused (kSharingViolation). Only a regular
// file is copied: a FIFO or a device as the source is refused at once.
Status CopyFile(std::string_view source, std::string_view destination, bool overwrite,
                FileSystem& fs);
// Makes a file exactly size bytes long: cut, or lengthened with zero bytes.
Status ResizeFile(std::string_view path, std::uint64_t size);
// Renames a file or folder, replacing an existing destination file atomically
// (not a folder: kAlreadyExists). A rename that changes only the letter case
// takes the caller's case. Files move across file systems by copy and remove.
Status RenameFile(std::string_view source, std::string_view destination, FileSystem& fs);

// The whole contents of a regular file. Anything else in its place is
// refused at once (kAccessDenied): a FIFO would hold the open until a writer
// came, a device would never end.
Status ReadFile(std::string_view path, std::string* contents);
// Writes the whole file in place (created or truncated).
Status WriteFile(std::string_view path, std::string_view contents);
// Writes the whole file through a temporary file in the same folder that is
// flushed and renamed over the path, so readers see the old or the new file.
// The file keeps its permissions; a symbolic link is written where it points.
Status WriteFileAtomic(std::string_view path, std::string_view contents, FileSystem& fs);
// Appends to a file, creating it when missing.
Status AppendFile(std::string_view path, std::string_view contents);

struct FileInfo {
  bool is_directory = false;
  bool is_regular = false;         // a plain file (not a folder, device or pipe)
  bool is_link = false;            // the path itself is a symbolic link; the rest is its target's
  bool read_only = false;          // the owner may not write it
  std::uint32_t permissions = 0;   // the Unix permission bits (07777)
  std::uint64_t size = 0;          // bytes
  std::int64_t modified_utc = 0;   // seconds since 1970-01-01 UTC
  std::int64_t modified_nanoseconds = 0;  // within that second
};
// What stands at path, following a symbolic link (one whose target is
// missing is an error).
Status GetFileInfo(std::string_view path, FileInfo* info);

// True when name matches a Windows-style mask: "*" any run of characters,
// "?" one character, without regard to letter case; "*.*" matches every name,
// and "name.*" also matches "name" without an extension, as on Windows.
bool MatchesMask(std::string_view name, std::string_view mask);

struct DirEntry {
  std::string name;  // the name as stored on disk
  bool is_directory = false;
};
enum class ListWhat { kFilesAndFolders, kFilesOnly, kFoldersOnly };
// Entries of folder whose names match mask, sorted by name without regard to
// letter case; "." and ".." are never listed. A missing folder is
// kPathNotFound, a file kDirectoryInvalid; no match is success with no entries.
Status ListDirectory(std::string_view folder, std::string_view mask, ListWhat what,
                     std::vector<DirEntry>* entries);

// ListDirectory for a sweep or an optional step: the entries, or none when
// the folder cannot be listed (missing, not a folder, refused), which for
// such a caller means there is nothing to do.
std::vector<DirEntry> ListedEntries(std::string_view folder, std::string_view mask,
                                    ListWhat what);

std::string CurrentDirectory();
Status SetCurrentDirectory(std::string_view path);

// The system's temporary folder: $TMPDIR when set, else /tmp.
std::string TempDirectory();
// Creates a new empty file with a unique name prefix + random + suffix in
// folder and returns its path.
Status MakeTempFile(std::string_view folder, std::string_view prefix, std::string_view suffix,
                    std::string* path);

// Work files: a file written under a temporary name beside its final one
// carries the id of the writing process, so that what a killed process left
// behind can be told from what a running one is writing. Whole-file writes
// use WorkFilePrefix(name) + random + ".tmp" (".LEIA-ME.txt.4711_1a2b3c4d.tmp");
// new tables are built as name + ".new" + pid ("ConfigBD.tps.new4711").
std::string WorkFilePrefix(std::string_view name);
// The process id a work file's name carries; 0 for any other name.
int WorkFileProcess(std::string_view name);
// Removes from folder the work files whose process is not running and that
// have not changed for a minute: a process of another computer sharing the
// folder is not seen here, and none of them takes that long to write a file.
// A sweep: a file it cannot remove now (held, no rights) is a leftover that
// nothing takes for a result, and a later sweep tries it again.
void RemoveStaleWorkFiles(std::string_view folder);
// The same without waiting for the minute, for a folder whose writers the
// caller has excluded (the system folder while the installation is held).
void RemoveDeadWorkFiles(std::string_view folder);

// Drive type codes, as the family's drive-type texts are numbered.
enum class DriveType : int {
  kUnknown = 0,
  kInvalid = 1,     // no such root, or a mount that cannot be reached
  kRemovable = 2,
  kFixed = 3,
  kNetwork = 4,
  kCdRom = 5,
  kRamDisk = 6,
};
// Type of the file system holding path (or its nearest existing parent).
// A path beginning with two slashes or two backslashes is kNetwork.
DriveType GetDriveType(std::string_view path);
// The drive type of a file system by its statfs magic number, its mount type
// from /proc/self/mountinfo (which tells network FUSE mounts such as
// "fuse.sshfs" from local ones) and whether its block device is removable.
DriveType DriveTypeOfFileSystem(std::int64_t fs_magic, std::string_view mount_type,
                                bool removable_device);

// The short (8.3) form of an existing path, as older programs and command
// lines take it ("C:\\ARQUIV~1\\CONFIG~1.TPS"); the path itself where the
// system keeps no short names (every POSIX system) or nothing is there.
std::string ShortPath(std::string_view path);

// Free bytes available to this user on the file system of path.
StatusOr<std::uint64_t> FreeSpace(std::string_view path);

}  // namespace platform
