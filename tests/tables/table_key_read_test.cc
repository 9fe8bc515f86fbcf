// Reading only a key's components: the same values and record numbers as a
// whole-record read in the key's order, with or without the key built; the
// errors of a closed, unknown or damaged table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

struct Row {
  int id;
  const char* nome;
  const char* cnpj;
  const char* total;
  int data;
  int hora;
};

// Record numbers follow the rows. Names repeat in other cases, totals repeat,
// some CNPJs are blank (left out of the OPT key), moments repeat.
const std::vector<Row> kRows = {
    {30, "beto", "22", "1.5", 10, 500},
    {10, "Ana", "", "2", 10, 100},
    {20, "ana", "11", "1.500000", 9, 900},
    {50, "ANA", "", "-3", 10, 100},
    {40, "carla", "33", "2.000000", 10, 100},
};

struct KeyCase {
  const char* key;
  std::vector<std::int64_t> record_numbers;  // in the key's order
};

// Expected orders worked out by hand from kRows.
const std::vector<KeyCase> kKeyCases = {
    {"TESTE:PK_ID", {2, 3, 1, 5, 4}},
    {"TESTE:K_NOME", {2, 3, 4, 1, 5}},   // NOCASE: Ana, ana, ANA stand together by number
    {"TESTE:K_CNPJ", {3, 1, 5}},         // OPT: records 2 and 4 have a blank CNPJ
    {"TESTE:K_TOTAL", {4, 1, 3, 2, 5}},  // DUP decimals by value: -3, 1.5 (x2), 2 (x2)
    {"TESTE:K_QUANDO", {3, 2, 4, 5, 1}},  // (9,900), (10,100) x3, (10,500)
};

// Every component's text, for comparing an entry with a whole record.
std::vector<std::string> Components(const KeyDecl& key, const Record& record) {
  std::vector<std::string> texts;
  for (const std::string& component : key.components) texts.push_back(record.Text(component));
  return texts;
}

class KeyReadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.Point(decl_, (folder_ / "Teste.tps"));
    ASSERT_TRUE(table_.Create()) << table_.error().driver_text;
    ASSERT_TRUE(table_.Open(OpenMode::kExclusive));
  }

  void AddRows() {
    for (const Row& row : kRows) {
      Record record(decl_);
      ASSERT_TRUE(record.SetInteger("TESTE:ID", row.id));
      ASSERT_TRUE(record.SetText("TESTE:NOME", row.nome));
      ASSERT_TRUE(record.SetText("TESTE:EMIT:CNPJ", row.cnpj));
      ASSERT_TRUE(record.SetText("TESTE:TOTAL", row.total));
      ASSERT_TRUE(record.SetInteger("TESTE:DATA", row.data));
      ASSERT_TRUE(record.SetInteger("TESTE:HORA", row.hora));
      ASSERT_TRUE(record.SetText("TESTE:OBS", "memo"));
      ASSERT_TRUE(table_.Add(record)) << table_.error().driver_text;
    }
  }

  TempFolder folder_;
  TableDecl decl_ = SampleDecl();
  Table table_;
};

class KeyReadTest : public KeyReadFixture, public ::testing::WithParamInterface<bool> {};

