// Files that are damaged, foreign or under another password: the errors they
// give, and that opening them never writes to them.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <random>

#include "table_fixture.h"
#include "tables/cipher_settings.h"
#include "tables/table.h"

namespace tables {
namespace {

using testing::ReadBytes;
using testing::SampleDecl;
using testing::TempFolder;
using testing::WriteBytes;

using tables::kPageSize;

// The fixed seed 12345 makes every run write the same bytes, so a failing case repeats exactly;
// each byte is the low 8 bits of one draw.
std::string RandomBytes(std::size_t size) {
  std::mt19937 random(12345);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The salvage test compares record number n with Numbered(decl, n). That expects record number n
// to hold id n, as WriteTable adds ids 1 to count in that order.
Record Numbered(const TableDecl& decl, int id) {
  Record record(decl);
  EXPECT_TRUE(record.SetInteger("TESTE:ID", id));
  EXPECT_TRUE(record.SetText("TESTE:NOME", "nome " + std::to_string(id)));
  EXPECT_TRUE(record.SetText("TESTE:OBS", "observação " + std::to_string(id)));
  return record;
}

// A table of count records, written without keys so that its pages hold
// records only.
void WriteTable(const TableDecl& decl, const std::string& path, int count) {
  // An ASSERT failure in this void helper returns only from the helper; the calling test goes on
  // with whatever file was left at path.
  Table table;
  table.Point(decl, path);
  ASSERT_TRUE(table.Create(/*with_keys=*/false)) << table.error().driver_text;
  ASSERT_TRUE(table.Open(OpenMode::kShared));
  ASSERT_TRUE(table.BeginTransaction());
  for (int id = 1; id <= count; ++id) ASSERT_TRUE(table.Add(Numbered(decl, id)));
  ASSERT_TRUE(table.Commit());
}

// Each char is cast to unsigned char first, because std::tolower on a negative char (any byte
// above 0x7F) is undefined. Lowering lets "data corruption" match whatever case the driver text
// uses.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The parameter becomes decl_.password, so each test runs once on a plain file and once on a
// protected one.
class DamagedFileTest : public ::testing::TestWithParam<bool> {
 protected:
  DamagedFileTest() { decl_.password = GetParam(); }
  TempFolder folder_;
  TableDecl decl_ = SampleDecl();
};

TEST_P(DamagedFileTest, FilesThatAreNoTableFilesAreRefusedUntouched) {
  struct Case {
    const char* what;
    std::string bytes;
    int number;
  };
  // A database of another program.
  const std::string foreign_path = folder_ / "foreign.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(foreign_path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE clientes (nome TEXT); INSERT INTO clientes VALUES ('x')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // A table file cut in the middle.
  const std::string whole_path = folder_ / "whole.tps";
  WriteTable(decl_, whole_path, 2000);
  const std::string whole = ReadBytes(whole_path);
  // A file of 2000 records must span more than 20 pages, so cutting it in half still leaves its
  // first pages whole. Opening it may then succeed, and the cut only shows on reading.
  ASSERT_GT(whole.size(), 20u * kPageSize);

  // The empty, random and foreign files must fail as kInvalidDataFile. The cut table file must
  // fail as kFileSystemError, whose driver text must also name data corruption.
  const Case cases[] = {
      {"empty file", "", kInvalidDataFile},
      {"random bytes", RandomBytes(3 * kPageSize), kInvalidDataFile},
      {"database of another program", ReadBytes(foreign_path), kInvalidDataFile},
      {"table file cut in the middle", whole.substr(0, whole.size() / 2), kFileSystemError},
  };
  for (const Case& c : cases) {
    const std::string path = folder_ / "Teste.tps";
    // Each case truncates and rewrites the same Teste.tps, so no bytes carry over from the case
    // before.
    WriteBytes(path, c.bytes);
    Table table;
    table.Point(decl_, path);
    bool failed = !table.Open(OpenMode::kShared);
    if (!failed) {
      // Damage beyond the first pages shows when the records are read.
      Record record(decl_);
      ASSERT_TRUE(table.SetOrder());
      while (table.Next(&record)) {
      }
      // kRecordNotAvailable is the normal end of reading in order; any other number at the end
      // counts as the failure.
      failed = table.error().number != kRecordNotAvailable;
    }
    EXPECT_TRUE(failed) << c.what;
    EXPECT_EQ(table.error().number, c.number) << c.what << ": " << table.error().driver_text;
    EXPECT_FALSE(table.error().driver_text.empty()) << c.what;
    EXPECT_EQ(table.error().file, path) << c.what;
    if (c.number == kFileSystemError) {
      EXPECT_NE(Lower(table.error().driver_text).find("data corruption"), std::string::npos)
          << c.what << ": " << table.error().driver_text;
    }
    table.Close();
    // The bytes are compared after Close and the journal is checked for, so neither the open nor
    // the failed reads may have written to the file.
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.what << ": the file was written to";
    EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << c.what;
  }
}

TEST_P(DamagedFileTest, ADamagedPageFailsReadingInOrderButSalvageReadsTheOtherRecords) {
  const int kCount = 3000;
  const std::string path = folder_ / "Teste.tps";
  WriteTable(decl_, path, kCount);
  std::string bytes = ReadBytes(path);
  // For example, 50 pages damage page 25. XOR with 0x5A changes every one of its bytes 200 to 1199
  // and leaves bytes 0 to 199 as they were.
  const std::size_t pages = bytes.size() / kPageSize;
  ASSERT_GT(pages, 40u);
  // Overwrite the middle of one page in the middle of the file.
  const std::size_t damaged = pages / 2;
  for (std::size_t i = 200; i < 1200; ++i) bytes[damaged * kPageSize + i] ^= 0x5A;
  WriteBytes(path, bytes);

  Table table;
  table.Point(decl_, path);
  ASSERT_TRUE(table.Open(OpenMode::kShared)) << table.error().driver_text;

  Record record(decl_);
  ASSERT_TRUE(table.SetOrder());
  int in_order = 0;
  while (table.Next(&record)) ++in_order;
  // Reading in order stops at the damaged page with kFileSystemError, so fewer than kCount records
  // come back.
  EXPECT_EQ(table.error().number, kFileSystemError) << table.error().driver_text;
  EXPECT_NE(Lower(table.error().driver_text).find("data corruption"), std::string::npos)
      << table.error().driver_text;
  EXPECT_LT(in_order, kCount);

  EXPECT_FALSE(table.CheckIntegrity());
  EXPECT_EQ(table.error().number, kFileSystemError);
  EXPECT_NE(Lower(table.error().driver_text).find("data corruption"), std::string::npos);

  std::int64_t last = 0;
  // The last record number is still kCount. That bounds the salvage loop, which reads each number
  // alone so that a bad page costs only the records on it.
  ASSERT_TRUE(table.LastRecordNumber(&last)) << table.error().driver_text;
  EXPECT_EQ(last, kCount);
  int salvaged = 0;
  int unreadable = 0;
  for (std::int64_t number = 1; number <= last; ++number) {
    if (table.ReadRecordNumber(number, &record)) {
      ++salvaged;
      EXPECT_EQ(record, Numbered(decl_, static_cast<int>(number)));
    } else {
      // A damaged plain page may still parse, without the records it held.
      EXPECT_TRUE(table.error().number == kFileSystemError ||
                  table.error().number == kRecordNotFound)
          << table.error().driver_text;
      ++unreadable;
    }
  }
  // One page holds a few dozen of these records: only they are lost.
  EXPECT_GT(unreadable, 0);
  EXPECT_LT(unreadable, 100);
  // Every number from 1 to kCount was tried exactly once. The ordered read stopped at the first
  // bad page, so salvage must reach at least as many records.
  EXPECT_EQ(salvaged + unreadable, kCount);
  EXPECT_GE(salvaged, in_order);
}

INSTANTIATE_TEST_SUITE_P(PlainAndProtected, DamagedFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The param true names the instance Protected and false names it Plain.
                           return info.param ? "Protected" : "Plain";
                         });

}  // namespace
}  // namespace tables
