/*
 * Tests the schema helpers against the SampleDecl fixture: column naming and quoting,
 * CheckDeclaration's refusal of layouts it cannot build, and LayoutSignature's sensitivity to
 * stored attributes. Each case starts from a fresh SampleDecl, changes one thing and compares with
 * the untouched fixture.
 */
#include "tables/schema.h"

#include <gtest/gtest.h>

#include "table_fixture.h"

namespace tables {
namespace {

using testing::Field;
using testing::Key;
using testing::SampleDecl;

TEST(SchemaTest, ColumnNamesDropTheLabel) {
  const TableDecl decl = SampleDecl();
  // The label before the first colon is dropped and any later colon becomes an underscore, so
  // "TESTE:EMIT:CNPJ" gives "EMIT_CNPJ".
  EXPECT_EQ(ColumnName(decl, decl.fields[0]), "ID");
  EXPECT_EQ(ColumnName(decl, *decl.FindField("TESTE:EMIT:CNPJ")), "EMIT_CNPJ");
  // An embedded quote is doubled inside the surrounding quotes.
  EXPECT_EQ(QuoteIdentifier("A\"B"), "\"A\"\"B\"");
  EXPECT_EQ(QuoteText("it's"), "'it''s'");
}

TEST(SchemaTest, RefusesDeclarationsThatCannotBeLaidOut) {
  struct Case {
    const char* what;
    void (*change)(TableDecl*);
  };
  // "TESTE:EMIT_CNPJ" names the same column as "TESTE:EMIT:CNPJ", so the two fields collide.
  const Case cases[] = {
      {"two fields, one column",
       [](TableDecl* d) { d->fields.push_back(Field("TESTE:EMIT_CNPJ", FieldType::kLong)); }},
      {"key over a missing field",
       [](TableDecl* d) { d->keys.push_back(Key("TESTE:K_X", {"TESTE:X"})); }},
      {"key over a memo", [](TableDecl* d) { d->keys.push_back(Key("TESTE:K_M", {"TESTE:OBS"})); }},
      {"key without components", [](TableDecl* d) { d->keys.push_back(Key("TESTE:K_E", {})); }},
      {"key declared twice", [](TableDecl* d) { d->keys.push_back(d->keys[0]); }},
  };
  std::string why;
  // The unchanged fixture must pass first; otherwise the failures below would prove nothing.
  EXPECT_TRUE(CheckDeclaration(SampleDecl(), &why)) << why;
  for (const Case& c : cases) {
    TableDecl decl = SampleDecl();
    c.change(&decl);
    // Cleared so that the non-empty check reflects only this case's message.
    why.clear();
    EXPECT_FALSE(CheckDeclaration(decl, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(SchemaTest, SignatureChangesWithEveryStoredAttribute) {
  const std::string base = LayoutSignature(SampleDecl());
  void (*const changes[])(TableDecl*) = {
      [](TableDecl* d) { d->fields[1].size = 11; },
      [](TableDecl* d) { d->fields[4].places = 5; },
      [](TableDecl* d) { d->fields[2].type = FieldType::kLong; },
      [](TableDecl* d) { std::swap(d->fields[0], d->fields[2]); },
      [](TableDecl* d) { d->keys[1].nocase = false; },
      [](TableDecl* d) { d->keys[0].dup = true; },
      [](TableDecl* d) { d->keys[2].opt = false; },
      [](TableDecl* d) { d->keys.pop_back(); },
  };
  for (auto change : changes) {
    TableDecl decl = SampleDecl();
    change(&decl);
    // Each change alone must alter the signature, including a reordering of fields or removing a
    // key.
    EXPECT_NE(LayoutSignature(decl), base);
  }
  TableDecl described = SampleDecl();
  described.keys[0].description = "p/Id";  // no bearing on storage
  EXPECT_EQ(LayoutSignature(described), base);
}

}  // namespace
}  // namespace tables
