// Facts about this computer, this user and this process.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// gethostname. The environment variable PLATFORM_COMPUTER_NAME, when set,
// is taken instead: tests run several programs on one machine as if each
// were on a computer of its own.
std::string ComputerName();
std::string UserName();       // login name of the process's user; empty when unknown
// Value of an environment variable; empty when unset.
std::string GetEnv(std::string_view name);
// Whether a graphical display is available to this process.
bool DisplayAvailable();
// Full path of the running executable (the path it was started from, also
// after its file was replaced on disk).
std::string ExecutablePath();

// A random integer in [low, high], from a generator seeded once per process.
int RandomInt(int low, int high);

}  // namespace platform
