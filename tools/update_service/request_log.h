// The service's log: one line per request (and a few of its own), to
// standard error or appended to a file. Safe to call from the server's
// worker threads.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace update_service {

class RequestLog {
 public:
  // file empty: standard error.
  RequestLog(std::string file, platform::Clock& clock) : file_(std::move(file)), clock_(clock) {}
  // Writes "yyyy-mm-dd hh:mm:ss " + line. A file that cannot be written
  // sends the line to standard error instead (saying why the first time),
  // so it is never lost silently.
  void Write(std::string_view line);

 private:
  std::string file_;
  platform::Clock& clock_;
  std::mutex mutex_;
  bool told_why_ = false;  // the file's failure was shown
};

}  // namespace update_service
