/*
 * Maps a mirror request to a file in the releases folder and plans the answer to its Range header.
 * FileOfPath screens each path segment, then follows links and accepts only a regular file that
 * resolves inside the folder. PlanRange picks whole, part or unsatisfiable; PartLength gives the
 * byte count of a part and expects only ranges PlanRange accepted.
 */
#include "update_service/mirror.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"

namespace update_service {

std::optional<MirrorFile> FileOfPath(const std::string& releases_folder, std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  std::string_view rest = relative;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    // Empty segments (a leading "/", "a//b", a trailing "/") and any starting with ".", so "." and
    // "..", are refused before the disk is touched.
    if (name.empty() || name.front() == '.') return std::nullopt;
    for (const char c : name) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7f || c == '\\') return std::nullopt;
    }
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  // Where the path really leads, links followed: inside the folder, or nothing.
  const std::string joined = releases_folder + "/" + std::string(relative);
  const std::optional<std::string> resolved = platform::ResolveInside(releases_folder, joined);
  if (!resolved) return std::nullopt;
  const std::filesystem::path file(*resolved);
  std::error_code error;
  // A failed check counts as not to be served.
  if (!std::filesystem::is_regular_file(file, error) || error) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return std::nullopt;
  return MirrorFile{file.string(), static_cast<std::uint64_t>(size)};
}

RangeAnswer PlanRange(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges,
                      std::uint64_t size) {
  if (ranges.empty()) return RangeAnswer::kWhole;
  // Several ranges are not served as multipart; they get 416.
  if (ranges.size() > 1) return RangeAnswer::kUnsatisfiable;
  const auto [first, last] = ranges.front();
  const auto file_size = static_cast<std::int64_t>(size);
  if (first < 0) {
    // "bytes=-N": the last N bytes.
    return last > 0 && file_size > 0 ? RangeAnswer::kPart : RangeAnswer::kUnsatisfiable;
  }
  if (first >= file_size) return RangeAnswer::kUnsatisfiable;
  // For a 100-byte file, "bytes=10-5" and "bytes=10-100" are refused and "bytes=10-" (last -1) is
  // accepted.
  if (last >= 0 && (last < first || last >= file_size)) return RangeAnswer::kUnsatisfiable;
  return RangeAnswer::kPart;
}

std::uint64_t PartLength(const std::pair<std::int64_t, std::int64_t>& range, std::uint64_t size) {
  const auto [first, last] = range;
  const auto file_size = static_cast<std::int64_t>(size);
  // A suffix longer than the file is cut: "bytes=-500" on 100 bytes sends 100.
  if (first < 0) return static_cast<std::uint64_t>(std::min(last, file_size));
  // "bytes=10-" on 100 bytes ends at 99, so 90 bytes are sent.
  const std::int64_t end = last < 0 ? file_size - 1 : last;
  return static_cast<std::uint64_t>(end - first + 1);
}

}  // namespace update_service
