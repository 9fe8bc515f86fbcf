/*
 * Exercises the table engine on one file per test: creating and replacing it, opening it in each
 * mode, adding, reading by key or in file order, changing and deleting the current record,
 * building keys, the error numbers of failures, long and differently cased paths, and owner
 * passwords. The fixture creates an empty table in a fresh temporary folder before each test but
 * leaves it closed, so each test opens it in the mode it needs. Make builds records, AddAll adds
 * them, and ReadAll reads one field back through an order. The calls keep one order: Point, then
 * Create or Open, then the operations, with error() describing the last failure.
 */
#include "tables/table.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/file_system.h"
#include "table_fixture.h"
#include "tables/owner_password.h"

namespace tables {
namespace {

using testing::SampleDecl;
using testing::TempFolder;

class TableTest : public ::testing::Test {
 protected:
  // A failed Create stops the test here, before its body runs against a missing file.
  void SetUp() override {
    path_ = folder_ / "Teste.tps";
    table_.Point(decl_, path_);
    ASSERT_TRUE(table_.Create()) << table_.error().driver_text;
  }

  // Fields left to the defaults get an empty CNPJ and a total of "0". EXPECT is used rather than
  // ASSERT because gtest's ASSERT macros only compile in functions returning void.
  Record Make(int id, const std::string& nome, const std::string& cnpj = "",
              const std::string& total = "0") {
    Record record(decl_);
    EXPECT_TRUE(record.SetInteger("TESTE:ID", id));
    EXPECT_TRUE(record.SetText("TESTE:NOME", nome));
    EXPECT_TRUE(record.SetText("TESTE:EMIT:CNPJ", cnpj));
    EXPECT_TRUE(record.SetText("TESTE:TOTAL", total));
    return record;
  }

  // A failed ASSERT here returns from AddAll only; the calling test goes on, but it is already
  // marked failed.
  void AddAll(const std::vector<Record>& records) {
    for (const Record& record : records) {
      ASSERT_TRUE(table_.Add(record)) << table_.error().driver_text;
    }
  }

  // Field values of records read in the given order ("" = file order).
  std::vector<std::string> ReadAll(const std::string& key, const std::string& field) {
    // Values come back clipped, so padded text compares as written. An empty key reads in file
    // order.
    std::vector<std::string> values;
    EXPECT_TRUE(table_.SetOrder(key)) << table_.error().driver_text;
    Record record(decl_);
    while (table_.Next(&record)) values.push_back(record.Clipped(field));
    // Next also returns false on a real error; this check tells the normal end of the data from
    // such an error.
    EXPECT_EQ(table_.error().number, kRecordNotAvailable) << table_.error().driver_text;
    return values;
  }

