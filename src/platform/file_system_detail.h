// Helpers shared by the file-system sources of this folder; not for use
// outside src/platform.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"
#include "platform/unique_fd.h"

#ifdef _WIN32
// The open flags that Windows' C library lacks, as FileSystem::Open of
// Windows reads them: no inheritance by programs started, an open that must
// find a folder, and one that must not wait (which no Windows open does).
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0x200000
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0x100000
#endif
#endif

namespace platform::detail {

// The characters that may not be part of a file name: they separate folders.
#ifdef _WIN32
inline constexpr std::string_view kNameSeparators = "/\\";
#else
inline constexpr std::string_view kNameSeparators = "/";
#endif

bool HasNul(std::string_view path);
Status InvalidName();
bool DirExists(const std::string& path);
// The entries of the folder r (already resolved) that mask matches, as
// ListDirectory asks for them, in the order the system gives them; "." and
// ".." left out.
Status ReadFolder(const std::string& r, std::string_view mask, ListWhat what,
                  std::vector<DirEntry>* found);
// Error of a call on path: a missing file in an existing folder is "file not
// found", a missing folder on the way is "path not found", as on Windows.
Status ErrorFor(int err, const std::string& resolved);
Status ReadOnlyError();
// The read-only attribute of the Windows machines is the owner's write bit;
// it holds for root too, so a read-only file is protected the same for all.
bool IsReadOnlyFile(const std::string& resolved);
Status ReadAll(int fd, std::string* out);
// Opens resolved for reading through fs only when it is a regular file, its
// status in *st. The open does not wait: a FIFO in a file's place would hold
// a plain open until some writer came. A folder or any other kind of file is
// kAccessDenied.
Status OpenRegularForReading(FileSystem& fs, const std::string& resolved, UniqueFd* fd,
                             struct stat* st);
// stat(2) of an open file: 0 or the errno value.
int StatOpenFile(int fd, struct stat* info);
// Whether the open file fd is still the file at path: false when the path
// was removed or another file was renamed over it meanwhile.
bool OpenFileIsAt(int fd, const std::string& path);
// Waits for the writers' lock of an open file (exclusive, on the whole
// file), which goes with the descriptor. 0 also on a file system that keeps
// no locks; the errno value of a real failure.
int WaitForWriteLock(int fd);
// The file a symbolic link at path points to, or path itself: a file is
// changed where a link points, so that the rename does not replace the link.
std::string FollowLink(const std::string& path);
// Gives the new file at path the owner of the file old describes, where
// this process may (root only, on POSIX).
void KeepOwner(const std::string& path, const struct stat& old);
// digits random hexadecimal digits (at most 32).
std::string RandomHex(int digits);
// Opens a new file with a unique name prefix + random + suffix in folder
// (already resolved).
Status CreateUniqueFile(FileSystem& fs, const std::string& folder, std::string_view prefix,
                        std::string_view suffix, mode_t mode, std::string* path, UniqueFd* fd_out);

}  // namespace platform::detail
