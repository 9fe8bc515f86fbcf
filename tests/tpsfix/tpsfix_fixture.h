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

using tables::testing::DanificaPagina;
using tables::testing::ReadBytes;
using tables::testing::Registros;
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

}  // namespace tpsfix::testing
