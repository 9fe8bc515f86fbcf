// Programs started and waited for on POSIX systems.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process_detail.h"

extern char** environ;

namespace platform {

namespace {

// Children started without waiting, reaped on demand so none stays a zombie.
// Only these pids are waited for: other parts of the program (Qt, say) own
// their own children. The exit codes of the last children reaped are kept
// for ChildExitCode.
std::mutex g_children_mutex;
std::vector<int> g_children;
detail::EndedChildren g_ended;

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

void Track(int pid) {
  std::lock_guard<std::mutex> guard(g_children_mutex);
  g_children.push_back(pid);
  g_ended.Forget(pid);
}

// Reaps pid when it has ended (caller holds the mutex); true when it has.
bool ReapLocked(int pid) {
  int status = 0;
  const pid_t rc = ::waitpid(pid, &status, WNOHANG);
  if (rc == 0) return false;
  if (rc == pid) {
    g_ended.Note(pid, ExitCodeOf(status));
  }
  return rc == pid || (rc < 0 && errno == ECHILD);
}

// The file that PATH gives for a bare program name; empty when none.
// Folders of PATH that this user may not read are passed over, so a missing
// program is "not found" rather than the access error of some other folder.
std::string FindInPath(const std::string& name) {
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  for (;;) {
    const size_t colon = path.find(':', pos);
    std::string folder = path.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + name;
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string::npos) return "";
    pos = colon + 1;
  }
}

Status Spawn(std::string_view program, std::string_view command_line, const StartOptions& options,
             int* pid_out) {
  if (program.empty() || program.find('\0') != std::string_view::npos ||
      command_line.find('\0') != std::string_view::npos) {
    return Status(kInvalidParameter, strerror(EINVAL));
  }
  const bool has_path = program.find('/') != std::string_view::npos;
  const std::string resolved = has_path ? ResolvePath(program) : FindInPath(std::string(program));
  if (resolved.empty()) return Status(kFileNotFound, strerror(ENOENT));
  {
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0) {
      const int err = errno;
      if (err == ENOENT) {
        const std::string parent = ParentFolder(resolved);
        return Status(IsDirectory(parent) ? kFileNotFound : kPathNotFound, strerror(err));
      }
      return Status::FromErrno(err);
    }
    if (S_ISDIR(st.st_mode)) return Status(kAccessDenied, strerror(EISDIR));
  }
  std::string cwd;
  if (!options.working_directory.empty()) {
    cwd = ResolvePath(options.working_directory);
    struct stat st;
    if (::stat(cwd.c_str(), &st) != 0) return Status(kPathNotFound, strerror(errno));
    if (!S_ISDIR(st.st_mode)) return Status(kDirectoryInvalid, strerror(ENOTDIR));
  }

  std::vector<std::string> args = SplitCommandLine(command_line);
  args.insert(args.begin(), std::string(program));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // Like a Windows start without inherited handles: the child gets only the
  // standard streams, never our table files or their locks.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (options.hidden) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // The child starts with default signal handling and nothing blocked,
  // whatever this process set up for itself.
  sigset_t empty, defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, resolved.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return Status::FromErrno(rc);
  *pid_out = pid;
  return Status::Ok();
}

}  // namespace

Status StartProcess(std::string_view program, std::string_view command_line,
                    const StartOptions& options, int* pid) {
  ReapChildren();
  int child = 0;
  const Status s = Spawn(program, command_line, options, &child);
  if (!s.ok()) return s;
  Track(child);
  if (pid) *pid = child;
  return Status::Ok();
}

Status RunProcess(std::string_view program, std::string_view command_line,
                  const StartOptions& options, int* exit_code) {
  int child = 0;
  const Status s = Spawn(program, command_line, options, &child);
  if (!s.ok()) return s;
  int status = 0;
  pid_t rc;
  while ((rc = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (rc < 0) return Status::FromErrno(errno);
  if (exit_code) *exit_code = ExitCodeOf(status);
  return Status::Ok();
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

int CurrentProcessId() { return static_cast<int>(::getpid()); }

bool ProcessAlive(int pid) {
  if (pid <= 0) return false;
  {
    std::lock_guard<std::mutex> guard(g_children_mutex);
    auto it = std::find(g_children.begin(), g_children.end(), pid);
    if (it != g_children.end()) {
      if (!ReapLocked(pid)) return true;
      g_children.erase(it);
      return false;
    }
  }
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  // A zombie (ended, not yet reaped by its parent) has stopped running.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (std::getline(stat, line)) {
    const size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() &&
        (line[close + 2] == 'Z' || line[close + 2] == 'X')) {
      return false;
    }
  }
  return true;
}

bool ChildExitCode(int pid, int* exit_code) {
  std::lock_guard<std::mutex> guard(g_children_mutex);
  auto it = std::find(g_children.begin(), g_children.end(), pid);
  if (it != g_children.end()) {
    if (!ReapLocked(pid)) return false;
    g_children.erase(it);
  }
  return g_ended.Find(pid, exit_code);
}

void ReapChildren() {
  std::lock_guard<std::mutex> guard(g_children_mutex);
  g_children.erase(std::remove_if(g_children.begin(), g_children.end(), ReapLocked), g_children.end());
}

}  // namespace platform
