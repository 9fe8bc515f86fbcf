// The releases folder as a download mirror: which file a request's path
// names, and which part of it a Range asks for. Only regular files inside
// the folder are served, none whose name (or a folder's on the way) starts
// with "." (the publisher's work folders), and no path with control bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace update_service {

// The file that relative (the path below the mirror's prefix, decoded)
// names in releases_folder, with its size; nothing when it is not to be
// served.
struct MirrorFile {
  std::string path;
  std::uint64_t size = 0;
};
std::optional<MirrorFile> FileOfPath(const std::string& releases_folder, std::string_view relative);

// What the answer to a request for a file of size bytes holds, from the
// ranges the request's Range header gave ((first, last), -1 where a number
// was left out; none when there was no header).
enum class RangeAnswer {
  kWhole,          // 200, the whole file
  kPart,           // 206, one part of it
  kUnsatisfiable,  // 416, with "Content-Range: bytes */size": several
                   // ranges, or one that does not lie within the file
};
RangeAnswer PlanRange(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges,
                      std::uint64_t size);
// The bytes a kPart answer sends.
std::uint64_t PartLength(const std::pair<std::int64_t, std::int64_t>& range, std::uint64_t size);

}  // namespace update_service
