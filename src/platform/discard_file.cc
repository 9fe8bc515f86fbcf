#include "platform/file_system.h"

namespace platform {

void DiscardFile(std::string_view path, FileSystem& fs) {
  // See the header: a failure here has nobody to be told to.
  (void)ClearReadOnly(path);
  (void)RemoveFile(path, fs);
}

}  // namespace platform
