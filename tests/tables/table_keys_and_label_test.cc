// Removing keys for a bulk load (and taking that back with the load), and
// reading the label a file stores without knowing its declaration.
#include <gtest/gtest.h>

#include "table_fixture.h"
#include "tables/owner_password.h"
#include "tables/table.h"

namespace tables {
namespace {

using testing::SampleDecl;
using testing::TempFolder;

class KeysAndLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_ / "Teste.tps";
    table_.Point(decl_, path_);
    ASSERT_TRUE(table_.Create()) << table_.error().driver_text;
    ASSERT_TRUE(table_.Open(OpenMode::kExclusive));
    ASSERT_TRUE(table_.Add(Make(1)));
  }

  Record Make(int id) {
    Record record(decl_);
    EXPECT_TRUE(record.SetInteger("TESTE:ID", id));
    return record;
  }

  TempFolder folder_;
  TableDecl decl_ = SampleDecl();
  std::string path_;
  Table table_;
};

TEST_F(KeysAndLabelTest, DroppedKeysLetRepeatedValuesInUntilTheyAreBuilt) {
  ASSERT_TRUE(table_.DropKeys()) << table_.error().driver_text;
  EXPECT_TRUE(table_.Add(Make(1))) << table_.error().driver_text;
  EXPECT_FALSE(table_.BuildKeys());
  EXPECT_EQ(table_.error().number, kDuplicateKey);
}

TEST_F(KeysAndLabelTest, DroppingKeysInsideATransactionIsTakenBackWithIt) {
  ASSERT_TRUE(table_.BeginTransaction());
  ASSERT_TRUE(table_.DropKeys()) << table_.error().driver_text;
  ASSERT_TRUE(table_.Add(Make(1)));
  ASSERT_TRUE(table_.Rollback());
  EXPECT_FALSE(table_.Add(Make(1)));
  EXPECT_EQ(table_.error().number, kDuplicateKey) << "the keys did not come back";

  // A failed build inside a transaction leaves the transaction usable.
  ASSERT_TRUE(table_.BeginTransaction());
  ASSERT_TRUE(table_.DropKeys());
  ASSERT_TRUE(table_.Add(Make(1)));
  EXPECT_FALSE(table_.BuildKeys());
  EXPECT_EQ(table_.error().number, kDuplicateKey);
  ASSERT_TRUE(table_.Add(Make(2))) << table_.error().driver_text;
  ASSERT_TRUE(table_.Commit()) << table_.error().driver_text;
  std::int64_t count = 0;
  ASSERT_TRUE(table_.Records(&count));
  EXPECT_EQ(count, 3);
}

// A load without keys whose rebuild failed leaves the file without them:
// every later open is told so, and nothing but such a load may write to it,
// as nothing would refuse another repeated value.
TEST_F(KeysAndLabelTest, KeysLeftUnbuiltAreNamedAndRefuseWritesUntilRebuilt) {
  ASSERT_TRUE(table_.DropKeys());
  ASSERT_TRUE(table_.Add(Make(1)));
  ASSERT_FALSE(table_.BuildKeys());
  ASSERT_TRUE(table_.Close());

  const std::vector<std::string> all_keys = {"TESTE:PK_ID", "TESTE:K_NOME", "TESTE:K_CNPJ",
                                             "TESTE:K_TOTAL", "TESTE:K_QUANDO"};
  for (OpenMode mode : {OpenMode::kShared, OpenMode::kExclusive}) {
    Table other;
    other.Point(decl_, path_);
    ASSERT_TRUE(other.Open(mode)) << other.error().driver_text;
    std::vector<std::string> missing;
    ASSERT_TRUE(other.MissingKeys(&missing)) << other.error().driver_text;
    EXPECT_EQ(missing, all_keys);
    EXPECT_FALSE(other.Add(Make(1)));
    EXPECT_EQ(other.error().number, kKeysNotBuilt);
    EXPECT_NE(other.error().driver_text.find("TESTE:PK_ID"), std::string::npos)
        << other.error().driver_text;
    Record record(decl_);
    ASSERT_TRUE(other.SetOrder());
    ASSERT_TRUE(other.Next(&record));
    EXPECT_FALSE(other.Put(record));
    EXPECT_EQ(other.error().number, kKeysNotBuilt);
  }
  std::int64_t count = 0;
  {
    Table other;
    other.Point(decl_, path_);
    ASSERT_TRUE(other.Open(OpenMode::kShared));
    ASSERT_TRUE(other.Records(&count));
    EXPECT_EQ(count, 2) << "a refused write changed the file";
  }

  // A load that drops the keys itself may add; once they are built again,
  // every open writes and the repeated value is refused.
  ASSERT_TRUE(table_.Open(OpenMode::kExclusive));
  ASSERT_TRUE(table_.DropKeys());
  ASSERT_TRUE(table_.Add(Make(2))) << table_.error().driver_text;
  ASSERT_TRUE(table_.SetOrder());
  Record record(decl_);
  ASSERT_TRUE(table_.Next(&record));
  ASSERT_TRUE(table_.Delete());
  ASSERT_TRUE(table_.BuildKeys()) << table_.error().driver_text;
  ASSERT_TRUE(table_.Close());
  Table other;
  other.Point(decl_, path_);
  ASSERT_TRUE(other.Open(OpenMode::kShared));
  std::vector<std::string> missing = {"x"};
  ASSERT_TRUE(other.MissingKeys(&missing));
  EXPECT_TRUE(missing.empty());
  EXPECT_TRUE(other.Add(Make(3))) << other.error().driver_text;
  EXPECT_FALSE(other.Add(Make(3)));
  EXPECT_EQ(other.error().number, kDuplicateKey);
}

