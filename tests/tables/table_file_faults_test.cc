// Table creation under a failing file system: whichever call fails, the
// creation reports it with the error number of that failure, the final name
// holds the old file byte for byte (or nothing), or the whole new table once
// the new file had its name, and no work file or journal is left beside it.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/status.h"
#include "support/faulty_file_system.h"
#include "table_fixture.h"
#include "tables/table.h"

namespace tables {
namespace {

using platform::testing::EveryFault;
using platform::testing::Fault;
using platform::testing::FaultRun;
using platform::testing::FaultyFileSystem;
using platform::testing::FileCall;
using testing::ReadBytes;
using testing::SampleDecl;
using testing::TempFolder;

constexpr const char* kName = "Notas.tps";

std::vector<std::string> Names(const TempFolder& folder) {
  std::vector<platform::DirEntry> entries;
  EXPECT_TRUE(platform::ListDirectory(folder.path(), "*", platform::ListWhat::kFilesAndFolders,
                                      &entries).ok());
  std::vector<std::string> names;
  for (const platform::DirEntry& e : entries) names.push_back(e.name);
  return names;
}

Record WithId(const TableDecl& decl, int id) {
  Record record(decl);
  EXPECT_TRUE(record.SetInteger("TESTE:ID", id));
  return record;
}

// The ids of the table at path, in file order; false when it does not open
// as a table of decl.
bool Ids(const TableDecl& decl, const std::string& path, std::vector<std::int64_t>* ids) {
  ids->clear();
  Table table;
  table.Point(decl, path);
  if (!table.Open(OpenMode::kSharedReadOnly) || !table.SetOrder()) return false;
  Record record;
  while (table.Next(&record)) ids->push_back(record.Integer("TESTE:ID"));
  return true;
}

struct CreateCase {
  const char* what;
  bool old_file;                       // a table with record 5 is there before
  std::function<bool(Table&)> create;
  std::vector<std::int64_t> new_ids;   // what the new table holds
};

TEST(TableFileFaultsTest, CreationLeavesTheOldFileOrTheWholeNewOneWhicheverCallFails) {
  const TableDecl decl = SampleDecl();
  const std::vector<CreateCase> cases = {
      {"a new file", false, [](Table& t) { return t.Create(true); }, {}},
      {"a file replaced", true, [](Table& t) { return t.Create(true); }, {}},
      {"a new file with records", false,
       [&decl](Table& t) { return t.CreateIfAbsent({WithId(decl, 7), WithId(decl, 8)}); }, {7, 8}},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder with the old file (when there is one), and its bytes.
    auto prepare = [&](const TempFolder& folder) {
      if (!c.old_file) return std::string();
      Table old;
      old.Point(decl, folder / kName);
      EXPECT_TRUE(old.CreateIfAbsent({WithId(decl, 5)})) << old.error().driver_text;
      return ReadBytes(folder / kName);
    };
    std::vector<FileCall> clean;
    {
      TempFolder folder;
      prepare(folder);
      FaultyFileSystem fs;
      Table table(fs);
      table.Point(decl, folder / kName);
      ASSERT_TRUE(c.create(table)) << table.error().driver_text;
      std::vector<std::int64_t> ids;
      ASSERT_TRUE(Ids(decl, folder / kName, &ids));
      ASSERT_EQ(ids, c.new_ids);
      EXPECT_EQ(Names(folder), std::vector<std::string>{kName});
      clean = fs.calls();
    }
    // The call that gives the new file its name.
    const auto placing = std::find_if(clean.begin(), clean.end(), [](FileCall k) {
      return k == FileCall::kRename || k == FileCall::kLink;
    });
    ASSERT_NE(placing, clean.end());
    const int placing_call = static_cast<int>(placing - clean.begin()) + 1;

    for (const FaultRun& run : EveryFault(clean)) {
      SCOPED_TRACE(Describe(run));
      TempFolder folder;
      const std::string old_bytes = prepare(folder);
      FaultyFileSystem fs(run.call, run.fault);
      Table table(fs);
      table.Point(decl, folder / kName);
      const bool created = c.create(table);
      EXPECT_EQ(fs.failed(), 1);
      std::vector<std::int64_t> ids;
      const bool removes_work_name_after_link =
          run.kind == FileCall::kUnlink && clean[run.call - 2] == FileCall::kLink;
      if (run.fault == Fault::kShortWrite || removes_work_name_after_link) {
        // A short write is no error; a work name that cannot be removed once
        // the table has its name is a second name of it, swept later.
        EXPECT_TRUE(created) << table.error().driver_text;
        EXPECT_TRUE(Ids(decl, folder / kName, &ids));
        EXPECT_EQ(ids, c.new_ids);
        for (const std::string& name : Names(folder)) {
          if (name != kName) {
            EXPECT_EQ(platform::WorkFileProcess(name), platform::CurrentProcessId()) << name;
          }
        }
        continue;
      }
      EXPECT_FALSE(created);
      const int driver_number = platform::ErrorCodeOfErrno(platform::testing::ErrnoOf(run.fault),
                                                           platform::ErrorNumbering::kTableDriver);
      EXPECT_EQ(table.error().number, driver_number != 0 ? driver_number : kFileSystemError)
          << table.error().driver_text;
      EXPECT_FALSE(table.error().driver_text.empty());
      if (run.call > placing_call) {
        // Failed after the new file had its name: it is there whole.
        EXPECT_TRUE(Ids(decl, folder / kName, &ids));
        EXPECT_EQ(ids, c.new_ids);
        EXPECT_EQ(Names(folder), std::vector<std::string>{kName});
      } else if (c.old_file) {
        EXPECT_EQ(ReadBytes(folder / kName), old_bytes);
        EXPECT_EQ(Names(folder), std::vector<std::string>{kName});
      } else {
        EXPECT_TRUE(Names(folder).empty());
      }
    }
  }
}

// Names the system refuses are not failures of the disk: they keep the
// number they always had (access denied, from the file's creation), and
// nothing is left in the folder.
TEST(TableFileFaultsTest, ANameTooLongIsRefusedAsAccessDenied) {
  const TableDecl decl = SampleDecl();
  TempFolder folder;
  // Too long with the work suffix only, and too long itself.
  for (const std::size_t length : {std::size_t{250}, std::size_t{300}}) {
    SCOPED_TRACE(length);
    Table table;
    table.Point(decl, folder / (std::string(length - 4, 'n') + ".tps"));
    EXPECT_FALSE(table.CreateIfAbsent(true));
    EXPECT_EQ(table.error().number, kAccessDenied) << table.error().driver_text;
    EXPECT_TRUE(Names(folder).empty());
  }
}

}  // namespace
}  // namespace tables
