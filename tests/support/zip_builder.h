// Zip archives for tests, written with libzip: entries with any name (also
// the hostile ones a real tool would refuse), Unix permissions, stored or
// compressed. Test programs that include it link libzip.
#pragma once

#include <zip.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace test_support {

struct ZipEntry {
  ZipEntry(std::string n, std::string d, std::optional<std::uint32_t> m = std::nullopt,
           bool s = true)
      : name(std::move(n)), data(std::move(d)), mode(m), stored(s) {}

  std::string name;                 // as stored; ending in "/" makes a folder entry
  std::string data;
  std::optional<std::uint32_t> mode;  // Unix permissions (0755 ...); none: no Unix attributes
  bool stored = true;               // no compression, so the data can be found in the file
};

// Writes the archive; false when libzip refused something.
inline bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (za == nullptr) return false;
  for (const ZipEntry& e : entries) {
    zip_int64_t index = -1;
    if (!e.name.empty() && e.name.back() == '/') {
      index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      zip_source_t* source = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
      if (source == nullptr) break;
      index = zip_file_add(za, e.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW);
      if (index < 0) {
        zip_source_free(source);
        break;
      }
      zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                               e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (index < 0) break;
    if (e.mode) {
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       (*e.mode | 0100000u) << 16);
    }
  }
  // The sources point into entries, which outlive the close.
  return zip_close(za) == 0;
}

// Changes one byte in the middle of the first copy of data found in the
// archive (a stored entry's contents): the entry then fails its CRC.
inline bool DamageZipData(const std::string& path, const std::string& data) {
  std::string bytes;
  if (!platform::ReadFile(path, &bytes).ok()) return false;
  const std::size_t at = bytes.find(data);
  if (at == std::string::npos || data.empty()) return false;
  bytes[at + data.size() / 2] ^= 0x5a;
  return platform::WriteFile(path, bytes).ok();
}

}  // namespace test_support