// Open exclusively, reading in file order steps through one statement;
// changes between reads must still be seen as with a seek per record.
TEST_F(KeysAndLabelTest, ExclusiveReadingInFileOrderSeesChangesBetweenReads) {
  for (int id = 2; id <= 6; ++id) ASSERT_TRUE(table_.Add(Make(id)));
  ASSERT_TRUE(table_.SetOrder());
  Record record(decl_);
  std::vector<std::int64_t> seen;
  while (table_.Next(&record)) {
    const std::int64_t id = record.Integer("TESTE:ID");
    seen.push_back(id);
    if (id == 2) ASSERT_TRUE(table_.Delete());          // the current one goes
    if (id == 3) ASSERT_TRUE(table_.Add(Make(7)));      // a new last one is read too
    if (id == 4) {
      // Another record read meanwhile by key, then the following one changed.
      Record other = Make(5);
      ASSERT_TRUE(table_.Get("TESTE:PK_ID", &other));
      ASSERT_TRUE(other.SetText("TESTE:NOME", "mudado"));
      ASSERT_TRUE(table_.Put(other));
    }
    if (id == 5) EXPECT_EQ(record.Clipped("TESTE:NOME"), "mudado");
  }
  EXPECT_EQ(table_.error().number, kRecordNotAvailable) << table_.error().driver_text;
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7}));
  std::int64_t count = 0;
  ASSERT_TRUE(table_.Records(&count));
  EXPECT_EQ(count, 6);
  // A transaction committed in the middle of a reading does not end it.
  ASSERT_TRUE(table_.SetOrder());
  ASSERT_TRUE(table_.Next(&record));
  ASSERT_TRUE(table_.BeginTransaction());
  ASSERT_TRUE(table_.Delete());
  ASSERT_TRUE(table_.Commit());
  int rest = 0;
  while (table_.Next(&record)) ++rest;
  EXPECT_EQ(rest, 5);
}

TEST_F(KeysAndLabelTest, TheStoredLabelIsReadWithoutADeclaration) {
  table_.Close();
  std::string label;
  TableError error;
  ASSERT_TRUE(Table::ReadStoredLabel(path_, CurrentOwnerPassword(), &label, &error))
      << error.driver_text;
  EXPECT_EQ(label, "TESTE");
  EXPECT_TRUE(error.ok());

  struct Case {
    std::string path;
    std::string password;
    int number;
  };
  const std::string random = folder_ / "random.tps";
  testing::WriteBytes(random, std::string(8192, '\x5A'));
  const Case cases[] = {
      {path_, EarlierOwnerPassword(), kInvalidDataFile},
      {path_, "", kInvalidDataFile},
      {random, CurrentOwnerPassword(), kInvalidDataFile},
      {(folder_ / "missing.tps"), CurrentOwnerPassword(), kFileNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Table::ReadStoredLabel(c.path, c.password, &label, &error)) << c.path;
    EXPECT_EQ(error.number, c.number) << c.path << ": " << error.driver_text;
  }
}

}  // namespace
}  // namespace tables