  TempFolder folder_;
  TableDecl decl_ = SampleDecl();
  std::string path_;
  Table table_;
};

TEST_F(TableTest, EveryFieldTypeSurvivesAddCloseAndGet) {
  Record written(decl_);
  // The smallest 32-bit signed value, which tests the lower bound of the integer field.
  ASSERT_TRUE(written.SetInteger("TESTE:ID", -2147483648LL));
  ASSERT_TRUE(written.SetText("TESTE:NOME", "João da Silva"));  // cut at 10 characters
  ASSERT_TRUE(written.SetInteger("TESTE:FLAG", 255));
  ASSERT_TRUE(written.SetReal("TESTE:VALOR", 0.1));
  ASSERT_TRUE(written.SetText("TESTE:TOTAL", "123456789012345.123456"));
  ASSERT_TRUE(written.SetInteger("TESTE:DATA", 0));
  ASSERT_TRUE(written.SetInteger("TESTE:HORA", 8640000));
  ASSERT_TRUE(written.SetText("TESTE:EMIT:CNPJ", "  12.345  "));
  ASSERT_TRUE(written.SetText("TESTE:OBS", "linha 1\r\nlinha 2 é"));
  // The length 7 is given explicitly, so the string keeps its embedded NUL bytes instead of
  // stopping at the first one.
  ASSERT_TRUE(written.SetText("TESTE:FOTO", std::string("\0\x01\xff\0bin", 7)));

  ASSERT_TRUE(table_.Open(OpenMode::kShared)) << table_.error().driver_text;
  ASSERT_TRUE(table_.Add(written)) << table_.error().driver_text;
  ASSERT_TRUE(table_.Close());

  // Reopening read-only proves the record reached the file, not just the open connection.
  ASSERT_TRUE(table_.Open(OpenMode::kSharedReadOnly)) << table_.error().driver_text;
  Record read(decl_);
  // Get finds the record through the key values already set in the record it is given, here only
  // the ID.
  ASSERT_TRUE(read.SetInteger("TESTE:ID", -2147483648LL));
  ASSERT_TRUE(table_.Get("TESTE:PK_ID", &read)) << table_.error().driver_text;
  // Whole-record equality covers the fields not checked one by one below.
  EXPECT_EQ(read, written);
  EXPECT_EQ(read.Text("TESTE:NOME"), "João da Si");
  EXPECT_EQ(read.Text("TESTE:EMIT:CNPJ"), "  12.345      ");  // leading blanks kept, padded to 14
  EXPECT_EQ(read.Real("TESTE:VALOR"), 0.1);
  EXPECT_EQ(read.Text("TESTE:TOTAL"), "123456789012345.123456");
  EXPECT_EQ(read.Text("TESTE:FOTO"), std::string("\0\x01\xff\0bin", 7));
  EXPECT_EQ(read.Text("TESTE:OBS"), "linha 1\r\nlinha 2 é");
}

// Folders of the installation may be deep: paths of 500 to 1000 characters,
// beyond what SQLite keeps of a path, work like short ones, journal included.
TEST_F(TableTest, FilesWithLongPathsAreCreatedWrittenAndReadBack) {
  // For 521: if the loop leaves the folder at 420 characters, falta = 521 - 420 - 1 - 10 = 90, and
  // the folder plus "/" plus 90 'q's plus "/Teste.tps" comes to 521. The temporary folder's path
  // must be well under 480 characters for falta to stay positive.
  for (const std::size_t tamanho : {480u, 521u, 1000u}) {
    std::string pasta = platform::JoinPath(folder_.path(), std::to_string(tamanho));
    ASSERT_TRUE(platform::MakeDirectory(pasta).ok()) << pasta;
    // Segments are added while another separator plus 100 characters would still leave room for
    // the final folder and the file name.
    while (pasta.size() + 1 + 100 < tamanho) {
      pasta = platform::JoinPath(pasta, std::string(100, 'p'));
      ASSERT_TRUE(platform::MakeDirectory(pasta).ok()) << pasta;
    }
    const std::size_t falta = tamanho - pasta.size() - 1 - std::string("/Teste.tps").size();
    pasta = platform::JoinPath(pasta, std::string(falta, 'q'));
    ASSERT_TRUE(platform::MakeDirectory(pasta).ok()) << pasta;
    const std::string arquivo = platform::JoinPath(pasta, "Teste.tps");
    // This confirms the arithmetic above before the engine is tried.
    ASSERT_EQ(arquivo.size(), tamanho);

    Table longa;
    longa.Point(decl_, arquivo);
    ASSERT_TRUE(longa.CreateIfAbsent()) << tamanho << ": " << longa.error().driver_text;
    ASSERT_TRUE(longa.Open(OpenMode::kShared)) << tamanho << ": " << longa.error().driver_text;
    ASSERT_TRUE(longa.Add(Make(1, "um"))) << longa.error().driver_text;
    ASSERT_TRUE(longa.Close());
    ASSERT_TRUE(longa.Open(OpenMode::kSharedReadOnly)) << longa.error().driver_text;
    Record lido(decl_);
    ASSERT_TRUE(lido.SetInteger("TESTE:ID", 1));
    ASSERT_TRUE(longa.Get("TESTE:PK_ID", &lido)) << longa.error().driver_text;
    EXPECT_EQ(lido.Clipped("TESTE:NOME"), "um");
    ASSERT_TRUE(longa.Close());
    // Nothing but the table is left in its folder.
    std::vector<platform::DirEntry> entradas;
    // Exactly one entry shows that nothing else, such as a journal, stays beside the table after
    // Close.
    ASSERT_TRUE(platform::ListDirectory(pasta, "*", platform::ListWhat::kFilesAndFolders,
                                        &entradas)
                    .ok());
    ASSERT_EQ(entradas.size(), 1u) << tamanho;
    EXPECT_EQ(entradas[0].name, "Teste.tps");
  }
}

// Get makes the found record current, and Put and Delete then act on that current record.
TEST_F(TableTest, PutAndDeleteWorkOnTheCurrentRecord) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  AddAll({Make(1, "um"), Make(2, "dois"), Make(3, "três")});

