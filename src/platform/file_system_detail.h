// Helpers shared by the file-system sources of this folder; not for use
// outside src/platform.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"
#include "platform/unique_fd.h"

namespace platform::detail {

bool HasNul(std::string_view path);
Status InvalidName();
bool DirExists(const std::string& path);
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
// digits random hexadecimal digits (at most 32).
std::string RandomHex(int digits);
// Opens a new file with a unique name prefix + random + suffix in folder
// (already resolved).
Status CreateUniqueFile(FileSystem& fs, const std::string& folder, std::string_view prefix,
                        std::string_view suffix, mode_t mode, std::string* path, UniqueFd* fd_out);

}  // namespace platform::detail
