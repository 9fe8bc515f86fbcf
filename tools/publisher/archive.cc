/*
 * Builds and checks single-entry zip archives through libzip. WriteComponentArchive creates a new
 * archive holding one deflated entry, with its Unix permissions and modification time stored
 * alongside it. VerifyComponentArchive reopens the written file and reads the entry back whole to
 * compare its name and bytes. Both functions hold the open archive in a handle that discards it on
 * any early return, so a failed write writes nothing; only a successful zip_close writes the file
 * and ends the handle's ownership.
 */
#include "publisher/archive.h"

#include <zip.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "publisher/textos.h"

namespace publisher {

namespace {

// The file-type bits of a regular file in a Unix zip entry's external attributes.
constexpr zip_uint32_t kUnixRegularFile = 0100000;
constexpr zip_uint16_t kExtendedTimestamp = 0x5455;  // "UT"

platform::Status Failure(const std::string& what, const std::string& detail) {
  return platform::Status(platform::kGeneralFailure, what + ": " + detail);
}

// zip_open reports its failure only as an integer code, so the code is wrapped in a temporary
// zip_error_t to get libzip's text, which is then released.
std::string OpenErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Used as the deleter so that any early return drops the archive unwritten instead of closing it.
struct Discard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, Discard>;

}  // namespace

platform::Status WriteComponentArchive(const std::string& zip_path, const ArchiveEntry& entry) {
  const std::string what = textos::kZipNaoGravado + zip_path;
  int code = 0;
  // ZIP_EXCL makes an existing file at zip_path a failure instead of an overwrite.
  ArchiveHandle archive(zip_open(zip_path.c_str(), ZIP_CREATE | ZIP_EXCL, &code));
  if (!archive) return Failure(what, OpenErrorText(code));
  zip_t* za = archive.get();
  zip_source_t* source = zip_source_buffer(za, entry.bytes.data(), entry.bytes.size(), 0);
  if (!source) return Failure(what, zip_strerror(za));
  const zip_int64_t index = zip_file_add(za, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // The source was not taken over by a failed zip_file_add, so it is freed here.
    zip_source_free(source);
    return Failure(what, zip_strerror(za));
  }
  const auto i = static_cast<zip_uint64_t>(index);
  // Unix mode bits sit in the upper 16 bits of the external attributes; mode 0644 becomes (0100000
  // | 0644) << 16, and any bits above 0777 are dropped.
  const zip_uint32_t attributes = static_cast<zip_uint32_t>(kUnixRegularFile | (entry.mode & 0777)) << 16;
  // The && chain stops at the first setter that fails, leaving set false for the shared error
  // path.
  bool set = zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 9) == 0 &&
             zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, attributes) == 0 &&
             zip_file_set_mtime(za, i, static_cast<time_t>(entry.modified_utc), 0) == 0;
  // The DOS time is local and counts in two-second steps; Skyfetch compares
  // whole UTC seconds, so the exact time goes along where it fits 32 bits.
  if (set && entry.modified_utc >= std::numeric_limits<std::int32_t>::min() &&
      entry.modified_utc <= std::numeric_limits<std::int32_t>::max()) {
    // A flags byte of 1, then the time's four bytes lowest first; 1000 seconds gives 1, 232, 3, 0,
    // 0, and a negative time is stored as its two's-complement bytes.
    const auto t = static_cast<std::uint32_t>(static_cast<std::int32_t>(entry.modified_utc));
    const zip_uint8_t field[5] = {1, static_cast<zip_uint8_t>(t), static_cast<zip_uint8_t>(t >> 8),
                                  static_cast<zip_uint8_t>(t >> 16), static_cast<zip_uint8_t>(t >> 24)};
    set = zip_file_extra_field_set(za, i, kExtendedTimestamp, ZIP_EXTRA_FIELD_NEW, field,
                                   sizeof field, ZIP_FL_LOCAL | ZIP_FL_CENTRAL) == 0;
  }
  if (!set) return Failure(what, zip_strerror(za));
  if (zip_close(za) != 0) return Failure(what, zip_strerror(za));
  archive.release();  // zip_close freed it
  return platform::Status::Ok();
}

platform::Status VerifyComponentArchive(const std::string& zip_path, std::string_view name,
                                        std::string_view bytes) {
  const std::string what = textos::kZipNaoConfere + zip_path;
  int code = 0;
  // Read-only, with libzip's consistency checks on the archive's structure.
  ArchiveHandle archive(zip_open(zip_path.c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &code));
  if (!archive) return Failure(what, OpenErrorText(code));
  zip_t* za = archive.get();
  if (zip_get_num_entries(za, 0) != 1) return Failure(what, textos::kNaoUmaEntrada);
  // The raw stored name is compared byte for byte, with no encoding conversion.
  const char* stored = zip_get_name(za, 0, ZIP_FL_ENC_RAW);
  if (!stored || name != stored) return Failure(what, textos::kOutroNome);
  zip_file_t* file = zip_fopen_index(za, 0, 0);
  if (!file) return Failure(what, zip_strerror(za));
  std::string read;
  char buffer[64 * 1024];
  zip_int64_t got = 0;
  while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) read.append(buffer, static_cast<std::size_t>(got));
  // zip_fread returns 0 at the end and a negative value on error, including a CRC mismatch found
  // once the whole entry has been read.
  const bool failed = got < 0;
  // The error text is copied before zip_fclose frees the file it belongs to.
  const std::string error = failed ? zip_file_strerror(file) : "";
  zip_fclose(file);
  if (failed) return Failure(what, error);
  if (read != bytes) return Failure(what, textos::kOutroConteudo);
  return platform::Status::Ok();
}

}  // namespace publisher