  Record record = Make(2, "");
  ASSERT_TRUE(table_.Get("TESTE:PK_ID", &record));
  EXPECT_EQ(record.Clipped("TESTE:NOME"), "dois");
  ASSERT_TRUE(record.SetText("TESTE:NOME", "DOIS"));
  ASSERT_TRUE(table_.Put(record)) << table_.error().driver_text;

  record = Make(1, "");
  ASSERT_TRUE(table_.Get("TESTE:PK_ID", &record));
  ASSERT_TRUE(table_.Delete());
  // After a Delete there is no current record, so a second Delete is refused instead of removing
  // another record.
  EXPECT_FALSE(table_.Delete());
  EXPECT_EQ(table_.error().number, kRecordNotAvailable);

  EXPECT_EQ(ReadAll("", "TESTE:NOME"), (std::vector<std::string>{"DOIS", "três"}));
  record = Make(1, "");
  EXPECT_FALSE(table_.Get("TESTE:PK_ID", &record));
  EXPECT_EQ(table_.error().number, kRecordNotFound);
  std::int64_t count = 0;
  ASSERT_TRUE(table_.Records(&count));
  EXPECT_EQ(count, 2);
}

// The second refused Add collides on the CNPJ key, not on the ID, so every unique key is checked.
// A count of 1 shows that neither refused Add wrote anything.
TEST_F(TableTest, AddingADuplicateOfAUniqueKeyFailsWith40) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  AddAll({Make(1, "a", "111")});
  EXPECT_FALSE(table_.Add(Make(1, "b")));
  EXPECT_EQ(table_.error().number, kDuplicateKey);
  EXPECT_EQ(table_.error().text, "Creates Duplicate Key");
  EXPECT_EQ(table_.error().file, path_);
  EXPECT_FALSE(table_.Add(Make(2, "c", "111")));
  EXPECT_EQ(table_.error().number, kDuplicateKey);
  std::int64_t count = 0;
  ASSERT_TRUE(table_.Records(&count));
  EXPECT_EQ(count, 1);
}

TEST_F(TableTest, OptKeyLeavesBlankRecordsOut) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  // Two blank values in a unique OPT key are allowed: neither is in the key.
  AddAll({Make(1, "a", ""), Make(2, "b", "222"), Make(3, "c", "   "), Make(4, "d", "111")});
  // Only "111" (id 4, "d") and "222" (id 2, "b") are in the key. The all-blank "   " counts as
  // blank, just like "".
  EXPECT_EQ(ReadAll("TESTE:K_CNPJ", "TESTE:NOME"), (std::vector<std::string>{"d", "b"}));
  Record blank = Make(0, "", "");
  // A blank value cannot be found through the key, because blank records were never put into it.
  EXPECT_FALSE(table_.Get("TESTE:K_CNPJ", &blank));
  EXPECT_EQ(table_.error().number, kRecordNotFound);
  EXPECT_FALSE(table_.Add(Make(5, "e", "222")));
  EXPECT_EQ(table_.error().number, kDuplicateKey);
}

TEST_F(TableTest, NocaseKeyFoldsAccentedLettersToo) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  // "JOSÉ" and "josé" are equal under the key, so Get and the reading below order them by file
  // order.
  AddAll({Make(1, "JOSÉ"), Make(2, "ana"), Make(3, "Bia"), Make(4, "josé")});
  Record wanted = Make(0, "josé");
  ASSERT_TRUE(table_.Get("TESTE:K_NOME", &wanted)) << table_.error().driver_text;
  EXPECT_EQ(wanted.Integer("TESTE:ID"), 1);  // the first of equal values in key order
  EXPECT_EQ(ReadAll("TESTE:K_NOME", "TESTE:NOME"),
            (std::vector<std::string>{"ana", "Bia", "JOSÉ", "josé"}));
}

