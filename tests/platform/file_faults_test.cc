// Whole-file writes under a failing file system: whichever call fails, the
// write reports the failure, the file keeps its old bytes (or, when it was
// missing, stays missing) and no work file is left in the folder.
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/ini_file.h"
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
      if (c.exists) ASSERT_TRUE(WriteFile(path, c.before).ok());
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
      if (c.exists) ASSERT_TRUE(WriteFile(path, c.before).ok());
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
          if (name != kName) EXPECT_EQ(WorkFileProcess(name), ::getpid()) << name;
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

}  // namespace
}  // namespace platform