// Parameter: the keys are built (the read stays in the index) or dropped
// (SQLite sorts the records).
TEST_P(KeyReadTest, EntriesMatchAWholeRecordReadInKeyOrder) {
  AddRows();
  if (!GetParam()) {
    ASSERT_TRUE(table_.DropKeys()) << table_.error().driver_text;
  }
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.key);
    const KeyDecl* key = nullptr;
    for (const KeyDecl& k : decl_.keys) {
      if (k.name == c.key) key = &k;
    }
    ASSERT_NE(key, nullptr);

    std::vector<std::int64_t> numbers;
    std::vector<std::vector<std::string>> values;
    ASSERT_TRUE(table_.ReadKey(c.key, [&](const Table::KeyEntry& entry) {
      numbers.push_back(entry.record_number);
      values.push_back(Components(*key, entry.values));
      // Only the key's components are read: the rest stays cleared.
      Record only_key(decl_);
      for (const std::string& component : key->components) {
        EXPECT_TRUE(only_key.SetText(component, entry.values.Text(component)));
      }
      EXPECT_EQ(entry.values, only_key);
      return true;
    })) << table_.error().driver_text;
    EXPECT_EQ(numbers, c.record_numbers);

    // The whole-record read in the same order gives the same numbers and values.
    std::vector<std::int64_t> whole_numbers;
    std::vector<std::vector<std::string>> whole_values;
    ASSERT_TRUE(table_.SetOrder(c.key));
    Record record(decl_);
    while (table_.Next(&record)) {
      whole_numbers.push_back(table_.current_record_number());
      whole_values.push_back(Components(*key, record));
    }
    EXPECT_EQ(table_.error().number, kRecordNotAvailable);
    EXPECT_EQ(whole_numbers, numbers);
    EXPECT_EQ(whole_values, values);
  }
}

TEST_P(KeyReadTest, ValuesKeepTheirFieldTypesAndCase) {
  AddRows();
  if (!GetParam()) {
    ASSERT_TRUE(table_.DropKeys());
  }
  std::vector<std::string> names;
  ASSERT_TRUE(table_.ReadKey("TESTE:K_NOME", [&](const Table::KeyEntry& entry) {
    names.push_back(entry.values.Clipped("TESTE:NOME"));
    return true;
  }));
  EXPECT_EQ(names, (std::vector<std::string>{"Ana", "ana", "ANA", "beto", "carla"}));

  std::vector<std::string> totals;
  ASSERT_TRUE(table_.ReadKey("TESTE:K_TOTAL", [&](const Table::KeyEntry& entry) {
    totals.push_back(entry.values.Text("TESTE:TOTAL"));
    return true;
  }));
  EXPECT_EQ(totals, (std::vector<std::string>{"-3.000000", "1.500000", "1.500000", "2.000000",
                                              "2.000000"}));

  std::vector<std::int64_t> moments;
  ASSERT_TRUE(table_.ReadKey("TESTE:K_QUANDO", [&](const Table::KeyEntry& entry) {
    moments.push_back(entry.values.Integer("TESTE:DATA") * 10000 +
                      entry.values.Integer("TESTE:HORA"));
    return true;
  }));
  EXPECT_EQ(moments, (std::vector<std::int64_t>{90900, 100100, 100100, 100100, 100500}));
}

INSTANTIATE_TEST_SUITE_P(BuiltAndDropped, KeyReadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("KeysBuilt") : std::string("KeysDropped");
                         });

using KeyReadUseTest = KeyReadFixture;

TEST_F(KeyReadUseTest, AnEmptyTableVisitsNothing) {
  int visits = 0;
  EXPECT_TRUE(table_.ReadKey("TESTE:PK_ID", [&](const Table::KeyEntry&) { return ++visits, true; }))
      << table_.error().driver_text;
  EXPECT_EQ(visits, 0);
}

TEST_F(KeyReadUseTest, ClosedTableOrUnknownKeyFailsWithoutVisiting) {
  int visits = 0;
  auto count = [&](const Table::KeyEntry&) { return ++visits, true; };
  EXPECT_FALSE(table_.ReadKey("TESTE:NADA", count));
  EXPECT_EQ(table_.error().number, kInvalidParameter);
  ASSERT_TRUE(table_.Close());
  EXPECT_FALSE(table_.ReadKey("TESTE:PK_ID", count));
  EXPECT_EQ(table_.error().number, kFileNotOpen);
  Table never_pointed;
  EXPECT_FALSE(never_pointed.ReadKey("TESTE:PK_ID", count));
  EXPECT_EQ(never_pointed.error().number, kFileNotOpen);
  EXPECT_EQ(visits, 0);
}