TEST_F(TableTest, DecimalKeyOrdersByValue) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  // A text comparison would put "10" before "9.5". The expected order compares the values as
  // numbers.
  AddAll({Make(1, "dez", "", "10"), Make(2, "nove", "", "9.5"), Make(3, "menos", "", "-1"),
          Make(4, "grande", "", "123456789012345.123456"), Make(5, "zero", "", "0")});
  EXPECT_EQ(ReadAll("TESTE:K_TOTAL", "TESTE:NOME"),
            (std::vector<std::string>{"menos", "zero", "nove", "dez", "grande"}));
  // "9.50" equals the stored 9.5 as a number, so Get finds id 2 although the text differs.
  Record wanted = Make(0, "", "", "9.50");
  ASSERT_TRUE(table_.Get("TESTE:K_TOTAL", &wanted));
  EXPECT_EQ(wanted.Integer("TESTE:ID"), 2);
}

TEST_F(TableTest, KeyOfTwoComponentsOrdersByBothThenByFileOrder) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  // Sorting (DATA, HORA) gives (1,3)=r5, (1,9)=r2, (1,9)=r4, (2,1)=r3, (2,5)=r1, (3,0)=r6. The two
  // (1,9) records keep their file order.
  const int moments[][2] = {{2, 5}, {1, 9}, {2, 1}, {1, 9}, {1, 3}, {3, 0}};
  int id = 0;
  for (const auto& moment : moments) {
    ++id;
    Record record = Make(id, "r" + std::to_string(id));
    ASSERT_TRUE(record.SetInteger("TESTE:DATA", moment[0]));
    ASSERT_TRUE(record.SetInteger("TESTE:HORA", moment[1]));
    AddAll({record});
  }
  EXPECT_EQ(ReadAll("TESTE:K_QUANDO", "TESTE:NOME"),
            (std::vector<std::string>{"r5", "r2", "r4", "r3", "r1", "r6"}));
}

// The refused Put must leave both records as they were. Reading by the primary key still finds
// "um" and "dois" unchanged.
TEST_F(TableTest, PutThatDuplicatesAUniqueKeyFailsAndKeepsTheRecord) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  AddAll({Make(1, "um"), Make(2, "dois")});
  Record record = Make(2, "");
  ASSERT_TRUE(table_.Get("TESTE:PK_ID", &record));
  ASSERT_TRUE(record.SetInteger("TESTE:ID", 1));
  EXPECT_FALSE(table_.Put(record));
  EXPECT_EQ(table_.error().number, kDuplicateKey);
  EXPECT_EQ(ReadAll("TESTE:PK_ID", "TESTE:NOME"), (std::vector<std::string>{"um", "dois"}));
}

