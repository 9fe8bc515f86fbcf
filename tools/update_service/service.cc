/*
 * Serves the update protocol over cpp-httplib: a posted query answered with an XML answer, or in
 * indirect mode with only a header naming the answer; GETs of those names; and downloads of files
 * from the releases folder, streamed in pieces. The constructor registers every route, a
 * pre-routing check and a logger, and Bind must succeed before Run. Stop may be called from
 * another thread. The pre-routing handler clears the thread_local request_summary, a route's
 * handler fills it, and the logger appends it to the request's log line and clears it again.
 * stopping_ is read by transfers under way so that they end at their next piece.
 */
#include "update_service/service.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file_system.h"
#include "update_service/answer.h"
#include "update_service/mirror.h"
#include "update_service/releases.h"
#include "update_service/textos.h"
#include "protocol/verificacao.h"

namespace update_service {

namespace {

// What the handler of the current request answered, for its log line: the
// logger runs on the same worker thread right after the handler.
thread_local std::string request_summary;

// A URL query parameter wins over the same name in the posted body. A name found in neither gives
// an empty string, which callers pass on like any other value.
std::string FormValue(const httplib::Request& req, const httplib::Params& body, const char* name) {
  if (req.has_param(name)) return req.get_param_value(name);
  const auto it = body.find(name);
  return it == body.end() ? "" : it->second;
}

// Sets both headers, since the answer depends on the day and on random parts and must never be
// reused from a cache.
void NoCache(httplib::Response& res) {
  res.set_header("Cache-Control", "no-cache");
  res.set_header("Pragma", "no-cache");
}

}  // namespace

UpdateService::UpdateService(ServiceConfig config, platform::Clock& clock, RequestLog& log)
    : config_(std::move(config)), clock_(clock), log_(log) {
  // An empty certificate path means plain HTTP, and tls_key is then never read. A certificate or
  // key that cannot be loaded is only reported later, when Bind checks is_valid.
  if (config_.tls_cert.empty()) {
    server_ = std::make_unique<httplib::Server>();
  } else {
    server_ = std::make_unique<httplib::SSLServer>(config_.tls_cert.c_str(), config_.tls_key.c_str());
  }
  // SO_REUSEADDR only, so that a restart finds its port free at once; the
  // library's default, SO_REUSEPORT, would let a second service start on a
  // port in use and silently take a share of its requests.
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // A query's form is under 200 bytes; nothing else is posted.
  server_->set_payload_max_length(64 * 1024);
  // Bounds how long Stop waits for idle kept-alive connections.
  server_->set_keep_alive_timeout(2);
  // A stalled client holds a worker at most this long, also when the
  // service stops.
  server_->set_write_timeout(kWriteTimeoutSeconds, 0);
  // Runs for every request before routing. Clearing here keeps a summary left by an earlier
  // request on the same worker thread out of this request's log line.
  server_->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    request_summary.clear();
    // Two lengths for one body: a request that two readers would read two ways.
    if (req.get_header_value_count("Content-Length") > 1) {
      // Returning Handled skips routing, so no handler sees a body that carries two lengths.
      res.status = 400;
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_->Post(kQueryPath, [this](const httplib::Request& req, httplib::Response& res) {
    AnswerQuery(req, res);
  });
  // The capture admits only 1 to 64 letters or digits followed by ".tmp". Any other name never
  // reaches AnswerIndirect and gets the library's 404.
  server_->Get(std::string(kResponsePath) + R"(([0-9A-Za-z]{1,64})\.tmp)",
              [this](const httplib::Request& req, httplib::Response& res) {
                AnswerIndirect(req, res);
              });
  // Checked once, at construction, and Bind refuses to start when it is false.
  mounted_ = platform::IsDirectory(config_.releases_folder);
  server_->Get(std::string(kReleasePath) + "(.*)",
              [this](const httplib::Request& req, httplib::Response& res) {
                ServeReleaseFile(req, res);
              });
  // The capture group in kOwnArchivePath puts the file name in matches[1], so the root archive and
  // its signature are looked up exactly like a release path.
  server_->Get(kOwnArchivePath, [this](const httplib::Request& req, httplib::Response& res) {
    ServeReleaseFile(req, res);
  });
  // The summary is copied and then cleared, so the next request on this thread starts empty even
  // if its handler writes nothing.
  server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    std::string summary = request_summary;
    request_summary.clear();
    std::string line = req.remote_addr + " " + req.method + " " + req.path + " " +
                       std::to_string(res.status);
    if (!summary.empty()) line += " " + summary;
    log_.Write(line);
  });
}

