// The data conversions as the built tabwarden makes them at the daily check
// of an existing installation, on tables made by the built table tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dictionary/declaracoes.h"
#include "e2e_tabwarden/tabwarden_fixture.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "runtime/utilitario.h"
#include "text/fields.h"

namespace e2e {
namespace {

using dictionary::DeclaracaoConfig;
using dictionary::DeclaracaoConfigCNPJ;
using dictionary::DeclaracaoConfigG;
using dictionary::DeclaracaoConfigX;
using dictionary::DeclaracaoConfigXMail;

// Day the conversions of an older start were recorded on.
constexpr const char* kDiaAnterior = "80000";

class E2eConversoesTest : public E2eTabwardenTest {
 protected:
  // An installation that has run before: its general settings exist (the
  // database is not new) and its conversion record holds every conversion
  // but 3, 12, 22 and the pending ones. No local settings file yet, so the
  // daily check runs.
  void InstalacaoExistente(const std::vector<int>& pendentes) {
    CriaTabela(DeclaracaoConfigG(), {});
    for (int n = 0; n <= 24; ++n) {
      if (n == 3 || n == 12 || n == 22 || Pendente(pendentes, n)) continue;
      ASSERT_TRUE(platform::IniWrite(ControleConversoes(), "Data", Chave(n), kDiaAnterior, platform::DefaultFileSystem()).ok());
    }
  }

  static bool Pendente(const std::vector<int>& pendentes, int n) {
    for (int p : pendentes) {
      if (p == n) return true;
    }
    return false;
  }

  static std::string Chave(int n) { return "Conversao" + std::to_string(n); }