TEST_F(TableTest, ReadingInOrderGoesOnAfterDeletingTheCurrentRecord) {
  // The duplicate sweep deletes records while it reads them in file order.
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  AddAll({Make(1, "a"), Make(2, "b"), Make(3, "c"), Make(4, "d")});
  ASSERT_TRUE(table_.SetOrder());
  Record record(decl_);
  std::vector<std::string> seen;
  while (table_.Next(&record)) {
    seen.push_back(record.Clipped("TESTE:NOME"));
    // Records with even ids are deleted while they are current. Since every name is still seen,
    // Next goes on from a deleted record to the one after it.
    if (record.Integer("TESTE:ID") % 2 == 0) {
      ASSERT_TRUE(table_.Delete());
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(ReadAll("", "TESTE:NOME"), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(ReadAll("TESTE:K_NOME", "TESTE:NOME"), (std::vector<std::string>{"a", "c"}));
}

TEST_F(TableTest, DuplicatesLoadedWithoutKeysFailTheKeyBuildWith40) {
  // Create replaces the fixture's file with one that has no keys, so the repeated ID 1 is accepted
  // below.
  ASSERT_TRUE(table_.Create(/*with_keys=*/false)) << table_.error().driver_text;
  ASSERT_TRUE(table_.Open(OpenMode::kExclusive));
  ASSERT_TRUE(table_.BeginTransaction());
  AddAll({Make(1, "primeiro"), Make(2, "outro"), Make(1, "segundo")});
  ASSERT_TRUE(table_.Commit());

  ASSERT_TRUE(table_.Send("FULLBUILD=on"));
  EXPECT_FALSE(table_.BuildKeys());
  EXPECT_EQ(table_.error().number, kDuplicateKey);
  // The failure names the key that could not be built, so the caller knows which values to clean
  // up.
  EXPECT_NE(table_.error().driver_text.find("TESTE:PK_ID"), std::string::npos)
      << table_.error().driver_text;
  // A failed build leaves every loaded record in place, the duplicate included.
  EXPECT_EQ(ReadAll("", "TESTE:NOME"), (std::vector<std::string>{"primeiro", "outro", "segundo"}));

  // The later copy goes, then the keys build and hold.
  Record later = Make(1, "");
  ASSERT_TRUE(table_.SetOrder());
  while (table_.Next(&later)) {
    if (later.Clipped("TESTE:NOME") == "segundo") {
      ASSERT_TRUE(table_.Delete());
    }
  }
  ASSERT_TRUE(table_.BuildKeys()) << table_.error().driver_text;
  // ID 2 already belongs to "outro", so a refused Add shows the rebuilt keys are in force again.
  EXPECT_FALSE(table_.Add(Make(2, "de novo")));
  EXPECT_EQ(table_.error().number, kDuplicateKey);
  EXPECT_EQ(ReadAll("TESTE:PK_ID", "TESTE:NOME"), (std::vector<std::string>{"primeiro", "outro"}));
}

TEST_F(TableTest, KeysAreBuiltOnlyWithTheFileOpenExclusively) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  EXPECT_FALSE(table_.BuildKeys());
  // The rule holds even in a shared open where this object is the only user of the file.
  EXPECT_EQ(table_.error().number, kAccessDenied);
}

TEST_F(TableTest, InstructionsOtherThanFullbuildAreRefused) {
  EXPECT_TRUE(table_.Send("FULLBUILD=on"));
  // Case and surrounding blanks do not matter, but the value must be on or off, and an unknown
  // instruction is refused.
  EXPECT_TRUE(table_.Send(" fullbuild = OFF "));
  EXPECT_FALSE(table_.Send("FULLBUILD=maybe"));
  EXPECT_EQ(table_.error().number, kInvalidParameter);
  EXPECT_FALSE(table_.Send("TURBO=on"));
}

TEST_F(TableTest, ReadOnlyOpenRefusesChanges) {
  ASSERT_TRUE(table_.Open(OpenMode::kSharedReadOnly));
  EXPECT_FALSE(table_.Add(Make(1, "a")));
  EXPECT_EQ(table_.error().number, kAccessDenied);
}

// With nothing open, Add fails with kFileNotOpen. The refused second Open leaves the first one
// open, and an unknown key name is a parameter error.
TEST_F(TableTest, OperationsOnAClosedOrAlreadyOpenFileFail) {
  EXPECT_FALSE(table_.Add(Make(1, "a")));
  EXPECT_EQ(table_.error().number, kFileNotOpen);
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  EXPECT_FALSE(table_.Open(OpenMode::kShared));
  EXPECT_EQ(table_.error().number, kFileAlreadyOpen);
  EXPECT_TRUE(table_.is_open());
  EXPECT_FALSE(table_.SetOrder("TESTE:NO_SUCH_KEY"));
  EXPECT_EQ(table_.error().number, kInvalidParameter);
}

// Held without being opened, the file keeps every other open out, even of a
// damaged file, and can still be renamed, as a repair puts its saved copy
// aside; a file another open has cannot be held.
TEST_F(TableTest, AHeldFileKeepsOtherOpensOutAndCanBeRenamed) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  AddAll({Make(1, "a")});
  ASSERT_TRUE(table_.Close());
  {
    Table reader;
    reader.Point(decl_, path_);
    ASSERT_TRUE(reader.Open(OpenMode::kSharedReadOnly));
    Table holder;
    holder.Point(decl_, path_);
    // An open read-only reader is enough to stop the hold.
    EXPECT_FALSE(holder.HoldExclusively());
    EXPECT_EQ(holder.error().number, kAccessDenied);
  }

  Table holder;
  holder.Point(decl_, path_);
  ASSERT_TRUE(holder.HoldExclusively()) << holder.error().driver_text;
  // A second hold by the same object fails as already open, not as access denied.
  EXPECT_FALSE(holder.HoldExclusively());
  EXPECT_EQ(holder.error().number, kFileAlreadyOpen);
  for (const OpenMode mode : {OpenMode::kSharedReadOnly, OpenMode::kShared, OpenMode::kExclusive}) {
    EXPECT_FALSE(table_.Open(mode));
    EXPECT_EQ(table_.error().number, kAccessDenied);
  }
  const std::string aside = folder_ / "Teste.tps.001";
  // The rename succeeds while the file is held, which is what a repair needs to put the file
  // aside.
  ASSERT_TRUE(platform::RenameFile(path_, aside, platform::DefaultFileSystem()).ok());
  ASSERT_TRUE(holder.Close());

  Table moved;
  moved.Point(decl_, aside);
  // The renamed file opens normally with its record, so holding and renaming changed nothing
  // inside it.
  ASSERT_TRUE(moved.Open(OpenMode::kExclusive)) << moved.error().driver_text;
  std::int64_t count = 0;
  ASSERT_TRUE(moved.Records(&count));
  EXPECT_EQ(count, 1);
}

TEST_F(TableTest, MissingFileIsError2MissingFolder3AndAFolder5) {
  Table missing;
  missing.Point(decl_, (folder_ / "Nada.tps"));
  EXPECT_FALSE(missing.Open(OpenMode::kShared));
  EXPECT_EQ(missing.error().number, kFileNotFound);
  EXPECT_EQ(missing.error().text, "File Not Found");
  EXPECT_EQ(missing.error().file, (folder_ / "Nada.tps"));

  // Create fails when a folder in the path is missing; it does not make the folders.
  missing.Point(decl_, (folder_ / "sem/pasta/Nada.tps"));
  EXPECT_FALSE(missing.Create());
  EXPECT_EQ(missing.error().number, kPathNotFound);

  // A folder under the table's name is neither opened nor replaced.
  std::filesystem::create_directory((folder_ / "Pasta.tps"));
  missing.Point(decl_, (folder_ / "Pasta.tps"));
  EXPECT_FALSE(missing.Open(OpenMode::kShared));
  EXPECT_EQ(missing.error().number, kAccessDenied);
  EXPECT_FALSE(missing.Create());
  EXPECT_EQ(missing.error().number, kAccessDenied);
  EXPECT_TRUE(std::filesystem::is_directory((folder_ / "Pasta.tps")));
}

// Open compares the declaration stored in the file with the one it is given. A different label, a
// different field size or a key's NOCASE flag each count as another layout.
TEST_F(TableTest, AnotherLayoutUnderTheNameIsError47) {
  struct Case {
    const char* what;
    void (*change)(TableDecl*);
  };
  const Case cases[] = {
      {"another table", [](TableDecl* d) { d->label = "OUTRA"; }},
      {"a longer string", [](TableDecl* d) { d->fields[1].size = 11; }},
      {"a key without NOCASE", [](TableDecl* d) { d->keys[1].nocase = false; }},
  };
  for (const Case& c : cases) {
    TableDecl other = SampleDecl();
    c.change(&other);
    Table table;
    table.Point(other, path_);
    EXPECT_FALSE(table.Open(OpenMode::kShared)) << c.what;
    EXPECT_EQ(table.error().number, kInvalidRecordDeclaration) << c.what;
    EXPECT_EQ(table.error().text, "Invalid Record Declaration");
  }
}

TEST_F(TableTest, CreateReplacesAFileNobodyHasOpen) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  AddAll({Make(1, "a")});
  ASSERT_TRUE(table_.Close());
  // Create empties a closed file. The directory count after Close shows that no side files remain.
  ASSERT_TRUE(table_.Create());
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  std::int64_t count = -1;
  ASSERT_TRUE(table_.Records(&count));
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(table_.Close());
  // Only the table itself is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                          std::filesystem::directory_iterator()),
            1);

  Table holder;
  holder.Point(decl_, path_);
  // A read-only open elsewhere is enough to stop Create from replacing the file.
  ASSERT_TRUE(holder.Open(OpenMode::kSharedReadOnly));
  EXPECT_FALSE(table_.Create());
  EXPECT_EQ(table_.error().number, kAccessDenied);
}

