// Table files are shared with computers whose programs were built on
// SQLCipher 3.4 and with people who inspect tables in Debian's sqlcipher
// shell: a protected file must open both ways.
#ifndef _WIN32  // the sqlcipher shell is a Linux program
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "table_fixture.h"
#include "tables/owner_password.h"
#include "tables/schema.h"
#include "tables/table.h"

namespace tables {
namespace {

using testing::ReadBytes;
using testing::SampleDecl;
using testing::TempFolder;
using testing::WriteBytes;

// SQLCipher 3.4's own settings for the family's files: key first, then the
// rounds and page size; attached files take the defaults.
std::string ShellKeySql() {
  return "PRAGMA key = " + QuoteText(CurrentOwnerPassword()) +
         ";\nPRAGMA kdf_iter = 4000;\nPRAGMA cipher_page_size = 4096;\n"
         "PRAGMA cipher_default_kdf_iter = 4000;\nPRAGMA cipher_default_page_size = 4096;\n";
}

// Runs the sqlcipher shell on file with the statements; what it printed (and
// its error output) in *output. False when the shell failed.
bool RunShell(const TempFolder& folder, const std::string& file, const std::string& sql,
              std::string* output) {
  const std::string script = folder / "script.sql";
  const std::string printed = folder / "printed.txt";
  WriteBytes(script, ShellKeySql() + sql);
  const std::string command =
      "sqlcipher -bail '" + file + "' < '" + script + "' > '" + printed + "' 2>&1";
  const int status = std::system(command.c_str());
  *output = ReadBytes(printed);
  return status == 0;
}

std::vector<std::string> Names(Table* table, const TableDecl& decl) {
  std::vector<std::string> names;
  EXPECT_TRUE(table->SetOrder()) << table->error().driver_text;
  Record record(decl);
  while (table->Next(&record)) names.push_back(record.Clipped("TESTE:NOME"));
  EXPECT_EQ(table->error().number, kRecordNotAvailable) << table->error().driver_text;
  return names;
}

class SqlcipherFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v sqlcipher > /dev/null"), 0)
        << "Debian's sqlcipher shell is needed (scripts/install-deps.sh installs it)";
  }

  void AddNamed(Table* table, int id, const std::string& name) {
    Record record(decl_);
    ASSERT_TRUE(record.SetInteger("TESTE:ID", id));
    ASSERT_TRUE(record.SetText("TESTE:NOME", name));
    ASSERT_TRUE(table->Add(record)) << table->error().driver_text;
  }

  TempFolder folder_;
  TableDecl decl_ = SampleDecl();
};

TEST_F(SqlcipherFormatTest, AFileTheEngineWroteOpensInTheSqlcipherShell) {
  const std::string path = folder_ / "Teste.tps";
  Table table;
  table.Point(decl_, path);
  ASSERT_TRUE(table.Create()) << table.error().driver_text;
  ASSERT_TRUE(table.Open(OpenMode::kShared)) << table.error().driver_text;
  AddNamed(&table, 1, "Ana");
  AddNamed(&table, 2, "Bruno");
  ASSERT_TRUE(table.Close());

  std::string output;
  ASSERT_TRUE(RunShell(folder_, path, "SELECT NOME FROM records ORDER BY _rec;\n", &output))
      << output;
  EXPECT_EQ(output, "Ana\nBruno\n");
}

TEST_F(SqlcipherFormatTest, AFileTheSqlcipherShellWroteOpensInTheEngine) {
  // The engine lays out an empty file (without keys: the shell has not the
  // engine's collations to maintain them); the shell adds records to it and
  // then writes a whole new file of it.
  const std::string path = folder_ / "Teste.tps";
  const std::string written = folder_ / "Escrito.tps";
  Table table;
  table.Point(decl_, path);
  ASSERT_TRUE(table.Create(/*with_keys=*/false)) << table.error().driver_text;

  std::string output;
  ASSERT_TRUE(RunShell(folder_, path,
                       "INSERT INTO records (ID, NOME) VALUES (7, 'Carla'), (8, 'Davi');\n"
                       "ATTACH " + QuoteText(written) + " AS escrito KEY " +
                           QuoteText(CurrentOwnerPassword()) + ";\n"
                           "SELECT sqlcipher_export('escrito');\nDETACH escrito;\n",
                       &output))
      << output;

  for (const std::string& file : {path, written}) {
    SCOPED_TRACE(file);
    Table reader;
    reader.Point(decl_, file);
    ASSERT_TRUE(reader.Open(OpenMode::kSharedReadOnly)) << reader.error().driver_text;
    EXPECT_EQ(Names(&reader, decl_), (std::vector<std::string>{"Carla", "Davi"}));
    EXPECT_TRUE(reader.CheckIntegrity()) << reader.error().driver_text;
  }
}

TEST_F(SqlcipherFormatTest, TheShellRefusesAFileUnderAnotherPassword) {
  // The check above is worth something only if the shell really decrypts:
  // a file under the earlier password must not read with the current one.
  const std::string path = folder_ / "Teste.tps";
  Table table;
  table.Point(decl_, path);
  table.SetPassword(EarlierOwnerPassword());
  ASSERT_TRUE(table.Create()) << table.error().driver_text;

  std::string output;
  EXPECT_FALSE(RunShell(folder_, path, "SELECT count(*) FROM records;\n", &output)) << output;
  EXPECT_NE(output.find("not a database"), std::string::npos) << output;
}

}  // namespace
}  // namespace tables
#endif
