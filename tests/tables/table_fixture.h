// Small declarations and file helpers for the table engine's tests.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "support/temp_folder.h"
#include "tables/cipher_settings.h"
#include "tables/declaration.h"
#include "tables/record.h"
#include "tables/table.h"

namespace tables::testing {

using platform::testing::TempFolder;

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline FieldDecl Field(std::string name, FieldType type, int size = 0, int places = 0) {
  FieldDecl field;
  field.name = std::move(name);
  field.type = type;
  field.size = size;
  field.places = places;
  return field;
}

inline KeyDecl Key(std::string name, std::vector<std::string> components) {
  KeyDecl key;
  key.name = std::move(name);
  key.components = std::move(components);
  return key;
}

// One field of every type and keys of every kind:
// PK_ID primary unique, K_NOME DUP NOCASE, K_CNPJ unique OPT, K_TOTAL DUP,
// K_QUANDO DUP over two components.
inline TableDecl SampleDecl() {
  TableDecl decl;
  decl.label = "TESTE";
  decl.catalogue_name = "Teste.tps";
  decl.file_name = "Teste.tps";
  decl.fields = {
      Field("TESTE:ID", FieldType::kLong),
      Field("TESTE:NOME", FieldType::kString, 10),
      Field("TESTE:FLAG", FieldType::kByte),
      Field("TESTE:VALOR", FieldType::kReal),
      Field("TESTE:TOTAL", FieldType::kDecimal, 21, 6),
      Field("TESTE:DATA", FieldType::kDate),
      Field("TESTE:HORA", FieldType::kTime),
      Field("TESTE:EMIT:CNPJ", FieldType::kString, 14),
      Field("TESTE:OBS", FieldType::kMemo, 20),
      Field("TESTE:FOTO", FieldType::kBlob),
  };
  int offset = 0;
  for (FieldDecl& field : decl.fields) {
    if (field.type == FieldType::kMemo || field.type == FieldType::kBlob) continue;
    field.offset = offset;
    offset += FieldWidth(field);
  }
  decl.record_bytes = offset;
  KeyDecl primary = Key("TESTE:PK_ID", {"TESTE:ID"});
  primary.primary = true;
  KeyDecl by_name = Key("TESTE:K_NOME", {"TESTE:NOME"});
  by_name.dup = true;
  by_name.nocase = true;
  KeyDecl by_cnpj = Key("TESTE:K_CNPJ", {"TESTE:EMIT:CNPJ"});
  by_cnpj.opt = true;
  KeyDecl by_total = Key("TESTE:K_TOTAL", {"TESTE:TOTAL"});
  by_total.dup = true;
  KeyDecl by_moment = Key("TESTE:K_QUANDO", {"TESTE:DATA", "TESTE:HORA"});
  by_moment.dup = true;
  decl.keys = {primary, by_name, by_cnpj, by_total, by_moment};
  return decl;
}

// Every record of a file by the value of campo_chave (or, when it is empty,
// by record number as text), read in file order.
inline std::map<std::string, Record> Registros(const TableDecl& decl, const std::string& caminho,
                                               const std::string& campo_chave = {}) {
  std::map<std::string, Record> registros;
  Table tabela;
  tabela.Point(decl, caminho);
  EXPECT_TRUE(tabela.Open(OpenMode::kSharedReadOnly))
      << caminho << ": " << tabela.error().driver_text;
  EXPECT_TRUE(tabela.SetOrder());
  Record record(decl);
  while (tabela.Next(&record)) {
    const std::string chave = campo_chave.empty()
                                  ? std::to_string(tabela.current_record_number())
                                  : record.Clipped(campo_chave);
    registros.emplace(chave, record);
  }
  EXPECT_EQ(tabela.error().number, kRecordNotAvailable) << tabela.error().driver_text;
  return registros;
}

// Flips bytes in the middle of page `pagina` (from 0) of a file.
inline void DanificaPagina(const std::string& caminho, std::size_t pagina) {
  std::string bytes = ReadBytes(caminho);
  ASSERT_LT((pagina + 1) * kPageSize, bytes.size() + 1);
  for (std::size_t i = 300; i < 1300; ++i) bytes[pagina * kPageSize + i] ^= 0x5A;
  WriteBytes(caminho, bytes);
}

}  // namespace tables::testing
