// Open modes between processes and within one process: never waiting, and
// never losing SQLite's own locks when another open of the same file ends.
#ifndef _WIN32  // the other processes are forked
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "table_fixture.h"
#include "tables/table.h"

namespace tables {
namespace {

using testing::SampleDecl;
using testing::TempFolder;

// A child process, forked before the test opens anything (a child must not
// inherit SQLite's in-memory lock state of open connections), that runs a
// step when told, reports a byte back and ends when told.
class Child {
 public:
  explicit Child(std::function<char()> step) {
    signal(SIGPIPE, SIG_IGN);  // telling a dead child to end must not end the test
    if (pipe(to_child_) != 0 || pipe(to_parent_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(to_child_[1]);
      close(to_parent_[0]);
      char word = 0;
      if (read(to_child_[0], &word, 1) != 1) _exit(1);
      const char result = step();
      (void)!write(to_parent_[1], &result, 1);
      (void)!read(to_child_[0], &word, 1);
      _exit(0);
    }
    // Only the child keeps these ends, so a child that dies is seen at once.
    close(to_child_[0]);
    close(to_parent_[1]);
  }
  ~Child() {
    Finish();
    close(to_child_[1]);
    close(to_parent_[0]);
  }

  // Runs the step; its report ('y', 'n' ...; 0 when the child died).
  char Run() {
    const char word = 'g';
    if (write(to_child_[1], &word, 1) != 1) return 0;
    char result = 0;
    if (read(to_parent_[0], &result, 1) != 1) return 0;
    return result;
  }

  void Finish() {
    if (pid_ <= 0) return;
    const char word = 'x';
    (void)!write(to_child_[1], &word, 1);
    (void)!write(to_child_[1], &word, 1);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  int to_child_[2] = {-1, -1};
  int to_parent_[2] = {-1, -1};
  pid_t pid_ = -1;
};

class TableLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_ / "Teste.tps";
    Table table;
    table.Point(decl_, path_);
    ASSERT_TRUE(table.Create());
  }

  // A child step that opens the file in mode and answers whether it could.
  std::function<char()> OpenIn(OpenMode mode) {
    return [this, mode] {
      static Table table;  // stays open until the child ends
      table.Point(decl_, path_);
      return table.Open(mode) ? 'y' : 'n';
    };
  }