  // The day a conversion was recorded on; "0" while it is pending (a missing
  // key, or the 0 written back when a conversion could not be made).
  std::string Marca(int n) const {
    const std::string dia = platform::IniRead(ControleConversoes(), "Data", Chave(n));
    return dia.empty() ? "0" : dia;
  }
};

const std::vector<std::string> kCamposCnpj{"CONFIGCNPJ:CNPJ",   "CONFIGCNPJ:NOME",
                                           "CONFIGCNPJ:BYTE3",  "CONFIGCNPJ:EXTRA1",
                                           "CONFIGCNPJ:EXTRA3", "CONFIGCNPJ:EXTRA4"};

Campos Cnpj(const std::string& cnpj, const std::string& byte3, const std::string& extra1,
            const std::string& extra4) {
  return {{"CONFIGCNPJ:CNPJ", cnpj},   {"CONFIGCNPJ:NOME", "Empresa Ação " + cnpj},
          {"CONFIGCNPJ:BYTE3", byte3}, {"CONFIGCNPJ:EXTRA1", extra1},
          {"CONFIGCNPJ:EXTRA3", "1|x"}, {"CONFIGCNPJ:EXTRA4", extra4}};
}

// Tabwarden makes 15, 14, 17 and 18 itself and hands no conversion over,
// even with the family's programs installed beside it.
TEST_F(E2eConversoesTest, DailyCheckConvertsTheTablesAndHandsNothingOver) {
  const std::vector<int> pendentes{4, 6, 7, 14, 15, 16, 17, 18, 23, 24};
  InstalacaoExistente(pendentes);
  CriaTabela(DeclaracaoConfigCNPJ(), {
      Cnpj("1", "0", "ABC", ""),
      Cnpj("2", "0", "", ""),
      Cnpj("3", "0", "EXTERNO", ""),
      // Moved by an earlier run that could not record it: kept.
      Cnpj("4", "0", "", "CERT-ANTIGO"),
  });
  CriaTabela(DeclaracaoConfig(), {
      {{"CONFIG:IDCONFIG", "1"}, {"CONFIG:NOME", "DANFE_SIMPL"}, {"CONFIG:DESCRICAO", "a"}},
      {{"CONFIG:IDCONFIG", "2"}, {"CONFIG:NOME", "$DANFE_SIMPL"}, {"CONFIG:DESCRICAO", "b"}},
      {{"CONFIG:IDCONFIG", "3"}, {"CONFIG:NOME", "DANFE_SIMPLX"}, {"CONFIG:DESCRICAO", "c"}},
      {{"CONFIG:IDCONFIG", "4"}, {"CONFIG:NOME", "PADRAO"}, {"CONFIG:DESCRICAO", "d"}},
  });
  CriaTabela(DeclaracaoConfigX(), {
      {{"CONFIGX:IDCONFIGX", "7"}},
      {{"CONFIGX:IDCONFIGX", "8"}, {"CONFIGX:NOME", "Contador"},
       {"CONFIGX:EMAILCONTADOR", "contador@exemplo.com.br"},
       {"CONFIGX:EMAILCONTADORCONFIRMADO", "10/10/2019 10:10"}},
      {{"CONFIGX:IDCONFIGX", "9"}, {"CONFIGX:EMAILCONTADOR", "b@c.d"}},
  });
  CriaTabela(DeclaracaoConfigXMail(), {
      {{"CONFIGXMAIL:IDCONFIGX", "5"}, {"CONFIGXMAIL:EMAIL", "x@y.z"},
       {"CONFIGXMAIL:EMAILCONFIRMADO", "sim"}},
  });
  const std::string partidas = tmp_ / "partidas.txt";
  VariavelAmbiente registro{"REGISTRA_LINHA_ARQUIVO", partidas.c_str()};
  for (const char* programa : {"merivault.exe", "quorvist.exe", "merimon.exe", "skyfetch.exe"}) {
    ASSERT_TRUE(platform::CopyFile(REGISTRA_LINHA, JoinPath(sistema_, programa), true, platform::DefaultFileSystem()).ok());
  }

  const std::int32_t dia_antes = Hoje();
  ASSERT_EQ(Roda(sistema_, {"executar=1"}), 0) << LogSistema(sistema_);
  const std::int32_t dia_depois = Hoje();

  EXPECT_EQ(Le(DeclaracaoConfigCNPJ(), kCamposCnpj), (std::vector<Campos>{
      Cnpj("1", "1", "", "ABC"),
      Cnpj("2", "0", "", ""),
      Cnpj("3", "1", "", "EXTERNO"),
      Cnpj("4", "1", "", "CERT-ANTIGO"),
  }));
  EXPECT_EQ(Le(DeclaracaoConfig(), {"CONFIG:IDCONFIG", "CONFIG:NOME", "CONFIG:DESCRICAO"}),
            (std::vector<Campos>{
                {{"CONFIG:IDCONFIG", "1"}, {"CONFIG:NOME", "-DANFE_SIMPL"}, {"CONFIG:DESCRICAO", "a"}},
                {{"CONFIG:IDCONFIG", "2"}, {"CONFIG:NOME", "/DANFE_SIMPL"}, {"CONFIG:DESCRICAO", "b"}},
                {{"CONFIG:IDCONFIG", "3"}, {"CONFIG:NOME", "DANFE_SIMPLX"}, {"CONFIG:DESCRICAO", "c"}},
                {{"CONFIG:IDCONFIG", "4"}, {"CONFIG:NOME", "PADRAO"}, {"CONFIG:DESCRICAO", "d"}},
            }));
  EXPECT_EQ(Le(DeclaracaoConfigX(), {"CONFIGX:IDCONFIGX", "CONFIGX:NOME",
                                     "CONFIGX:EMAILCONTADOR"}),
            (std::vector<Campos>{
                {{"CONFIGX:IDCONFIGX", "7"}, {"CONFIGX:NOME", "Exportação 7"},
                 {"CONFIGX:EMAILCONTADOR", ""}},
                {{"CONFIGX:IDCONFIGX", "8"}, {"CONFIGX:NOME", "Contador"},
                 {"CONFIGX:EMAILCONTADOR", "contador@exemplo.com.br"}},
                {{"CONFIGX:IDCONFIGX", "9"}, {"CONFIGX:NOME", "Exportação 9"},
                 {"CONFIGX:EMAILCONTADOR", "b@c.d"}},
            }));
  EXPECT_EQ(Le(DeclaracaoConfigXMail(), {"CONFIGXMAIL:IDCONFIGX", "CONFIGXMAIL:EMAIL",
                                         "CONFIGXMAIL:EMAILCONFIRMADO"}),
            (std::vector<Campos>{
                {{"CONFIGXMAIL:IDCONFIGX", "5"}, {"CONFIGXMAIL:EMAIL", "x@y.z"},
                 {"CONFIGXMAIL:EMAILCONFIRMADO", "sim"}},
                {{"CONFIGXMAIL:IDCONFIGX", "8"}, {"CONFIGXMAIL:EMAIL", "contador@exemplo.com.br"},
                 {"CONFIGXMAIL:EMAILCONFIRMADO", "10/10/2019 10:10"}},
                {{"CONFIGXMAIL:IDCONFIGX", "9"}, {"CONFIGXMAIL:EMAIL", "b@c.d"},
                 {"CONFIGXMAIL:EMAILCONFIRMADO", ""}},
            }));

  for (int n = 0; n <= 24; ++n) {
    SCOPED_TRACE(Chave(n));
    if (n == 14 || n == 15 || n == 17 || n == 18) {
      EXPECT_TRUE(Marca(n) == std::to_string(dia_antes) || Marca(n) == std::to_string(dia_depois))
          << Marca(n);
    } else if (n == 3 || n == 12 || n == 22 || Pendente(pendentes, n)) {
      EXPECT_EQ(Marca(n), "0");
    } else {
      EXPECT_EQ(Marca(n), kDiaAnterior);
    }
  }
  EXPECT_FALSE(PathExists(partidas)) << LeArquivo(partidas);
}

// Conversion 21 moves pieces 8 and 9 of EXTRA3 into pieces 3 and 4 of
// EXTRA5. Four computers starting at once, then a start after its mark was
// lost: it is made once, and what it moved stays.
TEST_F(E2eConversoesTest, ConversionIsMadeOnceByComputersStartingTogetherOrAfterItsMarkIsLost) {
  InstalacaoExistente({21});
  CriaTabela(DeclaracaoConfigCNPJ(), {
      {{"CONFIGCNPJ:CNPJ", "1"}, {"CONFIGCNPJ:EXTRA3", "a|b|c|d|e|f|g|5|7|h"},
       {"CONFIGCNPJ:EXTRA5", "01/02/2020|10:00:00|3|4|03/04/2021|11:00:00"}},
  });
  auto pecas = [this] {
    const std::vector<Campos> lidos = Le(DeclaracaoConfigCNPJ(), {"CONFIGCNPJ:EXTRA5"});
    if (lidos.size() != 1) return std::string("?");
    const std::string extra5 = lidos[0].at("CONFIGCNPJ:EXTRA5");
    return text::Campo(extra5, 1) + "|" + text::Campo(extra5, 2) +
           "|" + text::Campo(extra5, 3) + "|" +
           text::Campo(extra5, 4) + "|" + text::Campo(extra5, 5) +
           "|" + text::Campo(extra5, 6);
  };
  std::vector<int> processos;
  for (int i = 1; i <= 4; ++i) {
    processos.push_back(Inicia(sistema_, "ESTACAO" + std::to_string(i), {}));
  }
  for (int pid : processos) EXPECT_EQ(Termina(pid), 0);
  EXPECT_EQ(pecas(), "||5|7||") << LogSistema(sistema_);
  EXPECT_NE(Marca(21), "0");

  // A computer whose daily check has not run today finds it pending again.
  ASSERT_TRUE(platform::IniDeleteKey(ControleConversoes(), "Data", Chave(21), platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Termina(Inicia(sistema_, "ESTACAO5", {})), 0);
  EXPECT_EQ(pecas(), "||5|7||") << LogSistema(sistema_);
  EXPECT_NE(Marca(21), "0");
}

// A table that is no table file: nothing is written to it, the conversions
// that need it wait for the next daily check, and the others go on.
TEST_F(E2eConversoesTest, TableThatCannotBeOpenedIsKeptAndItsConversionsWait) {
  InstalacaoExistente({14, 15, 17});
  const std::string cnpj = JoinPath(Dados(), "ConfigCNPJ.tps");
  std::string lixo(4096, '\0');
  for (std::size_t i = 0; i < lixo.size(); ++i) lixo[i] = static_cast<char>((i * 7919) % 251);
  CriaArquivo(cnpj, lixo);
  std::set<std::string> dados_antes;
  Arvore(Dados(), "", &dados_antes);

  ASSERT_EQ(Roda(sistema_, {}), 0);
  EXPECT_EQ(LeArquivo(cnpj), lixo);
  EXPECT_EQ(Marca(15), "0");
  EXPECT_EQ(Marca(14), "0");
  EXPECT_NE(Marca(17), "0");  // no Config.tps: nothing to convert
  EXPECT_EQ(Marca(21), kDiaAnterior);
  // No journal or copy of the table was left beside it.
  std::set<std::string> dados_depois;
  Arvore(Dados(), "", &dados_depois);
  for (const std::string& caminho : dados_depois) {
    if (caminho.find("ConfigCNPJ") != std::string::npos) {
      EXPECT_EQ(caminho, "ConfigCNPJ.tps 4096");
    }
  }
  std::string log = LogSistema(sistema_);
  std::string esperado = "Conversão 15 não realizada: não foi possível abrir a tabela " + cnpj + ". Erro ";
#ifdef _WIN32
  // The program's own folder comes from Windows with backslashes, the
  // folders it adds follow with slashes: either names the same file there.
  std::replace(log.begin(), log.end(), '\\', '/');
  std::replace(esperado.begin(), esperado.end(), '\\', '/');
#endif
  EXPECT_NE(log.find(esperado), std::string::npos) << log;
}

}  // namespace
}  // namespace e2e
