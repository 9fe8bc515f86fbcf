// The download of one address into one file, with the checks that tell the
// file from an error page, resumable: what an interrupted transfer received
// stays in a partial file beside the target, named after the address, and
// the next download of the same address asks only for the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "runtime/utilitario.h"
#include "updater/session_status.h"

namespace updater {

class Downloader {
 public:
  static constexpr std::int64_t kConnectTimeoutMs = 12000;
  // A transfer that brings fewer than kMinimumBytesPerSecond over any
  // stretch of kSlowSeconds fails, so that the next server is tried (a
  // server that drips would hold the session, and the installation, for ever).
  static constexpr std::int64_t kMinimumBytesPerSecond = 1024;
  static constexpr std::int64_t kSlowSeconds = 60;
  // The status column shows a running download's percentage at most this often.
  static constexpr std::int64_t kProgressEveryMs = 500;
  // A partial file untouched this long is not continued: what the address
  // serves may have changed since.
  static constexpr std::int64_t kStalePartialSeconds = 24 * 60 * 60;

  Downloader(runtime::Utilitario& util, platform::Clock& clock);

  // Where the percentage and the finished downloads are shown; none when null.
  void set_status(SessionStatus* status) { status_ = status; }
  // Certificates trusted for HTTPS besides the system's (ServiceSettings).
  void set_ca(std::shared_ptr<const std::string> pem) { ca_pem_ = std::move(pem); }

  // Downloads address into file, replacing it, and true; false (and no file)
  // when nothing usable came: a failed transfer, an HTTP error, fewer than
  // 10 bytes, a zip that fails TestaZip where the file is a ".zip", or an
  // error page where a file other than a page was expected. The file
  // appears only once it has passed these checks. A file that goes past
  // max_bytes (and a zip entry that would) fails at once and its partial
  // file goes: nothing read from a server is unbounded.
  bool BaixaUrl(std::string_view address, std::string_view file, std::uint64_t max_bytes);

  // The partial file of a download of address into file (a path already
  // expanded): beside it, named after the address and this computer only,
  // so that every attempt at one address finds what the previous one
  // received, whatever file it is meant for.
  static std::string PartialFile(std::string_view address, std::string_view file);

 private:
  runtime::Utilitario& util_;
  platform::Clock& clock_;
  SessionStatus* status_ = nullptr;
  std::shared_ptr<const std::string> ca_pem_;
};

}  // namespace updater
