// The update service over HTTP: the version query Skyfetch posts, the
// indirect answers, and the releases folder as a download mirror. It keeps
// no state between requests (the check is a function of the day, releases
// and mirrors are read from the settings and the folder on every request),
// so any number of instances can sit behind a load balancer.
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/status.h"
#include "update_service/config.h"
#include "update_service/request_log.h"

namespace update_service {

inline constexpr const char* kQueryPath = "/webapi/autoupdate/mv/v1/req_getupdates.php";
inline constexpr const char* kResponsePath = "/webapi/response/";
inline constexpr const char* kReleasePath = "/autoupdate/system/release/";
// Skyfetch fetches its own new version from a download server's root: this
// archive and its signature, kept at the root of the releases folder.
inline constexpr const char* kOwnArchivePath = R"(/(skyfetch\.zip(?:\.minisig)?))";

class UpdateService {
 public:
  // How long a client that takes nothing may hold a transfer.
  static constexpr int kWriteTimeoutSeconds = 3;
  // The most of a file read into memory at once.
  static constexpr std::size_t kChunkBytes = 64 * 1024;

  UpdateService(ServiceConfig config, platform::Clock& clock, RequestLog& log);
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // Binds the configured address and port; gives the port bound (a free
  // one when the port is 0).
  platform::StatusOr<int> Bind();
  // Serves until Stop; call after Bind.
  platform::Status Run();
  // Ends Run from any thread. Before Run has started listening it does
  // nothing, so a caller that must stop the service calls it until Run
  // returns.
  void Stop();
  bool running() const { return server_->is_running(); }

 private:
  void AnswerQuery(const httplib::Request& req, httplib::Response& res);
  void AnswerIndirect(const httplib::Request& req, httplib::Response& res);
  // A file of the releases folder, whole or the one range asked for.
  void ServeReleaseFile(const httplib::Request& req, httplib::Response& res);
  // The answer with today's releases and the configured mirrors.
  std::string FullAnswer(std::int32_t day, const std::string& answer_text, std::string* summary);

  ServiceConfig config_;
  platform::Clock& clock_;
  RequestLog& log_;
  // An HTTPS server when the configuration names a certificate.
  std::unique_ptr<httplib::Server> server_;
  bool mounted_ = false;  // the releases folder is there to serve
  std::atomic<bool> stopping_{false};  // transfers under way end at their next piece
};

}  // namespace update_service
