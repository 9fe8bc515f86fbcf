// Programs started and waited for on Windows: CreateProcessW with the
// command line as the family writes it, so that the program started splits
// it by its own C runtime's rules.
#include "platform/process.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process_detail.h"
#include "platform/win32_detail.h"

namespace platform {

using namespace detail;

namespace {

// Children started without waiting: their process handles, kept until the
// child has ended and its exit code was taken. The exit codes of the last
// children that ended are kept for ChildExitCode.
std::mutex g_children_mutex;
std::map<int, HANDLE> g_children;
detail::EndedChildren g_ended;

// Notes the end of child (caller holds the mutex); true when it has ended.
bool EndedLocked(std::map<int, HANDLE>::iterator child) {
  if (::WaitForSingleObject(child->second, 0) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  ::GetExitCodeProcess(child->second, &code);
  ::CloseHandle(child->second);
  g_ended.Note(child->first, static_cast<int>(code));
  return true;
}

// The program file: a path as given (letter case resolved), a bare name
// through Windows' own search (the program's folder, the system folders,
// PATH), with ".exe" when it has no extension.
std::string FindProgram(std::string_view program) {
  if (program.find_first_of("/\\:") != std::string_view::npos) return ResolvePath(program);
  const std::wstring name = Wide(program);
  wchar_t found[MAX_PATH + 1];
  const DWORD length = ::SearchPathW(nullptr, name.c_str(), L".exe", MAX_PATH + 1, found, nullptr);
  if (length == 0 || length > MAX_PATH) return "";
  return Utf8(std::wstring_view(found, length));
}

Status Spawn(std::string_view program, std::string_view command_line, const StartOptions& options,
             HANDLE* process_out, int* pid_out) {
  if (program.empty() || program.find('\0') != std::string_view::npos ||
      command_line.find('\0') != std::string_view::npos) {
    return StatusOfWin32(ERROR_INVALID_PARAMETER);
  }
  const std::string resolved = FindProgram(program);
  if (resolved.empty()) return StatusOfWin32(ERROR_FILE_NOT_FOUND);
  const DWORD attributes = ::GetFileAttributesW(LongPath(resolved).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return StatusOfWin32(IsDirectory(ParentFolder(resolved)) ? ERROR_FILE_NOT_FOUND
                                                             : ERROR_PATH_NOT_FOUND);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return StatusOfWin32(ERROR_ACCESS_DENIED);
  std::wstring cwd;
  if (!options.working_directory.empty()) {
    const std::string folder = ResolvePath(options.working_directory);
    const DWORD folder_attributes = ::GetFileAttributesW(LongPath(folder).c_str());
    if (folder_attributes == INVALID_FILE_ATTRIBUTES) return StatusOfWin32(ERROR_PATH_NOT_FOUND);
    if (!(folder_attributes & FILE_ATTRIBUTE_DIRECTORY)) return StatusOfWin32(ERROR_DIRECTORY);
    cwd = Wide(folder);
    for (wchar_t& c : cwd) {
      if (c == L'/') c = L'\\';
    }
  }
  // The program's own name first, as every Windows program expects it in
  // its command line; the rest exactly as written.
  std::wstring line = Wide(QuoteArgument(program));
  if (!command_line.empty()) line += L" " + Wide(command_line);
  std::wstring application = Wide(resolved);
  for (wchar_t& c : application) {
    if (c == L'/') c = L'\\';
  }

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  HANDLE null_in = INVALID_HANDLE_VALUE;
  HANDLE null_out = INVALID_HANDLE_VALUE;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (options.hidden) {
    // No console, and the standard streams go nowhere.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    null_in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);
    null_out = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = null_in;
    startup.hStdOutput = null_out;
    startup.hStdError = null_out;
    flags |= CREATE_NO_WINDOW;
  }
  PROCESS_INFORMATION started = {};
  // Only handles made inheritable are passed on: the standard streams (and
  // the NUL handles above); every file of ours is opened not inheritable.
  const BOOL ok = ::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                                   nullptr, cwd.empty() ? nullptr : cwd.c_str(), &startup,
                                   &started);
  const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  if (null_in != INVALID_HANDLE_VALUE) ::CloseHandle(null_in);
  if (null_out != INVALID_HANDLE_VALUE) ::CloseHandle(null_out);
  if (!ok) return StatusOfWin32(error);
  ::CloseHandle(started.hThread);
  *process_out = started.hProcess;
  *pid_out = static_cast<int>(started.dwProcessId);
  return Status::Ok();
}

}  // namespace

Status StartProcess(std::string_view program, std::string_view command_line,
                    const StartOptions& options, int* pid) {
  ReapChildren();
  HANDLE process = nullptr;
  int child = 0;
  const Status s = Spawn(program, command_line, options, &process, &child);
  if (!s.ok()) return s;
  {
    std::lock_guard<std::mutex> guard(g_children_mutex);
    g_children[child] = process;
    g_ended.Forget(child);
  }
  if (pid) *pid = child;
  return Status::Ok();
}

Status RunProcess(std::string_view program, std::string_view command_line,
                  const StartOptions& options, int* exit_code) {
  HANDLE process = nullptr;
  int child = 0;
  const Status s = Spawn(program, command_line, options, &process, &child);
  if (!s.ok()) return s;
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  const bool got = ::GetExitCodeProcess(process, &code);
  const DWORD error = got ? ERROR_SUCCESS : ::GetLastError();
  ::CloseHandle(process);
  if (!got) return StatusOfWin32(error);
  if (exit_code) *exit_code = static_cast<int>(code);
  return Status::Ok();
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  const wchar_t* wide = ::GetCommandLineW();
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  const std::string line = Utf8(wide);
  // The program's name by the C runtime's own rule for it: up to the closing
  // quote when it starts with one, else up to the first blank; no escapes.
  std::size_t end = 0;
  std::string name;
  if (!line.empty() && line[0] == '"') {
    end = line.find('"', 1);
    name = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    end = end == std::string::npos ? line.size() : end + 1;
  } else {
    end = line.find_first_of(" \t");
    if (end == std::string::npos) end = line.size();
    name = line.substr(0, end);
  }
  std::vector<std::string> arguments{name};
  for (std::string& a : SplitCommandLine(std::string_view(line).substr(end))) {
    arguments.push_back(std::move(a));
  }
  return arguments;
}

int CurrentProcessId() { return static_cast<int>(::GetCurrentProcessId()); }

bool ProcessAlive(int pid) {
  if (pid <= 0) return false;
  {
    std::lock_guard<std::mutex> guard(g_children_mutex);
    auto child = g_children.find(pid);
    if (child != g_children.end()) {
      if (!EndedLocked(child)) return true;
      g_children.erase(child);
      return false;
    }
  }
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours
  const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return running;
}

bool ChildExitCode(int pid, int* exit_code) {
  std::lock_guard<std::mutex> guard(g_children_mutex);
  auto child = g_children.find(pid);
  if (child != g_children.end()) {
    if (!EndedLocked(child)) return false;
    g_children.erase(child);
  }
  return g_ended.Find(pid, exit_code);
}

void ReapChildren() {
  std::lock_guard<std::mutex> guard(g_children_mutex);
  for (auto child = g_children.begin(); child != g_children.end();) {
    child = EndedLocked(child) ? g_children.erase(child) : std::next(child);
  }
}

}  // namespace platform
