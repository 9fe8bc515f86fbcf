#include "platform/open_mode_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Far beyond SQLite's lock bytes (1 GiB + 512), so the two never meet.
constexpr off_t kLockOffset = 0x7FFFFFFF00;

struct OpenFile {
  int holders = 0;               // locks held on the file by this process
  std::vector<UniqueFd> idle;  // descriptors of released locks, closed with the last holder
};

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::pair<dev_t, ino_t>, OpenFile>& Registry() {
  static auto* registry = new std::map<std::pair<dev_t, ino_t>, OpenFile>();
  return *registry;
}

int SetLock(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockOffset;
  lock.l_len = 1;
  lock.l_pid = 0;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
  return (errno == EACCES || errno == EAGAIN) ? EAGAIN : errno;
}

}  // namespace

int OpenModeLock::Acquire(const std::string& path, LockMode mode, bool writable) {
  Release();
  if (mode == LockMode::kExclusive) writable = true;
  // Opening never disturbs SQLite's locks (only closing does), so a new
  // descriptor is opened first and identifies the file.
  UniqueFd fd(open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC));
  if (!fd.valid()) return errno;
  struct stat info = {};
  if (fstat(fd.get(), &info) != 0) return errno;  // closing: this file has no lock of ours yet
  std::lock_guard<std::mutex> guard(RegistryMutex());
  const auto id = std::make_pair(info.st_dev, info.st_ino);
  auto& files = Registry();
  const bool known = files.count(id) > 0;
  const int err = SetLock(fd.get(), mode == LockMode::kExclusive ? F_WRLCK : F_RDLCK);
  if (err != 0) {
    // A connection of ours is open on the file: do not close.
    if (known) files[id].idle.push_back(std::move(fd));
    return err;
  }
  files[id].holders++;
  fd_ = std::move(fd);
  device_ = info.st_dev;
  inode_ = info.st_ino;
  return 0;
}

void OpenModeLock::Release() {
  if (!fd_.valid()) return;
  SetLock(fd_.get(), F_UNLCK);
  std::lock_guard<std::mutex> guard(RegistryMutex());
  auto& files = Registry();
  auto found = files.find(std::make_pair(device_, inode_));
  if (found == files.end()) {
    fd_.reset();
  } else {
    found->second.idle.push_back(std::move(fd_));
    // The last holder closes them all.
    if (--found->second.holders <= 0) files.erase(found);
  }
}

}  // namespace platform
