// Drive types and free space.
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "text/case.h"

namespace platform {

using namespace detail;

// Only the low 32 bits of fs_magic are compared, so a magic number that arrives sign-extended from
// a signed f_type still lands on its case. Network, RAM-disk and optical types are decided by the
// magic alone. Every other type, unmatched FUSE mounts included, falls through to the removable
// flag at the end.
DriveType DriveTypeOfFileSystem(std::int64_t fs_magic, std::string_view mount_type,
                                bool removable_device) {
  constexpr std::int64_t kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kFuse = 0x65735546,
                         kAfs = 0x5346414F, kCoda = 0x73757245, kCeph = 0x00C36400,
                         kNcp = 0x564C, kUdf = 0x15013346, kRamfs = 0x858458F6;
  switch (static_cast<std::uint32_t>(fs_magic)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case static_cast<std::uint32_t>(kCifs):
    case static_cast<std::uint32_t>(kSmb2):
    case static_cast<std::uint32_t>(kAfs):
    case static_cast<std::uint32_t>(kCoda):
    case static_cast<std::uint32_t>(kCeph):
    case static_cast<std::uint32_t>(kNcp):
      return DriveType::kNetwork;
    case TMPFS_MAGIC:
    case static_cast<std::uint32_t>(kRamfs):
      return DriveType::kRamDisk;
    case ISOFS_SUPER_MAGIC:
    case static_cast<std::uint32_t>(kUdf):
      return DriveType::kCdRom;
    case static_cast<std::uint32_t>(kFuse): {
      // FUSE carries both network file systems and local ones (ntfs-3g on a
      // disk is "fuseblk"); the mount's type says which.
      static const char* const kNetworkFuse[] = {"sshfs", "rclone", "s3fs", "gcsfuse", "davfs",
                                                 "curlftpfs", "gvfsd-fuse", "glusterfs",
                                                 "ceph-fuse", "smbnetfs", "nfs", "cifs"};
      std::string_view sub = mount_type;
      // Mount types arrive as "fuse.sshfs" and the like. With the prefix stripped, "fuse.sshfs"
      // becomes "sshfs" and matches. "fuseblk" keeps its name, matches nothing and is judged by
      // the device.
      if (sub.substr(0, 5) == "fuse.") sub.remove_prefix(5);
      for (const char* n : kNetworkFuse) {
        if (sub == n) return DriveType::kNetwork;
      }
      break;
    }
    default:
      break;
  }
  return removable_device ? DriveType::kRemovable : DriveType::kFixed;
}

namespace {

// Unescapes the octal escapes of /proc/self/mountinfo fields.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape is a backslash followed by exactly three octal digits, so "\040" becomes one byte
    // of value 32. A backslash without three such digits after it is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string oct = field.substr(i + 1, 3);
      if (oct.size() == 3 && std::all_of(oct.begin(), oct.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>(std::stoi(oct, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// File-system type of the mount holding path (an absolute existing path).
std::string MountTypeOf(const std::string& path) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line, best_type;
  size_t best_len = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, devno, root, mount_point, field;
    // Only the mount point (the fifth field) and the file-system type are used. The type is the
    // first field after the "-" separator, and the loop below skips the optional fields before it.
    fields >> id >> parent >> devno >> root >> mount_point;
    while (fields >> field && field != "-") {
    }
    std::string type;
    fields >> type;
    const std::string mp = UnescapeMountField(mount_point);
    const bool under = mp == "/" || path == mp ||
                       (path.size() > mp.size() && path.compare(0, mp.size(), mp) == 0 && path[mp.size()] == '/');
    // The longest mount point that is a prefix of path at a '/' boundary wins. For "/mnt/a/x",
    // "/mnt/a" beats "/", while "/mnt/ab" does not match at all. Because of >=, a later line of
    // equal length replaces an earlier one, as when a mount is stacked on the same point.
    if (under && mp.size() >= best_len) {
      best_len = mp.size();
      best_type = type;
    }
  }
  // The result is empty when mountinfo cannot be read or nothing matches. The caller then finds no
  // network FUSE name and falls back to the device.
  return best_type;
}

bool ReadSysFlag(const std::string& file) {
  std::ifstream in(file);
  int value = 0;
  // Returns false when the file is missing or does not begin with an integer; only the value 1
  // counts.
  return (in >> value) && value == 1;
}

bool IsRemovableDevice(dev_t dev) {
  // For a device with major 8 and minor 1, this reads /sys/dev/block/8:1/removable.
  const std::string base = "/sys/dev/block/" + std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  if (ReadSysFlag(base + "/removable")) return true;
  // A partition: the flag sits on the whole disk, its parent in sysfs.
  char real[PATH_MAX];
  // realpath follows the sysfs link to the device's own folder. For a partition, the parent of
  // that folder is the whole disk, whose removable file holds the flag.
  if (::realpath(base.c_str(), real)) {
    return ReadSysFlag(ParentFolder(real) + "/removable");
  }
  return false;
}

// These errors mean the storage behind the path cannot be reached at all. GetDriveType reports
// that as kInvalid rather than kUnknown.
bool Unreachable(int err) { return err == EIO || err == ESTALE || err == ENOTCONN || err == EHOSTDOWN; }

}  // namespace

DriveType GetDriveType(std::string_view path) {
  // A path that begins with two slashes or two backslashes is taken as a network share without
  // touching the disk.
  if (path.size() >= 2 && ((path[0] == '/' && path[1] == '/') || (path[0] == '\\' && path[1] == '\\'))) {
    return DriveType::kNetwork;
  }
  if (HasNul(path)) return DriveType::kInvalid;
  // An empty path means the current folder. A relative path is made absolute so that the climb
  // below ends at "/".
  std::string p = path.empty() ? "." : ResolvePath(path);
  if (p.front() != '/') {
    const std::string cwd = CurrentDirectory();
    if (cwd.empty()) return DriveType::kInvalid;
    p = JoinPath(cwd, p);
  }
  // Nearest existing folder or file on the way up.
  for (;;) {
    struct stat st;
    // Climbing from a path that does not exist yet, such as /media/usb/new/file, stops at the
    // first existing ancestor. That ancestor's file system is where a new file would land.
    if (::stat(p.c_str(), &st) == 0) {
      struct statfs fs;
      if (::statfs(p.c_str(), &fs) != 0) {
        return Unreachable(errno) ? DriveType::kInvalid : DriveType::kUnknown;
      }
      char real[PATH_MAX];
      // realpath gives the location the mountinfo prefix match needs when links lie on the way; if
      // it fails, the path is used as it stands. Only FUSE mounts need the mount's type, so
      // mountinfo is read only for them.
      const std::string canonical = ::realpath(p.c_str(), real) ? std::string(real) : p;
      const std::string type =
          static_cast<std::uint32_t>(fs.f_type) == 0x65735546u ? MountTypeOf(canonical) : "";
      return DriveTypeOfFileSystem(static_cast<std::uint32_t>(fs.f_type), type, IsRemovableDevice(st.st_dev));
    }
    const int err = errno;
    if (Unreachable(err)) return DriveType::kInvalid;
    // Other errors, such as EACCES on a folder on the way, leave the type unknown. Reaching "/"
    // without any stat succeeding means there is no drive.
    if (err != ENOENT && err != ENOTDIR && err != ENAMETOOLONG) return DriveType::kUnknown;
    if (p == "/") return DriveType::kInvalid;
    p = ParentFolder(p);
  }
}

StatusOr<std::uint64_t> FreeSpace(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path.empty() ? "." : path);
  struct statvfs vfs;
  if (::statvfs(r.c_str(), &vfs) != 0) return ErrorFor(errno, r);
  // f_bavail counts the blocks free to unprivileged users and f_frsize is their size, so 1000
  // blocks of 4096 bytes give 4096000 bytes.
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

}  // namespace platform