platform::StatusOr<int> UpdateService::Bind() {
  if (!server_->is_valid()) {
    return platform::Status(platform::kInvalidData, textos::kTlsInvalido + config_.tls_cert);
  }
  if (!mounted_) {
    return platform::Status(platform::kPathNotFound,
                            textos::kReleasesNaoExiste + config_.releases_folder);
  }
  int port = config_.port;
  bool bound = false;
  // Port 0 asks for any free port. bind_to_any_port returns the chosen port, or a value that is
  // not positive on failure.
  if (port == 0) {
    port = server_->bind_to_any_port(config_.bind_address);
    bound = port > 0;
  } else {
    bound = server_->bind_to_port(config_.bind_address, port);
  }
  if (!bound) {
    // The message uses the configured port, so a failed port-0 bind reports ":0".
    return platform::Status(platform::kAccessDenied, std::string(textos::kNaoEscuta) +
                                                         config_.bind_address + ":" +
                                                         std::to_string(config_.port));
  }
  return port;
}

platform::Status UpdateService::Run() {
  if (!server_->listen_after_bind()) {
    return platform::Status(platform::kGeneralFailure, textos::kNaoEscuta + config_.bind_address);
  }
  return platform::Status::Ok();
}

void UpdateService::Stop() {
  // Set before stop() so that content providers still running see it and end their transfers
  // rather than wait on slow clients.
  stopping_ = true;
  server_->stop();
}

void UpdateService::ServeReleaseFile(const httplib::Request& req, httplib::Response& res) {
  // matches[1] is the path after kReleasePath, or the archive name. FileOfPath decides whether it
  // names a file of the folder, and nullopt is answered with 404.
  const std::optional<MirrorFile> file = FileOfPath(config_.releases_folder, req.matches[1].str());
  if (!file) {
    res.status = 404;
    return;
  }
  const std::uint64_t size = file->size;
  const RangeAnswer plan = PlanRange(req.ranges, size);
  if (plan == RangeAnswer::kUnsatisfiable) {
    res.status = 416;
    res.set_header("Content-Range", "bytes */" + std::to_string(size));
    return;
  }
  // For a part, the length logged is that of the first range only. Example: "arquivo de 100 bytes,
  // faixa bytes=0-99".
  request_summary = textos::kArquivo +
                    std::to_string(plan == RangeAnswer::kPart ? PartLength(req.ranges[0], size)
                                                              : size) +
                    textos::kBytes;
  if (req.has_header("Range")) request_summary += textos::kFaixa + req.get_header_value("Range");
  auto in = std::make_shared<std::ifstream>(file->path, std::ios::binary);
  // A file that was found but cannot be opened is still a 404. Its summary is cleared so that the
  // log line claims no bytes.
  if (!*in) {
    res.status = 404;
    request_summary.clear();
    return;
  }
  // Read from the disk in bounded pieces as the client takes them (the
  // library cuts the part asked for out of the whole): a large release
  // costs the service no more memory than a small one.
  res.set_content_provider(
      static_cast<std::size_t>(size), "application/octet-stream",
      [this, in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // Returning false ends the transfer, and this is checked on every piece, so Stop cuts long
        // downloads short.
        if (stopping_) return false;
        // Asked for 200000 bytes, the provider reads and writes 65536, and the library calls again
        // for the rest.
        std::vector<char> buffer(std::min<std::size_t>(length, kChunkBytes));
        // Clears the EOF or fail bits left by an earlier short read, which would otherwise make
        // seekg and read fail. Seeking on each call follows whatever offset the library asks for.
        in->clear();
        in->seekg(static_cast<std::streamoff>(offset));
        in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in->gcount();
        // Reading no bytes, for example when the file has shrunk since its size was taken, ends
        // the transfer instead of looping.
        if (got <= 0) return false;
        return sink.write(buffer.data(), static_cast<std::size_t>(got));
      });
}

