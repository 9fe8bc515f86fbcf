// One HTTP transfer on libcurl's multi interface, advanced in small steps
// by its caller, so that the program's one thread keeps serving its event
// loop (windows repaint, timers run) while a request is out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace updater {

struct HttpRequest {
  std::string url;
  bool post = false;
  std::string body;                  // sent as it is when post is set
  std::vector<std::string> headers;  // "Name: value"
  std::int64_t connect_timeout_ms = 0;  // 0: libcurl's default
  // Ends a transfer that brings fewer than low_speed_bytes_per_s bytes a
  // second over any stretch of inactivity_s seconds; 0: never.
  std::int64_t inactivity_s = 0;
  std::int64_t low_speed_bytes_per_s = 1;
  // With an output file: the most bytes the whole file may have (what was
  // there plus what comes); a transfer that would go past it fails. 0: no bound.
  std::int64_t max_file_bytes = 0;
  // Received bytes go to this file (created, replaced) instead of the
  // received text; only the body of a successful answer is written there
  // (redirects are followed for it).
  std::string output_file;
  // With an output file: its first bytes are there already, ask only for
  // the rest (a range request). A server that answers with the whole file
  // instead has it written from the start.
  std::int64_t resume_from = 0;
  // The received text keeps the status line, the headers and the body, up
  // to this many bytes.
  std::size_t keep_limit = 5000;
  // Certificates (PEM) trusted for HTTPS besides the system's own store;
  // none: the system's store alone. Certificates are always verified.
  std::shared_ptr<const std::string> extra_ca_pem;
};

// The Portuguese text of an HTTP library error code.
std::string TextoDoErro(int code);

class HttpTransfer {
 public:
  HttpTransfer();
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Starts the transfer and returns at once. False (with error_text) when it
  // could not even start.
  bool Start(const HttpRequest& request);
  // Moves the transfer on, waiting at most wait_ms for the network; true once
  // it has finished, well or not.
  bool Poll(int wait_ms);

  bool finished() const { return finished_; }
  // The transfer ended without a complete answer (no connection, time-out,
  // broken connection, a file that could not be written).
  bool failed() const { return failed_; }
  // Why it failed, in Portuguese, for people ("conexão recusada pelo servidor").
  const std::string& error_text() const { return error_text_; }
  // The same as the HTTP library tells it, for the log.
  const std::string& technical_detail() const { return technical_detail_; }
  // Status line, headers and body as received (up to the request's limit).
  const std::string& received() const { return received_; }
  long status_code() const { return status_code_; }
  // Bytes of the body received by this transfer.
  std::int64_t body_bytes() const { return body_bytes_; }
  // The size of the whole file being fetched into the output file, once the
  // headers have told it (the part asked for plus what was there); -1 when
  // unknown.
  std::int64_t file_size() const { return file_size_; }
  // The output file holds the part it had and what came after it.
  bool resumed() const { return resumed_; }
  // A range answer that does not continue where the file ends.
  bool range_mismatch() const { return range_mismatch_; }
  // The file was going past the request's max_file_bytes: the transfer failed.
  bool too_large() const { return too_large_; }

 private:
  static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  void Keep(const char* data, std::size_t size);
  // The headers of an answer have all arrived: decides what its body does
  // to the output file. False ends the transfer.
  bool HeadersDone();
  void Finish(int code);
  void Release();

  void* multi_ = nullptr;
  void* easy_ = nullptr;
  void* header_list_ = nullptr;
  std::FILE* output_ = nullptr;
  bool output_failed_ = false;
  std::int64_t resume_from_ = 0;
  std::string range_;              // libcurl reads the range from here
  std::shared_ptr<const std::string> ca_pem_;  // libcurl reads the certificates from here
  std::int64_t range_start_ = -1;  // from the answer's Content-Range
  bool write_body_ = false;        // the current answer's body goes to the file
  std::int64_t body_bytes_ = 0;
  std::int64_t file_size_ = -1;
  bool resumed_ = false;
  bool range_mismatch_ = false;
  std::int64_t max_file_bytes_ = 0;
  bool too_large_ = false;
  std::size_t keep_limit_ = 0;
  std::string body_;  // libcurl reads the posted body from here
  std::string received_;
  std::string error_text_;
  std::string technical_detail_;
  char error_buffer_[256] = {};
  long status_code_ = 0;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace updater
