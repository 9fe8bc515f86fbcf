// Field values as CSV text: every type reads back what it wrote, and values a
// field cannot hold are refused, never cut or wrapped.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tables/table_fixture.h"
#include "tables/field_text.h"

namespace tables {
namespace {

// Built once on the first call and shared by every test, so every Record here is made from one
// declaration object.
const tables::TableDecl& Decl() {
  static const tables::TableDecl decl = tables::testing::SampleDecl();
  return decl;
}

// A throwaway Record only serves to turn a field name into its index.
int Indice(const char* campo) { return tables::Record(Decl()).FieldIndex(campo); }

TEST(ValoresTest, EveryTypeReadsBackItsText) {
  struct Caso {
    const char* campo;
    const char* texto;
  };
  // Each text here is the form TextoDoCampo writes, so it must come back byte for byte: ISO dates,
  // times with or without hundredths, an empty date or time, and blobs as lower-case hex.
  const Caso casos[] = {
      {"TESTE:ID", "-2147483648"},
      {"TESTE:NOME", "João Ção"},
      {"TESTE:FLAG", "255"},
      {"TESTE:VALOR", "0.1"},
      {"TESTE:TOTAL", "-123456789012345.000001"},
      {"TESTE:DATA", "2024-02-29"},
      {"TESTE:DATA", ""},
      {"TESTE:HORA", "23:59:59.99"},
      {"TESTE:HORA", "00:00:00"},
      {"TESTE:HORA", ""},
      {"TESTE:OBS", "linha\r\ncom, vírgula"},
      {"TESTE:FOTO", "00ff7f80"},
  };
  for (const Caso& c : casos) {
    tables::Record record(Decl());
    std::string erro;
    ASSERT_TRUE(DefineCampoDoTexto(&record, Indice(c.campo), c.texto, &erro))
        << c.campo << " " << c.texto << ": " << erro;
    EXPECT_EQ(TextoDoCampo(record, Indice(c.campo)), c.texto) << c.campo;
  }
}

TEST(ValoresTest, DatesAndTimesAreTheFamilysDayNumbersAndTimeValues) {
  tables::Record record(Decl());
  std::string erro;
  // Day/month/year is taken as input besides the ISO form, and trailing blanks of a string are
  // dropped when it is written out.
  ASSERT_TRUE(DefineCampoDoTexto(&record, Indice("TESTE:DATA"), "18/12/2019", &erro)) << erro;
  EXPECT_EQ(record.Integer("TESTE:DATA"), 79978);
  ASSERT_TRUE(DefineCampoDoTexto(&record, Indice("TESTE:HORA"), "00:00:01", &erro)) << erro;
  EXPECT_EQ(record.Integer("TESTE:HORA"), 101);
  ASSERT_TRUE(DefineCampoDoTexto(&record, Indice("TESTE:NOME"), "abc   ", &erro)) << erro;
  EXPECT_EQ(TextoDoCampo(record, Indice("TESTE:NOME")), "abc");
}

TEST(ValoresTest, ValuesTheFieldCannotHoldAreRefusedAndLeaveItUnchanged) {
  struct Caso {
    const char* campo;
    const char* texto;
    const char* trecho;
  };
  // NOME holds 10 characters and OBS 20, counted as characters: eleven ç are 22 bytes yet are
  // refused as 11 characters. TOTAL allows 6 places, so a seventh is refused, never rounded.
  const Caso casos[] = {
      {"TESTE:NOME", "onze letras", "mais longo"},
      {"TESTE:NOME", "ççççççççççç", "11 caracteres"},
      {"TESTE:OBS", "vinte e uma letras!!!", "mais longo"},
      {"TESTE:NOME", "\xC3\x28", "UTF-8"},
      {"TESTE:FLAG", "256", "BYTE"},
      {"TESTE:FLAG", "-1", "BYTE"},
      {"TESTE:FLAG", "1.5", "inteiro"},
      {"TESTE:ID", "2147483648", "LONG"},
      {"TESTE:VALOR", "abc", "número"},
      {"TESTE:VALOR", "nan", "número"},
      {"TESTE:TOTAL", "1.0000001", "decimal"},
      {"TESTE:DATA", "2023-02-29", "inexistente"},
      {"TESTE:DATA", "2023-13-01", "inexistente"},
      {"TESTE:DATA", "1/2/2023", "formato"},
      {"TESTE:HORA", "24:00:00", "inexistente"},
      {"TESTE:HORA", "12:60", "inexistente"},
      {"TESTE:HORA", "12h30", "formato"},
      {"TESTE:FOTO", "abc", "ímpar"},
      {"TESTE:FOTO", "zz", "hexadecimal"},
  };
  for (const Caso& c : casos) {
    tables::Record record(Decl());
    // A copy taken before the call shows that a refusal leaves the whole record as it was.
    const tables::Record antes = record;
    std::string erro;
    EXPECT_FALSE(DefineCampoDoTexto(&record, Indice(c.campo), c.texto, &erro))
        << c.campo << " " << c.texto;
    EXPECT_NE(erro.find(c.trecho), std::string::npos) << c.texto << ": " << erro;
    EXPECT_EQ(record, antes) << c.texto;
  }
}

}  // namespace
}  // namespace tables