  TempFolder folder_;
  TableDecl decl_ = SampleDecl();
  std::string path_;
};

TEST_F(TableLockTest, ExclusiveOpenFailsAtOnceWhileAnotherProcessHasTheFile) {
  Child child(OpenIn(OpenMode::kShared));
  ASSERT_EQ(child.Run(), 'y');

  Table table;
  table.Point(decl_, path_);
  EXPECT_FALSE(table.Open(OpenMode::kExclusive));
  EXPECT_EQ(table.error().number, kAccessDenied);
  EXPECT_EQ(table.error().text, "Access Denied");
  EXPECT_TRUE(table.Open(OpenMode::kShared)) << "two shared opens go together";
  table.Close();

  child.Finish();
  EXPECT_TRUE(table.Open(OpenMode::kExclusive)) << table.error().driver_text;
}

TEST_F(TableLockTest, NoOpenSucceedsWhileAnotherProcessHasTheFileExclusively) {
  Child child(OpenIn(OpenMode::kExclusive));
  ASSERT_EQ(child.Run(), 'y');
  Table table;
  table.Point(decl_, path_);
  for (OpenMode mode : {OpenMode::kSharedReadOnly, OpenMode::kShared, OpenMode::kExclusive}) {
    EXPECT_FALSE(table.Open(mode));
    EXPECT_EQ(table.error().number, kAccessDenied);
  }
}

TEST_F(TableLockTest, SharedOpensInTwoProcessesBothWrite) {
  Child child([this] {
    Table other;
    other.Point(decl_, path_);
    Record record(decl_);
    if (!other.Open(OpenMode::kShared) || !record.SetInteger("TESTE:ID", 2)) return 'n';
    return other.Add(record) ? 'y' : 'n';
  });
  Table table;
  table.Point(decl_, path_);
  ASSERT_TRUE(table.Open(OpenMode::kShared));
  EXPECT_EQ(child.Run(), 'y');
  Record record(decl_);
  ASSERT_TRUE(record.SetInteger("TESTE:ID", 1));
  EXPECT_TRUE(table.Add(record)) << table.error().driver_text;
  std::int64_t count = 0;
  ASSERT_TRUE(table.Records(&count));
  EXPECT_EQ(count, 2);
}

TEST_F(TableLockTest, OpensInOneProcessExcludeEachOtherToo) {
  Table shared;
  shared.Point(decl_, path_);
  ASSERT_TRUE(shared.Open(OpenMode::kShared));
  Table exclusive;
  exclusive.Point(decl_, path_);
  EXPECT_FALSE(exclusive.Open(OpenMode::kExclusive));
  EXPECT_EQ(exclusive.error().number, kAccessDenied);
  shared.Close();
  EXPECT_TRUE(exclusive.Open(OpenMode::kExclusive)) << exclusive.error().driver_text;
}

TEST_F(TableLockTest, EndingOneOpenKeepsTheLocksOfAnotherOpenOfTheFile) {
  // Another process, that tries to write while this one holds its lock.
  Child child([this] {
    Table other;
    other.Point(decl_, path_);
    Record record(decl_);
    if (!other.Open(OpenMode::kShared) || !record.SetInteger("TESTE:ID", 2)) return 'o';
    if (other.Add(record)) return 'y';
    return other.error().number == kAccessDenied ? 'n' : 'e';
  });

  // The first open holds a write transaction: SQLite's lock on the file.
  Table writer;
  writer.Point(decl_, path_);
  ASSERT_TRUE(writer.Open(OpenMode::kShared));
  ASSERT_TRUE(writer.BeginTransaction());
  Record record(decl_);
  ASSERT_TRUE(record.SetInteger("TESTE:ID", 1));
  ASSERT_TRUE(writer.Add(record));

  // Other opens of the same file in this process come and go.
  {
    Table reader;
    reader.Point(decl_, path_);
    ASSERT_TRUE(reader.Open(OpenMode::kShared));
    ASSERT_TRUE(reader.Close());
    Table refused;
    refused.Point(decl_, path_);
    ASSERT_FALSE(refused.Open(OpenMode::kExclusive));
  }

  // Another process must still find the file locked for writing.
  EXPECT_EQ(child.Run(), 'n') << "the writer's lock was lost";
  child.Finish();
  ASSERT_TRUE(writer.Commit()) << writer.error().driver_text;
}

// Another program commits (SQLite's write lock keeps readers out for that
// moment): an open meanwhile waits for the commit instead of failing at once.
TEST_F(TableLockTest, OpenWaitsForAWriteLockHeldForAMomentElsewhere) {
  TableDecl plain = SampleDecl();  // SQLite's own locks, taken without the engine
  plain.password = false;
  const std::string path = folder_ / "Simples.tps";
  Table table;
  table.Point(plain, path);
  ASSERT_TRUE(table.Create());
  Child child([&path] {
    static sqlite3* db = nullptr;  // holds the lock until the child ends
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 'o';
    return sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK ? 'y' : 'n';
  });
  ASSERT_EQ(child.Run(), 'y');
  std::thread commit([&child] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    child.Finish();
  });
  const bool opened = table.Open(OpenMode::kShared);
  commit.join();
  EXPECT_TRUE(opened) << table.error().number << " " << table.error().driver_text;
}

TEST_F(TableLockTest, AWriterThatDiesInATransactionLeavesTheLastCommittedRecords) {
  Child child([this] {
    Table table;
    table.Point(decl_, path_);
    Record record(decl_);
    if (!table.Open(OpenMode::kShared) || !table.Add(record)) return 'n';
    if (!table.BeginTransaction()) return 'n';
    for (int id = 1; id <= 50; ++id) {
      if (!record.SetInteger("TESTE:ID", id) || !table.Add(record)) return 'n';
    }
    _exit(0);  // dies with the transaction open: no report
  });
  EXPECT_EQ(child.Run(), 0);
  child.Finish();

  Table table;
  table.Point(decl_, path_);
  ASSERT_TRUE(table.Open(OpenMode::kShared)) << table.error().driver_text;
  std::int64_t count = 0;
  ASSERT_TRUE(table.Records(&count)) << table.error().driver_text;
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(table.CheckIntegrity()) << table.error().driver_text;
}


// Programs that all found the file missing make it at once: the first file
// made stays, so every record written into it survives.
TEST_F(TableLockTest, CreateIfAbsentNeverReplacesAFileMadeMeanwhile) {
  Table table;
  table.Point(decl_, path_);
  EXPECT_FALSE(table.CreateIfAbsent());
  EXPECT_EQ(table.error().number, kFileExists);

  for (int trial = 0; trial < 10; ++trial) {
    const std::string path = folder_ / ("Corrida" + std::to_string(trial) + ".tps");
    std::vector<pid_t> children;
    for (int id = 1; id <= 4; ++id) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        Table mine;
        mine.Point(decl_, path);
        if (!mine.CreateIfAbsent() && mine.error().number != kFileExists) _exit(1);
        bool added = false;
        for (int attempt = 0; attempt < 200 && !added; ++attempt) {
          Record record(decl_);
          added = mine.Open(OpenMode::kShared) && record.SetInteger("TESTE:ID", id) &&
                  mine.Add(record);
          (void)mine.Close();
          if (!added) usleep(10000);
        }
        _exit(added ? 0 : 2);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    Table made;
    made.Point(decl_, path);
    ASSERT_TRUE(made.Open(OpenMode::kShared)) << made.error().driver_text;
    std::int64_t count = 0;
    ASSERT_TRUE(made.Records(&count)) << made.error().driver_text;
    EXPECT_EQ(count, 4) << "trial " << trial;
  }
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path(), ignored)) {
    EXPECT_EQ(entry.path().string().find(".new"), std::string::npos) << entry.path();
  }
}

