// A data folder with small real tables, the conversion record and a launcher
// that only records what it was asked to start, for the tests of the data
// conversions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "installation/conversoes.h"
#include "tables/record.h"
#include "tables/table.h"
#include "support/utilitario_fixture.h"

namespace installation::testing {

using namespace test_support;

// Field values of one record by full field name; fields left out are blank.
using Campos = std::map<std::string, std::string>;

struct Lancamento {
  std::string sistema;
  std::string parametros;
  bool espera = false;
  bool operator==(const Lancamento&) const = default;
};

class ConversoesTest : public UtilitarioTest {
 protected:
  ConversoesTest() {
    glo.PastaDados = pasta / "Dados";
    EXPECT_TRUE(platform::MakeDirectory(glo.PastaDados).ok());
    glo.Sistema = "Tabwarden Files";
  }

  // A conversion object as the start-up makes it; executar is the
  // command-line parameter of that name.
  Conversoes Novo(std::string executar = {}) {
    return Conversoes(glo, util, clock, [this](std::string_view sistema, std::string_view parametros,
                                        bool espera) {
      lancamentos.push_back({std::string(sistema), std::string(parametros), espera});
    }, std::move(executar));
  }

  using UtilitarioTest::Le;

  std::string Controle() const { return platform::JoinPath(glo.PastaDados, "CtrlCnv.tps"); }
  std::string Valor(int numero) const {
    return platform::IniRead(Controle(), "Data", "Conversao" + std::to_string(numero), "<ausente>");
  }
  // Every conversion from 0 to 24 recorded on day 1000, except those given.
  void MarcaTodasMenos(std::initializer_list<int> pendentes) {
    for (int n = 0; n <= 24; ++n) {
      if (std::find(pendentes.begin(), pendentes.end(), n) != pendentes.end()) continue;
      ASSERT_TRUE(
          platform::IniWrite(Controle(), "Data", "Conversao" + std::to_string(n), "1000", platform::DefaultFileSystem()).ok());
    }
  }

  std::string Caminho(const tables::TableDecl& decl) const {
    return platform::JoinPath(glo.PastaDados, decl.file_name);
  }

  void CriaTabela(const tables::TableDecl& decl, const std::vector<Campos>& registros) {
    tables::Table tabela;
    tabela.Point(decl, Caminho(decl));
    ASSERT_TRUE(tabela.Create()) << tabela.error().driver_text;
    ASSERT_TRUE(tabela.Open(tables::OpenMode::kShared)) << tabela.error().driver_text;
    for (const Campos& campos : registros) {
      tables::Record registro(decl);
      for (const auto& [campo, valor] : campos) {
        ASSERT_TRUE(registro.SetText(campo, valor)) << campo << ": " << registro.error();
      }
      ASSERT_TRUE(tabela.Add(registro)) << tabela.error().driver_text;
    }
  }

  // The records in file order, each as the given fields' texts (clipped).
  std::vector<Campos> Le(const tables::TableDecl& decl, const std::vector<std::string>& campos) {
    std::vector<Campos> lidos;
    tables::Table tabela;
    tabela.Point(decl, Caminho(decl));
    EXPECT_TRUE(tabela.Open(tables::OpenMode::kSharedReadOnly)) << tabela.error().driver_text;
    if (!tabela.is_open() || !tabela.SetOrder()) return lidos;
    tables::Record registro;
    while (tabela.Next(&registro)) {
      Campos valores;
      for (const std::string& campo : campos) valores[campo] = registro.Clipped(campo);
      lidos.push_back(valores);
    }
    EXPECT_EQ(tabela.error().number, tables::kRecordNotAvailable);
    return lidos;
  }

  std::vector<Lancamento> lancamentos;
};

}  // namespace installation::testing
