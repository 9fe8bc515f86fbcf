/*
 * Checks the byte width each field type is given and the lookups of a table declaration, which
 * find fields by whole name and the primary key by its flag rather than by its place in the list.
 */
#include "tables/declaration.h"

#include <gtest/gtest.h>

namespace tables {
namespace {

TEST(FieldWidthTest, WidthsOfEveryType) {
  struct Case {
    FieldType type;
    int size;
    int width;
  };
  // Strings are as wide as their size, and memos and blobs take no width whatever size they
  // declare. The three decimals match (size + 1) / 2 in integer division: 13 gives 7, 15 gives 8,
  // 21 gives 11.
  const Case cases[] = {
      {FieldType::kString, 44, 44}, {FieldType::kByte, 0, 1},     {FieldType::kLong, 0, 4},
      {FieldType::kReal, 0, 8},     {FieldType::kDecimal, 13, 7}, {FieldType::kDecimal, 15, 8},
      {FieldType::kDecimal, 21, 11}, {FieldType::kDate, 0, 4},    {FieldType::kTime, 0, 4},
      {FieldType::kMemo, 2000, 0},  {FieldType::kBlob, 0, 0},
  };
  for (const Case& c : cases) {
    FieldDecl field;
    field.type = c.type;
    field.size = c.size;
    EXPECT_EQ(FieldWidth(field), c.width) << static_cast<int>(c.type) << " size " << c.size;
  }
}

TEST(TableDeclTest, FindsFieldsAndPrimaryKey) {
  TableDecl decl;
  decl.label = "T";
  decl.fields = {{"T:A", FieldType::kLong}, {"T:EMIT:B", FieldType::kString, 10}};
  KeyDecl plain;
  plain.name = "T:K_B";
  plain.components = {"T:EMIT:B"};
  KeyDecl primary;
  primary.name = "T:PK_A";
  primary.components = {"T:A"};
  primary.primary = true;
  decl.keys = {plain, primary};

  ASSERT_NE(decl.FindField("T:EMIT:B"), nullptr);
  EXPECT_EQ(decl.FindField("T:EMIT:B")->size, 10);
  // Names match whole: T:B is not found though T:EMIT:B ends in B.
  EXPECT_EQ(decl.FindField("T:B"), nullptr);
  ASSERT_NE(decl.PrimaryKey(), nullptr);
  EXPECT_EQ(decl.PrimaryKey()->name, "T:PK_A");

  decl.keys.pop_back();
  EXPECT_EQ(decl.PrimaryKey(), nullptr);
}

}  // namespace
}  // namespace tables
