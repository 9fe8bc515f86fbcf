/*
 * Runs one HTTP request through libcurl's multi interface in steps. Start resets every result,
 * opens the output file if there is one, builds an easy handle with the request's options and adds
 * it to a multi handle. Poll drives the transfer, and Finish records the outcome once libcurl
 * reports it done. While bytes arrive, OnHeader keeps header lines as text and, for a file
 * download, calls HeadersDone at each answer's blank line to decide whether and where the body is
 * written; OnData then writes the body to the file or keeps it as text. Both callbacks reach the
 * object through the void pointer set as HEADERDATA and WRITEDATA.
 */
#include "updater/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/file_system.h"
#include "text/case.h"
#include "text/clip.h"
#include "updater/atualizacao_textos.h"

namespace updater {

namespace {
// The stdio buffer of the output file, 1 MiB, installed with setvbuf in Start.
constexpr std::size_t kWriteBuffer = 1 << 20;
// libcurl's largest receive buffer: fewer, larger writes on a fast link.
constexpr long kReceiveBuffer = 512 * 1024;
}  // namespace

namespace {

// Every HttpTransfer constructor calls this; call_once runs libcurl's global setup only the first
// time, even if two threads construct transfers at once.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpTransfer::HttpTransfer() { GlobalInit(); }

HttpTransfer::~HttpTransfer() { Release(); }

// Detaches the easy handle from the multi handle before cleaning up either, then frees the header
// list and closes a file that an unfinished transfer left open. The pointers are reset, so a
// second call (the destructor after Finish, or Start after an earlier transfer) does nothing.
void HttpTransfer::Release() {
  if (multi_ != nullptr && easy_ != nullptr) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy_));
  }
  if (easy_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  if (header_list_ != nullptr) curl_slist_free_all(static_cast<curl_slist*>(header_list_));
  if (output_ != nullptr) std::fclose(output_);
  easy_ = multi_ = header_list_ = nullptr;
  output_ = nullptr;
}

// Appends only up to keep_limit_ bytes in total. With a limit of 5000 and 4990 bytes kept, a
// 30-byte chunk adds 10 bytes and later chunks are dropped. The early return also keeps the
// subtraction from going below zero.
void HttpTransfer::Keep(const char* data, std::size_t size) {
  if (received_.size() >= keep_limit_) return;
  received_.append(data, std::min(size, keep_limit_ - received_.size()));
}

// libcurl calls this once per header line, status line included, and again for each answer along a
// redirect chain. Returning anything other than the byte count given makes libcurl abort the
// transfer with an error.
std::size_t HttpTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<HttpTransfer*>(self);
  const std::size_t bytes = size * count;
  // Headers of an interim "100 Continue" are not part of the answer.
  const std::string_view line(data, bytes);
  if (line.rfind("HTTP/", 0) == 0 && line.find(" 100 ") != std::string_view::npos) return bytes;
  t->Keep(data, bytes);
  // Without an output file the headers are only kept as text; the state below matters only for
  // writing a body to a file.
  if (t->output_ == nullptr) return bytes;
  // A status line starts a new answer, for example after a redirect, so the previous answer's
  // range and write decision must not carry over.
  if (line.rfind("HTTP/", 0) == 0) {
    t->range_start_ = -1;
    t->write_body_ = false;
  } else if (text::Minusculas(line.substr(0, 14)) == "content-range:") {
    // "Content-Range: bytes 500-999/1000"
    const std::size_t digits = line.find_first_of("0123456789");
    if (digits != std::string_view::npos) {
      // strtoll reads the first number and stops at the dash, so "bytes 500-999/1000" gives a
      // range_start_ of 500.
      t->range_start_ = std::strtoll(std::string(line.substr(digits)).c_str(), nullptr, 10);
    }
  } else if ((line == "\r\n" || line == "\n") && !t->HeadersDone()) {
    // The blank line closes an answer's headers. When HeadersDone refuses the body, the zero
    // returned makes libcurl stop with a write error.
    return 0;  // ends the transfer
  }
  return bytes;
}

