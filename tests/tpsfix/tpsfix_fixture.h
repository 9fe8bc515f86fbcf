// Table files of generated documents and helpers to look into them, for the
// table tool's tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dictionary/declaracoes.h"
#include "tables/cipher_settings.h"
#include "tables/record.h"
#include "tables/table.h"
#include "tables/table_fixture.h"
#include "tpsfix/gerador_documentos.h"

namespace tpsfix::testing {

using tables::testing::ReadBytes;
using platform::testing::TempFolder;
using tables::testing::WriteBytes;

inline constexpr int kPagina = tables::kPageSize;

// NFe.tps with `quantos` NF-e of December 2026 (keys built).
inline void CriaNFe(const std::string& caminho, int quantos, std::uint64_t semente = 7) {
  const tables::TableDecl& decl = dictionary::DeclaracaoNFe();
  tables::Table tabela;
  tabela.Point(decl, caminho);
  ASSERT_TRUE(tabela.Create()) << tabela.error().driver_text;
  ASSERT_TRUE(tabela.Open(tables::OpenMode::kExclusive)) << tabela.error().driver_text;
  ASSERT_TRUE(tabela.BeginTransaction());
  GeradorDocumentos gerador(semente);
  tables::Record record(decl);
  for (int n = 1; n <= quantos; ++n) {
    ASSERT_TRUE(GeradorDocumentos::PreencheNFe(gerador.Novo(2026, 12, n), &record))
        << record.error();
    ASSERT_TRUE(tabela.Add(record)) << tabela.error().driver_text;
  }
  ASSERT_TRUE(tabela.Commit());
}

// Every record of a file by its access key (or, for tables without one, by
// record number as text), read in file order.
inline std::map<std::string, tables::Record> Registros(const tables::TableDecl& decl,
                                                       const std::string& caminho,
                                                       const std::string& campo_chave = {}) {
  std::map<std::string, tables::Record> registros;
  tables::Table tabela;
  tabela.Point(decl, caminho);
  EXPECT_TRUE(tabela.Open(tables::OpenMode::kSharedReadOnly))
      << caminho << ": " << tabela.error().driver_text;
  EXPECT_TRUE(tabela.SetOrder());
  tables::Record record(decl);
  while (tabela.Next(&record)) {
    const std::string chave = campo_chave.empty()
                                  ? std::to_string(tabela.current_record_number())
                                  : record.Clipped(campo_chave);
    registros.emplace(chave, record);
  }
  EXPECT_EQ(tabela.error().number, tables::kRecordNotAvailable) << tabela.error().driver_text;
  return registros;
}

// Flips bytes in the middle of page `pagina` (from 0) of a file.
inline void DanificaPagina(const std::string& caminho, std::size_t pagina) {
  std::string bytes = ReadBytes(caminho);
  ASSERT_LT((pagina + 1) * kPagina, bytes.size() + 1);
  for (std::size_t i = 300; i < 1300; ++i) bytes[pagina * kPagina + i] ^= 0x5A;
  WriteBytes(caminho, bytes);
}

}  // namespace tpsfix::testing
