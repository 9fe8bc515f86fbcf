/*
 * Checks a Record against the sample declaration: the blank state a new or cleared record holds,
 * strings cut by characters and padded to their width, integers refused outside their field's
 * range, and decimals kept as exact text.
 */
#include "tables/record.h"

#include <gtest/gtest.h>

#include <cmath>

#include "table_fixture.h"

namespace tables {
namespace {

using testing::SampleDecl;

TEST(RecordTest, ClearedRecordHoldsBlanksAndZeros) {
  const TableDecl decl = SampleDecl();
  Record record(decl);
  // A new record holds strings padded with blanks to their size, decimals with all six places, an
  // empty memo and a zero date.
  EXPECT_EQ(record.Text("TESTE:NOME"), std::string(10, ' '));
  EXPECT_EQ(record.Text("TESTE:TOTAL"), "0.000000");
  EXPECT_EQ(record.Integer("TESTE:DATA"), 0);
  EXPECT_EQ(record.Text("TESTE:OBS"), "");

  ASSERT_TRUE(record.SetText("TESTE:NOME", "x"));
  ASSERT_TRUE(record.SetInteger("TESTE:ID", 5));
  record.Clear();
  EXPECT_EQ(record, Record(decl));
}

TEST(RecordTest, StringsAreCutByCharactersAndPadded) {
  const TableDecl decl = SampleDecl();
  Record record(decl);
  // SetText on a string keeps the first 10 characters and reports success, unlike
  // DefineCampoDoTexto, which refuses a longer text.
  ASSERT_TRUE(record.SetText("TESTE:NOME", "ÁÉÍÓÚçãõàü-além"));
  EXPECT_EQ(record.Clipped("TESTE:NOME"), "ÁÉÍÓÚçãõàü");
  ASSERT_TRUE(record.SetText("TESTE:NOME", "ab   "));
  EXPECT_EQ(record.Text("TESTE:NOME"), "ab        ");
  EXPECT_EQ(record.Clipped("TESTE:NOME"), "ab");
  ASSERT_TRUE(record.SetText("TESTE:OBS", std::string(25, 'm')));
  EXPECT_EQ(record.Text("TESTE:OBS"), std::string(20, 'm'));
}

TEST(RecordTest, RefusesValuesOutsideTheField) {
  const TableDecl decl = SampleDecl();
  struct Case {
    std::string field;
    std::int64_t value;
    bool ok;
  };
  const Case integers[] = {
      {"TESTE:FLAG", 255, true},          {"TESTE:FLAG", 256, false},
      {"TESTE:FLAG", -1, false},          {"TESTE:ID", 2147483647, true},
      {"TESTE:ID", -2147483648LL, true},  {"TESTE:ID", 2147483648LL, false},
      {"TESTE:ID", -2147483649LL, false}, {"TESTE:DATA", -1, false},
      {"TESTE:HORA", 8640000, true},      {"TESTE:HORA", 8640001, false},
  };
  // Each field first takes 7, so a refused value can be seen to leave it at 7; the error then
  // names the field.
  for (const Case& c : integers) {
    Record record(decl);
    ASSERT_TRUE(record.SetInteger(c.field, 7));
    EXPECT_EQ(record.SetInteger(c.field, c.value), c.ok) << c.field << " " << c.value;
    EXPECT_EQ(record.Integer(c.field), c.ok ? c.value : 7) << "a refused value leaves the field";
    if (!c.ok) {
      EXPECT_NE(record.error().find(c.field), std::string::npos);
    }
  }

  Record record(decl);
  EXPECT_FALSE(record.SetText("TESTE:FLAG", "256"));
  EXPECT_FALSE(record.SetText("TESTE:ID", "12abc"));
  EXPECT_FALSE(record.SetText("TESTE:VALOR", "abc"));
  EXPECT_FALSE(record.SetReal("TESTE:VALOR", std::nan("")));
  EXPECT_FALSE(record.SetReal("TESTE:TOTAL", 0.1));  // decimals take exact text
  EXPECT_FALSE(record.SetReal("TESTE:ID", 1.5));
  EXPECT_FALSE(record.SetText("TESTE:NADA", "x"));
}

TEST(RecordTest, DecimalsStayExact) {
  const TableDecl decl = SampleDecl();
  Record record(decl);
  ASSERT_TRUE(record.SetText("TESTE:TOTAL", "123456789012345.123456"));
  EXPECT_EQ(record.Text("TESTE:TOTAL"), "123456789012345.123456");
  // Integer gives the whole part of a decimal; a 16-digit whole part is refused and the old text
  // stays.
  EXPECT_EQ(record.Integer("TESTE:TOTAL"), 123456789012345);
  EXPECT_FALSE(record.SetText("TESTE:TOTAL", "1234567890123456"));
  EXPECT_EQ(record.Text("TESTE:TOTAL"), "123456789012345.123456");
  ASSERT_TRUE(record.SetInteger("TESTE:TOTAL", -42));
  EXPECT_EQ(record.Text("TESTE:TOTAL"), "-42.000000");
}

}  // namespace
}  // namespace tables