// A file made with its first records has them from the moment it has its
// name; records that cannot be written leave no file and nothing beside it.
TEST_F(TableLockTest, CreateIfAbsentWithRecordsHasThemFromTheStart) {
  auto with_id = [this](int id) {
    Record record(decl_);
    EXPECT_TRUE(record.SetInteger("TESTE:ID", id));
    return record;
  };
  auto ids = [this](const std::string& path) {
    std::vector<std::int64_t> found;
    Table table;
    table.Point(decl_, path);
    Record record;
    if (!table.Open(OpenMode::kSharedReadOnly) || !table.SetOrder()) return found;
    while (table.Next(&record)) found.push_back(record.Integer("TESTE:ID"));
    return found;
  };
  const std::string path = folder_ / "Inicial.tps";
  Table table;
  table.Point(decl_, path);
  ASSERT_TRUE(table.CreateIfAbsent({with_id(7), with_id(8)})) << table.error().driver_text;
  EXPECT_EQ(ids(path), (std::vector<std::int64_t>{7, 8}));
  EXPECT_FALSE(table.CreateIfAbsent({with_id(9)}));
  EXPECT_EQ(table.error().number, kFileExists);
  EXPECT_EQ(ids(path), (std::vector<std::int64_t>{7, 8}));

  const std::string refused = folder_ / "Recusado.tps";
  table.Point(decl_, refused);
  EXPECT_FALSE(table.CreateIfAbsent({with_id(1), with_id(1)}));
  EXPECT_EQ(table.error().number, kDuplicateKey);
  EXPECT_EQ(table.error().file, refused);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path(), ignored)) {
    EXPECT_EQ(entry.path().string().find("Recusado"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace tables
#endif