// Reads the status code of the answer whose headers just ended. Only a 2xx answer has its body
// written. For such an answer it checks the range and the announced size and prepares the file.
// Each false return first sets a flag (range_mismatch_, too_large_ or output_failed_) that tells
// the caller why.
bool HttpTransfer::HeadersDone() {
  long code = 0;
  curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &code);
  // A redirect's or an error's body is not the file.
  write_body_ = code >= 200 && code < 300;
  if (!write_body_) return true;
  curl_off_t length = -1;
  curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  std::int64_t keep = 0;
  // Only a 206 answer to a resume request continues the file. Its Content-Range start must equal
  // resume_from_, or the bytes would land at the wrong offset.
  if (code == 206 && resume_from_ > 0) {
    if (range_start_ != resume_from_) {
      range_mismatch_ = true;
      return false;
    }
    // keep is the number of existing bytes that stay. If resume_from_ is 500 and the range starts
    // at 500, the first 500 bytes are kept.
    keep = resume_from_;
  }
  // The whole file again (the server ignored the range): it starts over.
  resumed_ = keep > 0;
  // The content length counts only this answer's body, so the kept part is added: 500 kept plus a
  // length of 500 gives a file_size_ of 1000. An unknown length (-1) leaves the size unknown.
  file_size_ = length >= 0 ? keep + static_cast<std::int64_t>(length) : -1;
  // A file announced larger than it may be is not fetched at all.
  if (max_file_bytes_ > 0 && file_size_ > max_file_bytes_) {
    too_large_ = true;
    return false;
  }
  // The file was opened without truncating, so everything past the kept bytes is cut off here
  // (everything, when keep is 0), and writing starts right after the kept part.
  if (!platform::TruncateStream(output_, static_cast<std::uint64_t>(keep)) ||
      std::fseek(output_, keep, SEEK_SET) != 0) {
    output_failed_ = true;
    return false;
  }
  return true;
}

// libcurl calls this with body bytes. With an output file, only the body of an answer accepted by
// HeadersDone is written, and redirect or error bodies are swallowed. Without an output file, the
// body joins the received text.
std::size_t HttpTransfer::OnData(char* data, std::size_t size, std::size_t count, void* self) {
  auto* t = static_cast<HttpTransfer*>(self);
  const std::size_t bytes = size * count;
  if (t->output_ != nullptr) {
    if (!t->write_body_) return bytes;
    // after is the file's size once this chunk is written. When resumed_ is false the file was
    // truncated to zero, so the resume offset is left out. Example: resuming from 500 with 200
    // bytes already written, a 100-byte chunk gives 800.
    const std::int64_t after =
        (t->resumed_ ? t->resume_from_ : 0) + t->body_bytes_ + static_cast<std::int64_t>(bytes);
    if (t->max_file_bytes_ > 0 && after > t->max_file_bytes_) {
      t->too_large_ = true;
      return 0;  // ends the transfer
    }
    if (std::fwrite(data, 1, bytes, t->output_) != bytes) {
      t->output_failed_ = true;
      return 0;  // ends the transfer
    }
    t->body_bytes_ += static_cast<std::int64_t>(bytes);
    return bytes;
  }
  t->Keep(data, bytes);
  return bytes;
}

// Clears every result and flag so one object can run several transfers in turn. Release frees
// whatever the previous transfer left.
bool HttpTransfer::Start(const HttpRequest& request) {
  Release();
  received_.clear();
  error_text_.clear();
  error_buffer_[0] = '\0';
  status_code_ = 0;
  finished_ = failed_ = output_failed_ = false;
  keep_limit_ = request.keep_limit;
  body_ = request.body;
  // Resuming and the size bound apply only to downloads into a file; negative values become 0,
  // which means no resume and no bound.
  resume_from_ = request.output_file.empty() ? 0 : std::max<std::int64_t>(request.resume_from, 0);
  range_start_ = -1;
  write_body_ = resumed_ = range_mismatch_ = too_large_ = false;
  max_file_bytes_ = request.output_file.empty() ? 0 : std::max<std::int64_t>(request.max_file_bytes, 0);
  body_bytes_ = 0;
  file_size_ = -1;

  if (!request.output_file.empty()) {
    // Opened without truncating: the answer's headers decide what stays.
    output_ = std::fopen(request.output_file.c_str(), resume_from_ > 0 ? "r+b" : "wb");
    // If the file to resume cannot be opened for update, for example because it is gone, the
    // download starts over from byte 0 in a new file.
    if (output_ == nullptr && resume_from_ > 0) {
      resume_from_ = 0;
      output_ = std::fopen(request.output_file.c_str(), "wb");
    }
    if (output_ == nullptr) {
      error_text_ = textos::kNaoCriouArquivo + request.output_file;
      finished_ = failed_ = true;
      return false;
    }
    // Large writes: a release is hundreds of megabytes.
    std::setvbuf(output_, nullptr, _IOFBF, kWriteBuffer);
  }
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  easy_ = easy;
  multi_ = multi;
  // Both handles are stored before the check, so Release frees whichever one was created.
  if (easy == nullptr || multi == nullptr) {
    error_text_ = textos::kClienteNaoIniciou;
    finished_ = failed_ = true;
    return false;
  }
  curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  header_list_ = headers;

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  // Nothing but HTTP and HTTPS, also where a redirect leads; the peer and
  // its name always verified.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.extra_ca_pem && !request.extra_ca_pem->empty()) {
    // The blob replaces the bundle file, so it carries the system's bundle
    // too (see ReadServiceSettings); the system's certificate folder stays.
    ca_pem_ = request.extra_ca_pem;
    // CURL_BLOB_NOCOPY makes libcurl use the string's bytes in place, so the shared_ptr is held in
    // ca_pem_ for as long as the handle lives.
    curl_blob blob{const_cast<char*>(ca_pem_->data()), ca_pem_->size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
  }
  // On failure libcurl writes its own message here. Start has cleared the buffer, so Finish sees
  // only this transfer's text.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer_);
  // Stops libcurl from using signals, so it installs no signal handlers of its own.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (request.post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size()));
  }
  if (request.connect_timeout_ms > 0) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout_ms));
  }
  // This is libcurl's low-speed check: a rate below the limit for inactivity_s seconds ends the
  // transfer with a time-out. The limit is raised to at least 1 byte a second, so a zero limit
  // still catches a stalled link.
  if (request.inactivity_s > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT,
                     static_cast<long>(std::max<std::int64_t>(request.low_speed_bytes_per_s, 1)));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.inactivity_s));
  }
  // Redirects are followed only for file downloads, up to 5 of them. A plain request gets the
  // redirect answer itself in its received text.
  if (output_ != nullptr) {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    // A plain range rather than libcurl's resume option, which fails a
    // transfer whose server answers with the whole file.
    if (resume_from_ > 0) {
      // An open-ended range from the first missing byte: resuming from 500 sends "500-", meaning
      // byte 500 to the end.
      range_ = std::to_string(resume_from_) + "-";
      curl_easy_setopt(easy, CURLOPT_RANGE, range_.c_str());
    }
  }
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnData);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  // Adding the handle only queues the transfer; the work happens in the calls to
  // curl_multi_perform that Poll makes.
  curl_multi_add_handle(multi, easy);
  return true;
}

