// The conversion record, the marks of a new database, the dates of older
// releases and the conversions handed to other programs.
#include <string>
#include <vector>

#include "installation/conversoes_fixture.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"

namespace installation::testing {
namespace {

// Today's day number as stored by the conversion record, fixed once for every test in this file.
const std::string kHoje = std::to_string(Hoje());

TEST_F(ConversoesTest, FeitaSoComDiaMaiorQueZero) {
  struct Caso {
    const char* valor;
    bool feita;
  };
  // A conversion counts as done only for a day above zero. " 5 " counts, so blanks around the
  // number are ignored, while 0, negatives, text and blank do not.
  for (const Caso& caso : std::vector<Caso>{
           {"82000", true}, {" 5 ", true}, {"0", false}, {"-3", false}, {"abc", false},
           {"", false}}) {
    ASSERT_TRUE(platform::IniWrite(Controle(), "Data", "Conversao17", caso.valor, platform::DefaultFileSystem()).ok());
    EXPECT_EQ(Novo().Feita(17), caso.feita) << caso.valor;
  }
  // Conversion 3 was never written in this test.
  EXPECT_FALSE(Novo().Feita(3)) << "a missing key reads as 0";
}

TEST_F(ConversoesTest, MarcaFeitaGravaHojeNaChaveDaConversao) {
  Conversoes conversoes = Novo();
  ASSERT_TRUE(conversoes.MarcaFeita(17));
  // The record is read back with lower-case section and key names, so names match without regard
  // to case.
  EXPECT_EQ(platform::IniRead(Controle(), "data", "conversao17"), kHoje);
  EXPECT_TRUE(conversoes.Feita(17));
  // Keys are matched whole, so a Conversao17 key never marks conversion 1.
  EXPECT_FALSE(conversoes.Feita(1)) << "Conversao1 is not a prefix match of Conversao17";
}

TEST_F(ConversoesTest, MarcaFeitaQueNaoPodeGravarAvisa) {
  ASSERT_TRUE(platform::WriteFile(Controle(), "[Data]\r\n").ok());
  // The record is made read-only, so the mark cannot be written.
  ASSERT_TRUE(platform::SetReadOnly(Controle()).ok());
  Conversoes conversoes = Novo();
  EXPECT_FALSE(conversoes.MarcaFeita(17));
  ASSERT_EQ(conversoes.Mensagens().size(), 1u);
  EXPECT_NE(conversoes.Mensagens()[0].find("Conversão 17: não foi possível registrar"),
            std::string::npos)
      << conversoes.Mensagens()[0];
  // The same text is also kept as the utility's last error.
  EXPECT_EQ(util.UltimoErro(), conversoes.Mensagens()[0]);
}

TEST_F(ConversoesTest, BaseNovaNasceConvertidaMenos3_12_22) {
  // A new database is marked with every conversion from 0 to 24 except 3, 12 and 22. These three
  // still run on it, giving 25 - 3 = 22 keys.
  ASSERT_TRUE(Novo().MarcaBaseNova());
  for (int n = 0; n <= 24; ++n) {
    if (n == 3 || n == 12 || n == 22) {
      EXPECT_EQ(Valor(n), "<ausente>") << n;
    } else {
      EXPECT_EQ(Valor(n), kHoje) << n;
    }
  }
  EXPECT_EQ(platform::IniKeys(Controle(), "Data").size(), 22u);
}

TEST_F(ConversoesTest, BaseNovaMantemODiaDeUmaConversaoJaFeita) {
  // Values already present must survive the marking, and 3 must keep its value even though a new
  // base does not mark it.
  ASSERT_TRUE(platform::IniWrite(Controle(), "Data", "Conversao3", "70000", platform::DefaultFileSystem()).ok());
  ASSERT_TRUE(platform::IniWrite(Controle(), "Data", "Conversao5", "70001", platform::DefaultFileSystem()).ok());
  ASSERT_TRUE(Novo().MarcaBaseNova());
  EXPECT_EQ(Valor(3), "70000");
  EXPECT_EQ(Valor(5), "70001");
  EXPECT_EQ(Valor(6), kHoje);
}

// --- Older releases ------------------------------------------------------

void EscreveAntigo(const std::string& arquivo, const std::string& chave, const std::string& valor) {
  ASSERT_TRUE(platform::IniWrite(arquivo, "data", chave, valor, platform::DefaultFileSystem()).ok());
}

TEST_F(ConversoesTest, AnterioresPassamParaAsConversoes0_1_2_4) {
  // Each older file carries one conversion under its own key. Dates in dd/mm/yyyy become day
  // numbers, a missing key becomes today, and NFeCnv4's Convertido value is copied as it stands.
  EscreveAntigo(glo.PastaDados + "/NFeCnv0.tps", "ConversaoOwner", "05/03/2015");
  EscreveAntigo(glo.PastaDados + "/NFeCnv1.tps", "Conversao1", "31/12/2016");
  EscreveAntigo(glo.PastaDados + "/NFeCnv2.tps", "Outra", "x");  // key missing: today
  EscreveAntigo(glo.PastaDados + "/NFeCnv4.tps", "Convertido", "77000");
  ASSERT_TRUE(Novo().TransportaAnteriores());
  EXPECT_EQ(Valor(0), std::to_string(platform::DayNumber(2015, 3, 5)));
  EXPECT_EQ(Valor(1), std::to_string(platform::DayNumber(2016, 12, 31)));
  EXPECT_EQ(Valor(2), kHoje);
  EXPECT_EQ(Valor(4), "77000");
}

TEST_F(ConversoesTest, AnterioresSoArquivosQueExistem) {
  // File names are matched without regard to case, and conversions whose older file is absent stay
  // unrecorded.
  EscreveAntigo(glo.PastaDados + "/nfecnv1.TPS", "Conversao1", "01/02/2010");
  ASSERT_TRUE(Novo().TransportaAnteriores());
  EXPECT_EQ(Valor(0), "<ausente>");
  EXPECT_EQ(Valor(1), std::to_string(platform::DayNumber(2010, 2, 1)));
  EXPECT_EQ(Valor(2), "<ausente>");
  EXPECT_EQ(Valor(4), "<ausente>");
}

TEST_F(ConversoesTest, AnterioresNadaQuandoAConversao0EstaFeita) {
  // Conversion 0 being already done is taken as the older records having been carried over, so
  // nothing is read.
  ASSERT_TRUE(platform::IniWrite(Controle(), "Data", "Conversao0", "70000", platform::DefaultFileSystem()).ok());
  EscreveAntigo(glo.PastaDados + "/NFeCnv1.tps", "Conversao1", "01/02/2010");
  ASSERT_TRUE(Novo().TransportaAnteriores());
  EXPECT_EQ(Valor(0), "70000");
  EXPECT_EQ(Valor(1), "<ausente>");
}

TEST_F(ConversoesTest, AnterioresNuncaDesfazemUmaConversaoFeita) {
  // Conversion 4 was made since by the program it was handed to.
  ASSERT_TRUE(platform::IniWrite(Controle(), "Data", "Conversao4", "81000", platform::DefaultFileSystem()).ok());
  // A Convertido of 0 must not overwrite the 81000 already recorded.
  EscreveAntigo(glo.PastaDados + "/NFeCnv4.tps", "Convertido", "0");
  EscreveAntigo(glo.PastaDados + "/NFeCnv1.tps", "Conversao1", "99/99/2010");
  ASSERT_TRUE(Novo().TransportaAnteriores());
  EXPECT_EQ(Valor(4), "81000");
  // "99/99/2010" is no valid date and is therefore dropped.
  EXPECT_EQ(Valor(1), "<ausente>") << "a date that is no date carries nothing";
}

// --- Handed to other programs --------------------------------------------

TEST_F(ConversoesTest, TabwardenNuncaDelegaEFazSoAsSuas) {
  // A merivault component exists, which would allow handing conversions off, yet tabwarden hands
  // off none.
  glo.Componentes["merivault.exe"] = pasta / "sistema/merivault.exe";
  Escreve(glo.Componentes["merivault.exe"], "");
  for (const tables::TableDecl* decl :
       {&dictionary::DeclaracaoConfigCNPJ(), &dictionary::DeclaracaoCertificado(),
        &dictionary::DeclaracaoConfig(), &dictionary::DeclaracaoConfigX(),
        &dictionary::DeclaracaoConfigXMail()}) {
    // Empty tables are enough for tabwarden's own conversions to run and be recorded.
    CriaTabela(*decl, {});
  }
  ASSERT_TRUE(platform::IniWrite(Controle(), "Data", "Conversao0", "70000", platform::DefaultFileSystem()).ok());
  ASSERT_TRUE(Novo("1").ExecutaPendentes());
  EXPECT_TRUE(lancamentos.empty());
  // Tabwarden records only the conversions it makes itself, in the order the file holds them.
  EXPECT_EQ(platform::IniKeys(Controle(), "Data"),
            (std::vector<std::string>{"Conversao0", "Conversao15", "Conversao11", "Conversao14",
                                      "Conversao17", "Conversao18", "Conversao21"}));
}

TEST_F(ConversoesTest, MerivaultEntregaAsConversoes4_6_7AoQuorvist) {
  glo.Sistema = "MERIVAULT";
  MarcaTodasMenos({4, 6, 7});
  // Each of 4, 6 and 7 starts quorvist once with RodaConversao<n>=1, without waiting for it.
  ASSERT_TRUE(Novo().ExecutaPendentes());
  EXPECT_EQ(lancamentos, (std::vector<Lancamento>{{"quorvist", "RodaConversao4=1", false},
                                                  {"quorvist", "RodaConversao6=1", false},
                                                  {"quorvist", "RodaConversao7=1", false}}));
  EXPECT_EQ(Valor(4), "<ausente>") << "the program it is handed to records it";

  lancamentos.clear();
  // A "0" means conversion 0 is not done, and then nothing is handed off.
  ASSERT_TRUE(platform::IniWrite(Controle(), "Data", "Conversao0", "0", platform::DefaultFileSystem()).ok());
  ASSERT_TRUE(Novo().ExecutaPendentes());
  EXPECT_TRUE(lancamentos.empty()) << "only once conversion 0 is done";
}

TEST_F(ConversoesTest, MerimonEntregaAsConversoes16_23_24AoMerivault) {
  struct Caso {
    const char* sistema;
    const char* executar;
    bool componente;
    std::vector<Lancamento> esperados;
  };
  // Handoffs to merivault use RodaConversao=<n>, unlike the quorvist form.
  const Lancamento c16{"merivault", "RodaConversao=16", false};
  const Lancamento c23{"merivault", "RodaConversao=23", false};
  const Lancamento c24{"merivault", "RodaConversao=24", false};
  // merimon, whose name matches without regard to case, hands off only while the merivault
  // component file exists, and conversion 16 only with executar "1". merivault itself hands none
  // of these off.
  const std::vector<Caso> casos{
      {"merimon", "1", true, {c16, c23, c24}},
      {"MERIMON", "0", true, {c23, c24}},
      {"merimon", "1", false, {}},
      {"MERIVAULT", "1", true, {}},
  };
  for (const Caso& caso : casos) {
    lancamentos.clear();
    glo.Sistema = caso.sistema;
    const std::string componente = pasta / "sistema/merivault.exe";
    glo.Componentes["merivault.exe"] = componente;
    (void)platform::RemoveFile(componente, platform::DefaultFileSystem());
    if (caso.componente) Escreve(componente, "");
    MarcaTodasMenos({16, 23, 24});
    ASSERT_TRUE(Novo(caso.executar).ExecutaPendentes());
    EXPECT_EQ(lancamentos, caso.esperados) << caso.sistema << " executar=" << caso.executar;
    // Conversion 16 is never recorded by the program that hands it off.
    EXPECT_EQ(Valor(16), "<ausente>");
  }
}

TEST_F(ConversoesTest, ControleIlegivelNaoConverteNada) {
  // A folder where the record should be cannot be read as one.
  ASSERT_TRUE(platform::MakeDirectory(Controle()).ok());
  CriaTabela(dictionary::DeclaracaoConfig(), {{{"CONFIG:IDCONFIG", "1"},
                                               {"CONFIG:NOME", "$DANFE_SIMPL"}}});
  Conversoes conversoes = Novo();
  EXPECT_FALSE(conversoes.ExecutaPendentes());
  EXPECT_FALSE(conversoes.MarcaBaseNova());
  EXPECT_FALSE(conversoes.TransportaAnteriores());
  // The DANFE row stays unchanged, so no conversion touched the tables.
  EXPECT_EQ(Le(dictionary::DeclaracaoConfig(), {"CONFIG:NOME"}),
            (std::vector<Campos>{{{"CONFIG:NOME", "$DANFE_SIMPL"}}}));
  ASSERT_FALSE(conversoes.Mensagens().empty());
  EXPECT_NE(conversoes.Mensagens()[0].find("Não foi possível ler o controle de conversões"),
            std::string::npos);
}

}  // namespace
}  // namespace installation::testing
