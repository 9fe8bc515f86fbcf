#include "updater/downloader.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <limits>

#include "platform/digest.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/system_info.h"
#include "text/case.h"
#include "text/clip.h"
#include "updater/arquivos_zip.h"
#include "updater/http_client.h"

namespace updater {

namespace {

// How long one step of a wait gives the network and the event loop.
constexpr int kNetworkWaitMs = 5;
constexpr double kLoopPause = 0.01;
// Smallest file a download may give.
constexpr std::uint64_t kMinimumDownload = 10;
constexpr std::size_t kHtmlProbe = 100;
constexpr std::size_t kPartialNameDigits = 16;

std::int64_t SizeOf(const std::string& path) {
  platform::FileInfo info;
  if (!platform::GetFileInfo(path, &info).ok() || info.is_directory) return -1;
  return static_cast<std::int64_t>(info.size);
}

// An error page that came back instead of the file.
bool LooksLikeErrorPage(const std::string& path) {
  std::string start(kHtmlProbe, '\0');
  std::ifstream in(platform::ResolvePath(path), std::ios::binary);
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(in.gcount()));
  return start.find("<html") != std::string::npos;
}

// The text after the last "/" of an address.
std::string LastPart(const std::string& url) {
  const std::size_t slash = url.rfind('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace

Downloader::Downloader(runtime::Utilitario& util, platform::Clock& clock)
    : util_(util), clock_(clock) {}

std::string Downloader::PartialFile(std::string_view address, std::string_view file) {
  // The computer's name keeps two computers that fetch one address into a
  // shared folder at the same time out of each other's partial file.
  const std::string key = platform::ComputerName() + "|" + std::string(text::Apara(address));
  const std::string name = "~" + platform::Md5Hex(key).substr(0, kPartialNameDigits) + ".part";
  return platform::JoinPath(platform::ParentFolder(file), name);
}

bool Downloader::BaixaUrl(std::string_view address, std::string_view file,
                          std::uint64_t max_bytes) {
  const std::string url(text::Apara(address));
  const std::string target(text::Clip(util_.ExpandePastas(file)));
  const std::string extension = text::Minusculas(platform::Extension(target));
  const std::string partial = PartialFile(url, target);
  auto fail = [&](bool keep_partial) {
    // An empty partial file (no connection, nothing received) holds nothing
    // to go on from: it would only be left lying in the folder.
    if (!keep_partial || SizeOf(partial) <= 0) util_.DescartaArquivo(partial);
    util_.DescartaArquivo(target);
    return false;
  };

  platform::FileInfo info;
  if (platform::GetFileInfo(partial, &info).ok() &&
      static_cast<std::int64_t>(std::time(nullptr)) - info.modified_utc > kStalePartialSeconds) {
    util_.DescartaArquivo(partial);
  }

  const std::int64_t started_ms = clock_.MonotonicMs();
  HttpTransfer transfer;
  std::int64_t resume = 0;
  // A second round only when the server says the part asked for lies beyond
  // its file: the partial file is then not of this file, and goes.
  for (int round = 1; round <= 2; ++round) {
    resume = std::max<std::int64_t>(SizeOf(partial), 0);
    HttpRequest request;
    request.url = url;
    request.output_file = platform::ResolvePath(partial);
    request.resume_from = resume;
    request.connect_timeout_ms = kConnectTimeoutMs;
    request.extra_ca_pem = ca_pem_;
    request.inactivity_s = kSlowSeconds;
    request.low_speed_bytes_per_s = kMinimumBytesPerSecond;
    request.max_file_bytes = static_cast<std::int64_t>(
        std::min<std::uint64_t>(max_bytes, std::numeric_limits<std::int64_t>::max()));
    const bool started = transfer.Start(request);
    std::int64_t shown_at = clock_.MonotonicMs();
    std::int64_t shown = -1;
    std::int64_t received = 0;
    while (started && !transfer.Poll(kNetworkWaitMs)) {
      if (status_ != nullptr && clock_.MonotonicMs() - shown_at >= kProgressEveryMs) {
        shown_at = clock_.MonotonicMs();
        const std::int64_t size = transfer.file_size();
        if (size > 0) {
          const std::int64_t have = (transfer.resumed() ? resume : 0) + transfer.body_bytes();
          const std::int64_t percent = have * 100 / size;
          if (percent != shown) status_->AdicionaStatus(std::to_string(percent) + "%", false);
          shown = percent;
        }
      }
      // While bytes come, the socket is the wait: the window is served and
      // the transfer goes on at once. An idle transfer pauses as waits do.
      if (transfer.body_bytes() != received) {
        received = transfer.body_bytes();
        util_.Yield();
      } else {
        util_.Espera(kLoopPause);
      }
    }
    // What a broken transfer received stays for the next attempt, unless
    // the answer did not continue the partial file.
    // Nor what was going past its bound: it is not the file.
    if (!started || transfer.failed()) {
      return fail(!transfer.range_mismatch() && !transfer.too_large());
    }
    if (transfer.status_code() == 416 && resume > 0 && round == 1) {
      util_.DescartaArquivo(partial);
      continue;
    }
    break;
  }
  // An HTTP error answers with its own page, not with the file.
  if (transfer.status_code() < 200 || transfer.status_code() >= 300) return fail(false);
  const std::int64_t size = SizeOf(partial);
  if (size < static_cast<std::int64_t>(kMinimumDownload)) return fail(false);
  if (extension == "zip") {
    if (!TestaZip(util_, partial, max_bytes)) return fail(false);
  } else if (extension != "html" && extension != "htm" && extension != "php") {
    if (LooksLikeErrorPage(partial)) return fail(false);
  }
  if (!platform::RenameFile(partial, target, util_.env().files).ok()) return fail(false);
  if (status_ != nullptr) {
    status_->OnDownloaded({LastPart(url), size, transfer.body_bytes(),
                           clock_.MonotonicMs() - started_ms});
  }
  return true;
}

}  // namespace updater
