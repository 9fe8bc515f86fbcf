// Every declaration of the dictionary makes a table file with exactly its
// fields, keys and memo fields, and the file opens again under its
// protection.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <set>

#include "dictionary/catalogo.h"
#include "dictionary/declaracoes.h"
#include "table_fixture.h"
#include "tables/schema.h"
#include "tables/table.h"

namespace tables {
namespace {

// Collects the dictionary's catalogue and appends the declaration DeclaracaoArqSmf returns, so
// that table is checked together with the catalogue's tables.
std::vector<const TableDecl*> AllDeclarations() {
  std::vector<const TableDecl*> all = dictionary::Catalogo();
  all.push_back(&dictionary::DeclaracaoArqSmf());
  return all;
}

struct Column {
  std::string name;
  std::string type;
};

struct Index {
  std::string name;
  bool unique = false;
  bool partial = false;
  std::vector<std::string> columns;
};

// Reads the columns and indexes of the records table of a plain file.
void Inspect(const std::string& path, std::vector<Column>* columns, std::vector<Index>* indexes) {
  // Opened read-only so the inspection cannot change the file; a failed ASSERT returns only from
  // this function, and the caller's size checks then fail.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA table_info(records)", -1, &statement, nullptr),
            SQLITE_OK);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    columns->push_back({reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, 2))});
  }
  sqlite3_finalize(statement);
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA index_list(records)", -1, &statement, nullptr),
            SQLITE_OK);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    Index index;
    index.name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    index.unique = sqlite3_column_int(statement, 2) != 0;
    index.partial = sqlite3_column_int(statement, 4) != 0;
    indexes->push_back(index);
  }
  sqlite3_finalize(statement);
  // Column names are read per index after the list is complete, since index_info needs the index's
  // name, quoted as an identifier.
  for (Index& index : *indexes) {
    const std::string sql = "PRAGMA index_info(" + QuoteIdentifier(index.name) + ")";
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      index.columns.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
}

TEST(CatalogueFilesTest, EveryDeclarationMakesAFileWithItsFieldsAndKeys) {
  testing::TempFolder folder;
  const std::vector<const TableDecl*> all = AllDeclarations();
  // A floor on the count keeps the loop from passing with an empty or truncated catalogue.
  ASSERT_GE(all.size(), 60u);
  for (const TableDecl* decl : all) {
    SCOPED_TRACE(decl->label);
    std::string why;
    ASSERT_TRUE(CheckDeclaration(*decl, &why)) << why;

    // A plain copy shows its structure to an ordinary SQLite connection.
    TableDecl plain = *decl;
    // Without a password the file is an ordinary SQLite database that Inspect can open with no
    // key.
    plain.password = false;
    const std::string plain_path = folder / (decl->label + ".plain");
    Table table;
    table.Point(plain, plain_path);
    ASSERT_TRUE(table.Create()) << table.error().driver_text;
    std::vector<Column> columns;
    std::vector<Index> indexes;
    Inspect(plain_path, &columns, &indexes);
    // One extra column precedes the declared fields, so field i is checked against column i + 1: a
    // declaration of 12 fields makes 13 columns.
    ASSERT_EQ(columns.size(), decl->fields.size() + 1);
    for (std::size_t i = 0; i < decl->fields.size(); ++i) {
      const FieldDecl& field = decl->fields[i];
      EXPECT_EQ(columns[i + 1].name, ColumnName(*decl, field)) << field.name;
      if (field.type == FieldType::kMemo) {
        EXPECT_EQ(columns[i + 1].type, "TEXT") << field.name;
      }
      if (field.type == FieldType::kBlob) {
        EXPECT_EQ(columns[i + 1].type, "BLOB") << field.name;
      }
    }
    // One index per key and nothing more: a DUP key gives a non-unique index, an OPT key a partial
    // one, with its columns in the key's component order.
    ASSERT_EQ(indexes.size(), decl->keys.size());
    for (const KeyDecl& key : decl->keys) {
      const Index* index = nullptr;
      for (const Index& candidate : indexes) {
        if (candidate.name == key.name) index = &candidate;
      }
      ASSERT_NE(index, nullptr) << key.name;
      EXPECT_EQ(index->unique, !key.dup) << key.name;
      EXPECT_EQ(index->partial, key.opt) << key.name;
      ASSERT_EQ(index->columns.size(), key.components.size()) << key.name;
      for (std::size_t i = 0; i < key.components.size(); ++i) {
        EXPECT_EQ(index->columns[i], ColumnName(*decl, *decl->FindField(key.components[i])));
      }
    }

    // The real file: protected unless the declaration says otherwise; a
    // record goes in and comes back by the primary key (an OPT key leaves
    // blank values out, so its components get a value).
    const std::string path = folder / (decl->catalogue_name.empty() ? decl->label + ".tps"
                                                                      : decl->catalogue_name);
    // The same Table object is pointed at the real file. A protected file does not begin with the
    // 15-byte SQLite header text, so whether it does must equal !password.
    table.Point(*decl, path);
    ASSERT_TRUE(table.Create()) << table.error().driver_text;
    const bool plain_file = testing::ReadBytes(path).substr(0, 15) == "SQLite format 3";
    EXPECT_EQ(plain_file, !decl->password);
    ASSERT_TRUE(table.Open(OpenMode::kShared)) << table.error().driver_text;
    Record record(*decl);
    const KeyDecl* primary = decl->PrimaryKey();
    // With no primary key the record goes in blank and no lookup follows.
    if (primary != nullptr) {
      for (const std::string& component : primary->components) {
        ASSERT_TRUE(record.SetText(component, "1")) << record.error();
      }
    }
    ASSERT_TRUE(table.Add(record)) << table.error().driver_text;
    if (primary != nullptr) {
      Record found(*decl);
      for (const std::string& component : primary->components) {
        ASSERT_TRUE(found.SetText(component, "1"));
      }
      // found carries only the key's components; Get fills the rest, which must equal what was
      // added.
      ASSERT_TRUE(table.Get(primary->name, &found)) << table.error().driver_text;
      EXPECT_EQ(found, record);
    }
    ASSERT_TRUE(table.Close());
  }
}

}  // namespace
}  // namespace tables
