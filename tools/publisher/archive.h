// A component's zip archive: exactly one top-level entry, the file itself,
// which Skyfetch extracts next to the archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace publisher {

struct ArchiveEntry {
  std::string name;                // the entry's name: the component's file name
  std::string_view bytes;          // the file's contents
  std::uint32_t mode = 0644;       // permission bits, kept so that extraction restores them
  std::int64_t modified_utc = 0;   // seconds since 1970-01-01 UTC
};

// Writes a new archive at zip_path (an existing file there is an error)
// holding entry, deflated. The permissions go into the entry's external
// attributes (made on Unix); the modification time into its DOS time and,
// for readers that take it (Info-ZIP, 7-Zip), exactly into an extended
// timestamp field. kGeneralFailure with libzip's text on failure.
platform::Status WriteComponentArchive(const std::string& zip_path, const ArchiveEntry& entry);

// Opens the archive with consistency checks and reads its one entry through
// its CRC, as Skyfetch tests an archive before using it: ok when it holds
// exactly one entry named name whose bytes are bytes.
platform::Status VerifyComponentArchive(const std::string& zip_path, std::string_view name,
                                        std::string_view bytes);

}  // namespace publisher
