// Whole-file writes under a failing file system: whichever call fails, the
// write reports the failure, the file keeps its old bytes (or, when it was
// missing, stays missing) and no work file is left in the folder.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "platform/status.h"
#include "support/faulty_file_system.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

using testing::EveryFault;
using testing::Fault;
using testing::FaultRun;
using testing::FaultyFileSystem;
using testing::FileCall;
using testing::TempFolder;

constexpr const char* kName = "ConfigVer.ini";

std::string Contents(const std::string& path) {
  std::string data;
  EXPECT_TRUE(ReadFile(path, &data).ok()) << path;
  return data;
}

std::vector<std::string> Names(const TempFolder& folder) {
  std::vector<DirEntry> entries;
  EXPECT_TRUE(ListDirectory(folder.path(), "*", ListWhat::kFilesAndFolders, &entries).ok());
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  return names;
}

struct WriteCase {
  const char* what;
  bool exists;         // whether the file is there before the write
  std::string before;  // its bytes then
  std::function<Status(const std::string& path, FileSystem& fs)> write;
  std::string after;   // its bytes after a write that succeeds
};

const std::string kOld = "[Geral]\r\nVersao=1\r\nPasta=\xC1rea\r\n\r\n[Outros]\r\nA=1\r\n";

std::vector<WriteCase> Cases() {
  return {
      {"a key replaced in place", true, kOld,
       [](const std::string& path, FileSystem& fs) { return IniWrite(path, "geral", "VERSAO", "2", fs); },
       "[Geral]\r\nVersao=2\r\nPasta=\xC1rea\r\n\r\n[Outros]\r\nA=1\r\n"},
      {"keys of two sections at once", true, kOld,
       [](const std::string& path, FileSystem& fs) {
         return IniWriteKeys(path, {{"Geral", "Versao", "3"}, {"Outros", "B", "2"}}, fs);
       },
       "[Geral]\r\nVersao=3\r\nPasta=\xC1rea\r\n\r\n[Outros]\r\nA=1\r\nB=2\r\n"},
      {"a new settings file", false, "",
       [](const std::string& path, FileSystem& fs) { return IniWrite(path, "Geral", "Versao", "1", fs); },
       "[Geral]\r\nVersao=1\r\n"},
      {"a whole file replaced", true, kOld,
       [](const std::string& path, FileSystem& fs) { return WriteFileAtomic(path, "novo", fs); }, "novo"},
  };
}

TEST(FileFaultsTest, WholeFileWritesLeaveTheOldFileWhicheverCallFails) {
  for (const WriteCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    std::vector<FileCall> clean;
    {
      TempFolder tmp;
      const std::string path = tmp / kName;
      if (c.exists) {
        ASSERT_TRUE(WriteFile(path, c.before).ok());
      }
      FaultyFileSystem fs;
      ASSERT_TRUE(c.write(path, fs).ok());
      ASSERT_EQ(Contents(path), c.after);
      clean = fs.calls();
    }
    ASSERT_FALSE(clean.empty());
    for (const FaultRun& run : EveryFault(clean)) {
      SCOPED_TRACE(Describe(run));
      TempFolder tmp;
      const std::string path = tmp / kName;
      if (c.exists) {
        ASSERT_TRUE(WriteFile(path, c.before).ok());
      }
      FaultyFileSystem fs(run.call, run.fault);
      const Status status = c.write(path, fs);
      EXPECT_EQ(fs.failed(), 1);
      const bool removes_work_name_after_link =
          run.kind == FileCall::kUnlink && run.call >= 2 && clean[run.call - 2] == FileCall::kLink;
      if (run.fault == Fault::kShortWrite) {
        // Not an error: the rest is written by the next write.
        EXPECT_TRUE(status.ok()) << status.ToString();
        EXPECT_EQ(Contents(path), c.after);
        EXPECT_EQ(Names(tmp), std::vector<std::string>{kName});
      } else if (removes_work_name_after_link) {
        // The file is in place; the work name is a second name of it, left
        // for the sweep of stale work files.
        EXPECT_TRUE(status.ok()) << status.ToString();
        EXPECT_EQ(Contents(path), c.after);
        for (const std::string& name : Names(tmp)) {
          if (name != kName) {
            EXPECT_EQ(WorkFileProcess(name), CurrentProcessId()) << name;
          }
        }
      } else {
        EXPECT_EQ(status.code(), ErrorCodeOfErrno(testing::ErrnoOf(run.fault), ErrorNumbering::kSystem))
            << status.ToString();
        EXPECT_FALSE(status.text().empty());
        if (c.exists) {
          EXPECT_EQ(Contents(path), c.before);
          EXPECT_EQ(Names(tmp), std::vector<std::string>{kName});
        } else {
          EXPECT_TRUE(Names(tmp).empty());
        }
      }
    }
  }
}

