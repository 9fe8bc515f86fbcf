// A built release of Merivault in a temporary folder (a program with the
// execute bit, a library, files in sub-folders, each with a known time), a
// releases folder served by the update service, and a reader of the
// archives that uses libzip on its own.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "publisher/publisher.h"
#include "update_service/service_fixture.h"

namespace publisher::testing {

struct SourceSpec {
  std::string path;          // relative, "/" between names
  std::string bytes;
  mode_t mode;
  std::int64_t modified;     // seconds since 1970 UTC
};

// 2026-12-11 13:45:06 UTC and the seconds after it.
inline constexpr std::int64_t kMoment = 1796996706;

inline std::vector<SourceSpec> MerivaultFiles() {
  std::string library;
  for (int i = 0; i < 3000; ++i) library += static_cast<char>((i * 37 + i / 7) & 0xff);
  return {
      {"merivault.exe", std::string("MZ\x90\0\x03\0#!/bin/sh\n", 16), 0755, kMoment},
      {"libmerivault.so", library, 0644, kMoment + 2},
      {"help/manual.chm", "manual do sistema", 0640, kMoment + 1},
      {"help/pt/Guia.PDF", "%PDF-1.4 guia", 0600, kMoment + 3},
  };
}

// What an archive holds, read with libzip alone.
struct ArchiveContents {
  bool opened = false;
  zip_int64_t entries = 0;
  std::string name;          // of the first entry
  std::string bytes;         // of the first entry
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  time_t dos_time = 0;       // the entry's DOS time as libzip reads it
  std::int64_t exact_time = -1;  // the extended timestamp; -1 when missing
};

inline ArchiveContents ReadArchive(const std::string& path) {
  ArchiveContents c;
  int code = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CHECKCONS | ZIP_RDONLY, &code);
  if (!za) return c;
  c.opened = true;
  c.entries = zip_get_num_entries(za, 0);
  zip_stat_t st;
  if (c.entries > 0 && zip_stat_index(za, 0, 0, &st) == 0) {
    c.name = st.name;
    c.dos_time = st.mtime;
    (void)zip_file_get_external_attributes(za, 0, 0, &c.opsys, &c.attributes);
    zip_uint16_t length = 0;
    const zip_uint8_t* ut = zip_file_extra_field_get_by_id(za, 0, 0x5455, 0, &length, ZIP_FL_CENTRAL);
    if (ut && length >= 5 && (ut[0] & 1)) {
      c.exact_time = static_cast<std::int32_t>(ut[1] | ut[2] << 8 | ut[3] << 16 |
                                                static_cast<std::uint32_t>(ut[4]) << 24);
    }
    if (zip_file_t* f = zip_fopen_index(za, 0, 0)) {
      char buffer[4096];
      zip_int64_t got;
      while ((got = zip_fread(f, buffer, sizeof buffer)) > 0) c.bytes.append(buffer, got);
      zip_fclose(f);
    }
  }
  zip_discard(za);
  return c;
}

class PublishTest : public update_service::testing::ServiceTest {
 protected:
  PublishTest() { source_ = folder_ / "fonte"; }

  void SetUp() override {
    ASSERT_TRUE(MakePath(source_));
    for (const SourceSpec& f : MerivaultFiles()) Write(f);
  }

  // Writes one source file with its permissions and time. Straight through
  // the system calls: names that differ only in letter case must stay two
  // files here.
  void Write(const SourceSpec& f) {
    const std::string path = platform::JoinPath(source_, f.path);
    ASSERT_TRUE(MakeExactPath(path.substr(0, path.rfind('/'))));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    const ssize_t written = ::write(fd, f.bytes.data(), f.bytes.size());
    ::close(fd);
    ASSERT_EQ(written, static_cast<ssize_t>(f.bytes.size()));
    ASSERT_EQ(::chmod(path.c_str(), f.mode), 0);
    const struct timespec times[2] = {{f.modified, 0}, {f.modified, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  static bool MakeExactPath(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return MakeExactPath(folder.substr(0, folder.rfind('/'))) && ::mkdir(folder.c_str(), 0755) == 0;
  }

  PublishRequest Request(const std::string& version = "2.5.15") const {
    PublishRequest r;
    r.source_folder = source_;
    r.releases_folder = releases_;
    r.label = "merivault";
    r.version = version;
    return r;
  }

  std::string VersionFolder(const std::string& v = "2/5/15") const {
    return platform::JoinPath(platform::JoinPath(releases_, "merivault"), v);
  }

  // Every file under folder: relative path -> contents.
  static std::map<std::string, std::string> Snapshot(const std::string& folder,
                                                     const std::string& relative = "") {
    std::map<std::string, std::string> files;
    std::vector<platform::DirEntry> entries;
    (void)platform::ListDirectory(relative.empty() ? folder : platform::JoinPath(folder, relative), "*",
                                  platform::ListWhat::kFilesAndFolders, &entries);
    for (const platform::DirEntry& e : entries) {
      const std::string path = relative.empty() ? e.name : relative + "/" + e.name;
      if (e.is_directory) {
        files.merge(Snapshot(folder, path));
        files[path + "/"] = "";
      } else {
        (void)platform::ReadFile(platform::JoinPath(folder, path), &files[path]);
      }
    }
    return files;
  }

  std::string source_;
};

}  // namespace publisher::testing