TEST_F(TableTest, NamesWrittenInAnotherCaseFindTheFile) {
  ASSERT_TRUE(table_.Open(OpenMode::kShared));
  AddAll({Make(1, "a")});
  ASSERT_TRUE(table_.Close());
  Table other;
  // The name differs only in case, yet the open reaches the existing file with its record.
  other.Point(decl_, (folder_ / "TESTE.TPS"));
  ASSERT_TRUE(other.Open(OpenMode::kShared)) << other.error().driver_text;
  std::int64_t count = 0;
  ASSERT_TRUE(other.Records(&count));
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(other.Close());
  ASSERT_TRUE(other.Create());  // replaces the file instead of adding a second one
  // One file of that name, with the case it had, also where names match
  // without regard to case.
  std::vector<platform::DirEntry> found;
  // The lowercase pattern finds one entry, still named with the case it was created with.
  ASSERT_TRUE(platform::ListDirectory(folder_.path(), "teste.tps", platform::ListWhat::kFilesOnly, &found).ok());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "Teste.tps");
}

TEST_F(TableTest, ProtectedFilesAreEncryptedAndPlainOnesAreNot) {
  // A plain SQLite file begins with the text "SQLite format 3". The protected file must not, since
  // its content is encrypted.
  EXPECT_NE(testing::ReadBytes(path_).substr(0, 15), "SQLite format 3");

  TableDecl plain = SampleDecl();
  plain.password = false;
  Table email;
  email.Point(plain, (folder_ / "Email.tps"));
  ASSERT_TRUE(email.Create());
  EXPECT_EQ(testing::ReadBytes((folder_ / "Email.tps")).substr(0, 15), "SQLite format 3");
  ASSERT_TRUE(email.Open(OpenMode::kShared)) << email.error().driver_text;
}

