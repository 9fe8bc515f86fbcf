// The temporary folder on POSIX systems.
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/path.h"

namespace platform {

std::string TempDirectory() {
  const char* env = std::getenv("TMPDIR");
  return WithoutTrailingSeparators((env && *env) ? env : "/tmp");
}

}  // namespace platform