TEST_F(KeyReadUseTest, StoppingEarlyAndUsingTheTableFromTheVisitor) {
  AddRows();
  Record record(decl_);
  ASSERT_TRUE(table_.SetOrder("TESTE:PK_ID"));
  ASSERT_TRUE(table_.Next(&record));
  EXPECT_EQ(record.Integer("TESTE:ID"), 10);

  std::vector<std::int64_t> numbers;
  ASSERT_TRUE(table_.ReadKey("TESTE:PK_ID", [&](const Table::KeyEntry& entry) {
    numbers.push_back(entry.record_number);
    // The statement is stepping: changing or closing the table is refused.
    EXPECT_FALSE(table_.Delete());
    EXPECT_EQ(table_.error().number, kInvalidParameter);
    EXPECT_FALSE(table_.Close());
    EXPECT_TRUE(table_.is_open());
    return numbers.size() < 2;
  })) << table_.error().driver_text;
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{2, 3}));

  // Nothing was deleted, and the reading order goes on where it was.
  std::int64_t count = 0;
  ASSERT_TRUE(table_.Records(&count));
  EXPECT_EQ(count, 5);
  ASSERT_TRUE(table_.Next(&record)) << table_.error().driver_text;
  EXPECT_EQ(record.Integer("TESTE:ID"), 20);
}

// Plain and protected files: a damaged page of the key's index fails the
// read with 90 and "data corruption".
class DamagedKeyTest : public ::testing::TestWithParam<bool> {};

TEST_P(DamagedKeyTest, ADamagedIndexPageFailsTheRead) {
  TempFolder folder;
  TableDecl decl = SampleDecl();
  decl.password = GetParam();
  const std::string path = folder / "Teste.tps";
  const int kCount = 3000;
  std::size_t record_pages = 0;
  {
    Table table;
    table.Point(decl, path);
    ASSERT_TRUE(table.Create(/*with_keys=*/false)) << table.error().driver_text;
    ASSERT_TRUE(table.Open(OpenMode::kExclusive));
    ASSERT_TRUE(table.BeginTransaction());
    Record record(decl);
    for (int id = 1; id <= kCount; ++id) {
      ASSERT_TRUE(record.SetInteger("TESTE:ID", id));
      ASSERT_TRUE(table.Add(record));
    }
    ASSERT_TRUE(table.Commit());
    ASSERT_TRUE(table.Close());
    record_pages = ReadBytes(path).size() / kPageSize;
    // The keys are built after the records: the first key's index starts on
    // the page after them.
    ASSERT_TRUE(table.Open(OpenMode::kExclusive));
    ASSERT_TRUE(table.BuildKeys()) << table.error().driver_text;
  }
  std::string bytes = ReadBytes(path);
  ASSERT_GT(bytes.size() / kPageSize, record_pages + 2);
  for (std::size_t i = 0; i < kPageSize; ++i) bytes[record_pages * kPageSize + i] ^= 0x5A;
  WriteBytes(path, bytes);

  Table table;
  table.Point(decl, path);
  ASSERT_TRUE(table.Open(OpenMode::kShared)) << table.error().driver_text;
  int visits = 0;
  EXPECT_FALSE(table.ReadKey("TESTE:PK_ID", [&](const Table::KeyEntry&) { return ++visits, true; }));
  EXPECT_EQ(table.error().number, kFileSystemError) << table.error().driver_text;
  EXPECT_NE(table.error().driver_text.find("Data corruption"), std::string::npos)
      << table.error().driver_text;
  EXPECT_LT(visits, kCount);
  // The table stays usable: another key's index is whole.
  visits = 0;
  EXPECT_TRUE(table.ReadKey("TESTE:K_NOME", [&](const Table::KeyEntry&) { return ++visits, true; }))
      << table.error().driver_text;
  EXPECT_EQ(visits, kCount);
}

INSTANTIATE_TEST_SUITE_P(PlainAndProtected, DamagedKeyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Protected") : std::string("Plain");
                         });

}  // namespace
}  // namespace tables
