#include "update_service/request_log.h"

#include <cstdio>

#include "platform/file_system.h"
#include "update_service/textos.h"

namespace update_service {

void RequestLog::Write(std::string_view line) {
  std::lock_guard<std::mutex> guard(mutex_);
  const std::string text = platform::FormatDateIso(clock_.Today()) + " " +
                           platform::FormatTimeColons(clock_.Now()) + " " + std::string(line) + "\n";
  // Opened for each line, so that a rotated log file is picked up at once.
  if (!file_.empty()) {
    const platform::Status appended = platform::AppendFile(file_, text);
    if (appended.ok()) return;
    if (!told_why_) {
      std::fprintf(stderr, "%s%s%s - %s\n", textos::kPrefixo, textos::kLogNaoGrava, file_.c_str(),
                   appended.ToString().c_str());
      told_why_ = true;
    }
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace update_service