TEST_F(TableTest, WrongOwnerPasswordIsError36AndTheFileStaysAsItWas) {
  const std::string before = testing::ReadBytes(path_);
  Table other;
  other.Point(decl_, path_);
  other.SetPassword(EarlierOwnerPassword());
  // The failed open must not change the file; the byte comparison below checks that.
  EXPECT_FALSE(other.Open(OpenMode::kShared));
  EXPECT_EQ(other.error().number, kInvalidDataFile);
  EXPECT_EQ(other.error().text, "Invalid Data File");
  EXPECT_NE(other.error().driver_text.find("password"), std::string::npos);
  EXPECT_EQ(testing::ReadBytes(path_), before);
}

TEST_F(TableTest, AFileOfTheEarlierPasswordIsConvertedToTheCurrentOne) {
  // With equal passwords the conversion below would prove nothing.
  ASSERT_NE(CurrentOwnerPassword(), EarlierOwnerPassword());
  table_.SetPassword(EarlierOwnerPassword());
  ASSERT_TRUE(table_.Create());
  ASSERT_TRUE(table_.Open(OpenMode::kExclusive));
  AddAll({Make(7, "antigo")});
  // After the change, a Table opened without SetPassword reads the file, so the current password
  // is the one used by default.
  ASSERT_TRUE(table_.ChangePassword(CurrentOwnerPassword())) << table_.error().driver_text;
  ASSERT_TRUE(table_.Close());

  Table current;
  current.Point(decl_, path_);
  ASSERT_TRUE(current.Open(OpenMode::kShared)) << current.error().driver_text;
  Record record = Make(7, "");
  ASSERT_TRUE(current.Get("TESTE:PK_ID", &record));
  EXPECT_EQ(record.Clipped("TESTE:NOME"), "antigo");
}

TEST(OwnerPasswordTest, PasswordsTravelOnACommandLine) {
  for (const std::string& password : {CurrentOwnerPassword(), EarlierOwnerPassword()}) {
    EXPECT_GE(password.size(), 12u);
    for (char c : password) {
      // The cast to unsigned char is needed because std::isalnum is undefined for negative values
      // other than EOF.
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-') << password;
    }
  }
}

}  // namespace
}  // namespace tables