std::string UpdateService::FullAnswer(std::int32_t day, const std::string& answer_text,
                                      std::string* summary) {
  Answer answer;
  // The check answer is derived from the day alone.
  answer.retcheck = protocol::ExpectedCheckAnswer(protocol::CheckCode(day), day);
  answer.answer = answer_text;
  answer.systems = LatestVersions(config_.releases_folder);
  answer.mirrors = config_.mirrors;
  std::string xml = AnswerXml(answer);
  std::string systems;
  // Builds a summary such as "label 3.2.15, other 1.0.7; 2 servidores".
  for (const LatestVersion& s : answer.systems) {
    if (!systems.empty()) systems += ", ";
    systems += s.label + " " + std::to_string(s.versao) + "." + std::to_string(s.release) + "." +
               std::to_string(s.compilacao);
  }
  *summary += (systems.empty() ? std::string(textos::kNenhumSistema) : systems) + "; " +
              std::to_string(answer.mirrors.size()) + textos::kServidores;
  // An answer over kBodyLimit is still sent; the excess is only noted in the summary.
  if (xml.size() > kBodyLimit) {
    *summary += textos::kRespostaLonga + std::to_string(xml.size()) + " > " +
                std::to_string(kBodyLimit) + textos::kBytes + ")";
  }
  return xml;
}

void UpdateService::AnswerQuery(const httplib::Request& req, httplib::Response& res) {
  httplib::Params body;
  // The body is parsed as a URL-encoded form whatever its Content-Type.
  httplib::detail::parse_query_text(req.body, body);
  const std::string lb = FormValue(req, body, "lb");
  const std::string lc = FormValue(req, body, "lc");
  const std::string vi = FormValue(req, body, "vi");
  const std::string mn = FormValue(req, body, "mn");
  // Values are logged as received, and lc is left out of the summary.
  const std::string asked = "lb=" + lb + " vi=" + vi + " mn=" + mn + ": ";
  NoCache(res);
  const std::optional<std::int32_t> day = protocol::DayOfCheckCode(lc, clock_.Today());
  // A refused lc still gets status 200, with the XML of an empty Answer.
  if (!day) {
    // Also in indirect mode: there is no day to put into a name.
    request_summary = asked + textos::kLcRecusado;
    res.set_content(AnswerXml(Answer{}), "text/xml; charset=utf-8");
    return;
  }
  if (config_.indirect) {
    // The body stays empty and only Content-Description names the answer. The client then fetches
    // kResponsePath + name, and AnswerIndirect decodes that name back into the day and the answer
    // text.
    const std::string name = IndirectName(*day, RandomIndirectPart());
    request_summary = asked + textos::kRespostaIndireta + name;
    res.set_header("Content-Description", name);
    return;
  }
  std::string summary = asked + textos::kResposta + " ";
  res.set_content(FullAnswer(*day, RandomAnswerText(), &summary), "text/xml; charset=utf-8");
  request_summary = summary;
}

void UpdateService::AnswerIndirect(const httplib::Request& req, httplib::Response& res) {
  const std::string name = req.matches[1];
  NoCache(res);
  const std::optional<IndirectRequest> indirect = ReadIndirectName(name, clock_.Today());
  // A name that does not decode against today's date is answered with 404.
  if (!indirect) {
    request_summary = textos::kNomeRecusado;
    res.status = 404;
    return;
  }
  std::string summary = std::string(textos::kResposta) + " ";
  res.set_content(FullAnswer(indirect->day, indirect->answer, &summary), "text/xml; charset=utf-8");
  request_summary = summary;
}

}  // namespace update_service