#ifndef _WIN32  // the crashing writer is a forked process
// A kill at any moment of a whole-file write: the name holds the old bytes
// or the new ones (a new file is missing or whole), and what else is left in
// the folder is a work file, which names its dead writer for the sweep.
TEST(FileFaultsTest, WholeFileWritesKilledAfterAnyCallLeaveTheOldFileOrTheNewOne) {
  for (const WriteCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    int crashes = 0;
    for (int call = 1;; ++call) {
      SCOPED_TRACE("killed after call " + std::to_string(call));
      TempFolder tmp;
      const std::string path = tmp / kName;
      if (c.exists) {
        ASSERT_TRUE(WriteFile(path, c.before).ok());
      }
      const testing::ChildEnd end = testing::RunCrashingAfter(
          call, [&](FileSystem& fs) { (void)c.write(path, fs); });
      if (end == testing::ChildEnd::kFinished) {
        EXPECT_EQ(Contents(path), c.after);
        break;
      }
      ASSERT_EQ(end, testing::ChildEnd::kCrashed);
      ++crashes;
      if (PathExists(path)) {
        const std::string now = Contents(path);
        EXPECT_TRUE((c.exists && now == c.before) || now == c.after) << now;
      } else {
        EXPECT_FALSE(c.exists);
      }
      for (const std::string& name : Names(tmp)) {
        if (name != kName) {
          EXPECT_NE(WorkFileProcess(name), 0) << name;
        }
      }
    }
    EXPECT_GT(crashes, 2);
  }
}
#endif

// A disk that takes no more bytes and says nothing: write(2) returning 0.
class NoProgressFileSystem final : public FileSystem {
 public:
  int Open(const std::string& p, int f, mode_t m, UniqueFd* fd) override { return real_.Open(p, f, m, fd); }
  int Write(int, const void*, std::size_t, std::size_t* written) override {
    *written = 0;
    return 0;
  }
  int Read(int fd, void* b, std::size_t n, std::size_t* got) override { return real_.Read(fd, b, n, got); }
  int Sync(int fd) override { return real_.Sync(fd); }
  int Close(UniqueFd fd) override { return real_.Close(std::move(fd)); }
  int Stat(const std::string& p, struct stat* info) override { return real_.Stat(p, info); }
  int Link(const std::string& a, const std::string& b) override { return real_.Link(a, b); }
  int Rename(const std::string& a, const std::string& b) override { return real_.Rename(a, b); }
  int Unlink(const std::string& p) override { return real_.Unlink(p); }

 private:
  FileSystem& real_ = DefaultFileSystem();
};

TEST(FileFaultsTest, AWriteThatMakesNoProgressIsAFullDisk) {
  TempFolder tmp;
  const std::string path = tmp / kName;
  ASSERT_TRUE(WriteFile(path, kOld).ok());
  NoProgressFileSystem fs;
  EXPECT_EQ(IniWrite(path, "Geral", "Versao", "2", fs).code(), kDiskFull);
  EXPECT_EQ(Contents(path), kOld);
  EXPECT_EQ(Names(tmp), std::vector<std::string>{kName});
}

}  // namespace
}  // namespace platform