// Does what can be done now. If the transfer is still running and the caller allows a wait, it
// blocks in curl_multi_poll for up to wait_ms and then performs again; with wait_ms 0 it never
// blocks. A multi-level error finishes the transfer as failed. A completed easy transfer is
// reported through curl_multi_info_read and handed to Finish.
bool HttpTransfer::Poll(int wait_ms) {
  if (finished_) return true;
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  CURLMcode mc = curl_multi_perform(multi, &running);
  if (mc == CURLM_OK && running > 0 && wait_ms > 0) {
    mc = curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
    if (mc == CURLM_OK) mc = curl_multi_perform(multi, &running);
  }
  if (mc != CURLM_OK) {
    error_text_ = curl_multi_strerror(mc);
    finished_ = failed_ = true;
    return true;
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE) Finish(message->data.result);
  }
  return finished_;
}

// Several libcurl codes share one text, and any code not listed gets the generic communication
// failure.
std::string TextoDoErro(int code) {
  switch (static_cast<CURLcode>(code)) {
    case CURLE_COULDNT_CONNECT: return "conexão recusada pelo servidor";
    case CURLE_COULDNT_RESOLVE_HOST: return "nome do servidor não encontrado";
    case CURLE_COULDNT_RESOLVE_PROXY: return "nome do proxy não encontrado";
    case CURLE_OPERATION_TIMEDOUT: return "o servidor não respondeu a tempo";
    case CURLE_GOT_NOTHING: return "o servidor fechou a conexão sem responder";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return "a conexão com o servidor caiu";
    case CURLE_PARTIAL_FILE: return "a transferência terminou incompleta";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return "endereço do servidor inválido";
    case CURLE_TOO_MANY_REDIRECTS: return "redirecionamentos demais";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "certificado do servidor não confiável (conexão segura recusada)";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: return "falha na conexão segura com o servidor";
    case CURLE_OUT_OF_MEMORY: return "memória insuficiente";
    default: return "falha de comunicação com o servidor";
  }
}

// Takes the HTTP status of the last answer and closes the file. A failing fclose counts as a write
// failure, because buffered bytes are flushed at that point. An HTTP error status with CURLE_OK is
// not a failure here; callers read status_code() for it.
void HttpTransfer::Finish(int code) {
  finished_ = true;
  curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status_code_);
  if (output_ != nullptr) {
    if (std::fclose(output_) != 0) output_failed_ = true;
    output_ = nullptr;
  }
  if (code != CURLE_OK || output_failed_) {
    failed_ = true;
    // libcurl's message for the code is followed, after a colon, by the error buffer's text, but
    // only when libcurl left one.
    const std::string detail(text::Apara(error_buffer_));
    technical_detail_ = std::string(curl_easy_strerror(static_cast<CURLcode>(code))) +
                        (detail.empty() ? "" : ": " + detail);
    // The more specific causes override the generic text in order, so too_large_ wins over a write
    // failure, which wins over the libcurl text.
    error_text_ = TextoDoErro(code);
    if (output_failed_) error_text_ = textos::kFalhaGravarRecebido;
    if (too_large_) error_text_ = textos::kArquivoMaiorQueOEsperado;
  }
}

}  // namespace updater
