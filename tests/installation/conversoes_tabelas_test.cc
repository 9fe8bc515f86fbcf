// The conversions made on the configuration tables, checked record by record,
// and what a table that cannot be opened, read or written leaves behind.
#include <string>
#include <vector>

#include "installation/conversoes_fixture.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/lock_file.h"
#include "tables/field_value.h"
#include "text/fields.h"

namespace installation::testing {
namespace {

using dictionary::DeclaracaoCertificado;
using dictionary::DeclaracaoConfig;
using dictionary::DeclaracaoConfigCNPJ;
using dictionary::DeclaracaoConfigX;
using dictionary::DeclaracaoConfigXMail;

// The decimal text of Hoje() is what Valor reads back for a conversion marked on this run.
// Comparing a mark with it shows the run wrote that mark, while "<ausente>" shows it did not.
const std::string kHoje = std::to_string(Hoje());

// These are the seven columns that Cnpj fills. Reading back exactly these makes each record
// comparison cover every field that conversions 11, 14, 15 and 21 may touch, so a stray write to
// any of them fails the test.
const std::vector<std::string> kCamposCnpj{"CONFIGCNPJ:CNPJ",   "CONFIGCNPJ:NOME",
                                           "CONFIGCNPJ:BYTE3",  "CONFIGCNPJ:EXTRA1",
                                           "CONFIGCNPJ:EXTRA3", "CONFIGCNPJ:EXTRA4",
                                           "CONFIGCNPJ:EXTRA5"};

// Builds one company record. NOME is derived from the CNPJ so that records stay distinct in a
// failure message. BYTE3 defaults to "0" and EXTRA5 to empty, which is the unconverted state that
// 14 and 21 start from.
Campos Cnpj(const std::string& cnpj, const std::string& extra1, const std::string& extra3,
            const std::string& extra4, const std::string& byte3 = "0",
            const std::string& extra5 = "") {
  return {{"CONFIGCNPJ:CNPJ", cnpj},         {"CONFIGCNPJ:NOME", "Empresa " + cnpj},
          {"CONFIGCNPJ:BYTE3", byte3},       {"CONFIGCNPJ:EXTRA1", extra1},
          {"CONFIGCNPJ:EXTRA3", extra3},     {"CONFIGCNPJ:EXTRA4", extra4},
          {"CONFIGCNPJ:EXTRA5", extra5}};
}

// --- 15 and 14 -----------------------------------------------------------

TEST_F(ConversoesTest, Conversao15MoveAReferenciaE14MarcaAEmpresa) {
  // Worked through: record 111 has EXTRA1 "ABC" and an empty EXTRA4, so 15 clears EXTRA1 and puts
  // "ABC" in EXTRA4. Then 14 sets BYTE3 to "1" because EXTRA4 is now filled. Record 222 only gets
  // BYTE3 "1". Record 333 has no reference, so it keeps "0". EXTRA3 "x" passes through both
  // conversions unchanged.
  MarcaTodasMenos({15, 14});
  CriaTabela(DeclaracaoConfigCNPJ(), {
      Cnpj("111", "ABC", "x", ""),
      // Moved already by another computer: its reference stays.
      Cnpj("222", "", "", "CERT-2"),
      Cnpj("333", "", "", ""),
  });
  Conversoes conversoes = Novo();
  ASSERT_TRUE(conversoes.ExecutaPendentes()) << util.UltimoErro();
  EXPECT_EQ(Le(DeclaracaoConfigCNPJ(), kCamposCnpj), (std::vector<Campos>{
      Cnpj("111", "", "x", "ABC", "1"),
      Cnpj("222", "", "", "CERT-2", "1"),
      Cnpj("333", "", "", "", "0"),
  }));
  EXPECT_EQ(Valor(15), kHoje);
  EXPECT_EQ(Valor(14), kHoje);
  EXPECT_TRUE(conversoes.Mensagens().empty());
}

// Each case leaves one conversion pending and creates no table at all. With nothing to convert,
// 15, 14, 17 and 18 are marked done. Conversions 11 and 21 stay unmarked, and the run still
// reports success and no message.
TEST_F(ConversoesTest, SemTabelaMarcaSoAsQueNadaTemAConverter) {
  struct Caso {
    int numero;
    bool marcada;
  };
  for (const Caso& caso : std::vector<Caso>{
           {15, true}, {14, true}, {17, true}, {18, true}, {11, false}, {21, false}}) {
    MarcaTodasMenos({caso.numero});
    Conversoes conversoes = Novo();
    EXPECT_TRUE(conversoes.ExecutaPendentes()) << caso.numero;
    EXPECT_EQ(Valor(caso.numero), caso.marcada ? kHoje : "<ausente>") << caso.numero;
    EXPECT_TRUE(conversoes.Mensagens().empty()) << caso.numero;
    // Deleting the control file drops every mark, so the next case's MarcaTodasMenos starts fresh
    // and does not inherit the mark the previous case wrote.
    ASSERT_TRUE(platform::RemoveFile(Controle(), platform::DefaultFileSystem()).ok());
  }
}

// With the company table but no certificate table, the run succeeds but leaves 11 unmarked. The
// company's EXTRA3 "1" is not cleared either, so the information 11 needs is still there once
// certificates exist.
TEST_F(ConversoesTest, Conversao11SemCertificadosFicaPendente) {
  MarcaTodasMenos({11});
  CriaTabela(DeclaracaoConfigCNPJ(), {Cnpj("111", "", "1", "CERT-1")});
  ASSERT_TRUE(Novo().ExecutaPendentes());
  EXPECT_EQ(Valor(11), "<ausente>");
  EXPECT_EQ(Le(DeclaracaoConfigCNPJ(), kCamposCnpj),
            (std::vector<Campos>{Cnpj("111", "", "1", "CERT-1")}));
}

// --- 11 ------------------------------------------------------------------

Campos Certificado(const std::string& id, const std::string& byte1) {
  // SENHA is derived from the id so that a rewrite that shuffled or dropped a field of another
  // record would show in the comparison.
  return {{"CERTIFICADO:ID", id}, {"CERTIFICADO:BYTE1", byte1},
          {"CERTIFICADO:SENHA", "senha de " + id}};
}

// Worked through: company 1 is marked ("1") and points at "cert-a". The lookup ignores letter
// case, so CERT-A gets BYTE1 "1". Company 2's EXTRA3 " 1" still counts as marked and reaches "
// CERT-B", whose "0" is overwritten. CERT-C's "2" is kept. EXTERNO stays empty although company 4
// is marked and points at it. Company 5 is not marked, so CERT-D stays empty. Companies 6 and 7,
// with no certificate or an unknown one, do not make the run fail.
TEST_F(ConversoesTest, Conversao11PassaAMarcaParaOCertificado) {
  MarcaTodasMenos({11});
  CriaTabela(DeclaracaoCertificado(), {
      Certificado("CERT-A", ""),
      Certificado("  CERT-B", "0"),  // found only by comparing trimmed
      Certificado("CERT-C", "2"),    // marked otherwise already: kept
      Certificado("EXTERNO", ""),
      Certificado("CERT-D", ""),     // its company is not marked
  });
  CriaTabela(DeclaracaoConfigCNPJ(), {
      Cnpj("1", "", "1", "cert-a"),  // the key ignores letter case
      Cnpj("2", "", " 1", "CERT-B"),
      Cnpj("3", "", "1", "CERT-C"),
      Cnpj("4", "", "1", "EXTERNO"),
      Cnpj("5", "", "0", "CERT-D"),
      Cnpj("6", "", "1", ""),
      Cnpj("7", "", "1", "NAO-EXISTE"),
  });
  ASSERT_TRUE(Novo().ExecutaPendentes()) << util.UltimoErro();
  const std::vector<std::string> campos{"CERTIFICADO:ID", "CERTIFICADO:BYTE1",
                                        "CERTIFICADO:SENHA"};
  EXPECT_EQ(Le(DeclaracaoCertificado(), campos), (std::vector<Campos>{
      Certificado("CERT-A", "1"),
      Certificado("  CERT-B", "1"),
      Certificado("CERT-C", "2"),
      Certificado("EXTERNO", ""),
      Certificado("CERT-D", ""),
  }));
  // Every company's EXTRA3 ends empty, including company 5's "0" and those whose certificate was
  // missing or unchanged.
  EXPECT_EQ(Le(DeclaracaoConfigCNPJ(), kCamposCnpj), (std::vector<Campos>{
      Cnpj("1", "", "", "cert-a"), Cnpj("2", "", "", "CERT-B"), Cnpj("3", "", "", "CERT-C"),
      Cnpj("4", "", "", "EXTERNO"), Cnpj("5", "", "", "CERT-D"), Cnpj("6", "", "", ""),
      Cnpj("7", "", "", "NAO-EXISTE"),
  }));
  EXPECT_EQ(Valor(11), kHoje);
}

// Conversion 11 can find a certificate only through EXTRA4, which 15 fills, so all three must run
// in the order 15, 11, 14. Here the company table is held, so 15 cannot open it, and the single
// message shows that 11 and 14 were not even attempted.
TEST_F(ConversoesTest, Conversoes11e14EsperamPela15) {
  MarcaTodasMenos({15, 11, 14});
  CriaTabela(DeclaracaoCertificado(), {Certificado("CERT-A", "")});
  CriaTabela(DeclaracaoConfigCNPJ(), {Cnpj("1", "CERT-A", "1", "")});
  // A second handle on the same file. Opening it exclusively makes the run's own open of the table
  // fail.
  tables::Table ocupada;
  ocupada.Point(DeclaracaoConfigCNPJ(), Caminho(DeclaracaoConfigCNPJ()));
  ASSERT_TRUE(ocupada.Open(tables::OpenMode::kExclusive));
  Conversoes conversoes = Novo();
  EXPECT_FALSE(conversoes.ExecutaPendentes());
  EXPECT_EQ(conversoes.Mensagens().size(), 1u) << "only 15 tried the table";
  ASSERT_TRUE(ocupada.Close());
  EXPECT_EQ(Valor(11), "<ausente>");
  EXPECT_EQ(Valor(14), "<ausente>");

  // The next daily check makes all three, in order.
  ASSERT_TRUE(Novo().ExecutaPendentes()) << util.UltimoErro();
  // After the table is released, one run does all three. 15 moves "CERT-A" into EXTRA4, 11 marks
  // the certificate and clears EXTRA3, and 14 sets BYTE3 to "1".
  EXPECT_EQ(Le(DeclaracaoConfigCNPJ(), kCamposCnpj),
            (std::vector<Campos>{Cnpj("1", "", "", "CERT-A", "1")}));
  EXPECT_EQ(Le(DeclaracaoCertificado(), {"CERTIFICADO:BYTE1"}),
            (std::vector<Campos>{{{"CERTIFICADO:BYTE1", "1"}}}));
}

// --- 17 ------------------------------------------------------------------

Campos Config(const std::string& id, const std::string& nome, const std::string& descricao) {
  return {{"CONFIG:IDCONFIG", id}, {"CONFIG:NOME", nome}, {"CONFIG:DESCRICAO", descricao}};
}

// Only the exact name DANFE_SIMPL gets the "-" prefix. The "$" variant becomes "/DANFE_SIMPL". A
// longer name such as DANFE_SIMPLX and unrelated names are left alone, and ids and descriptions
// are kept.
TEST_F(ConversoesTest, Conversao17RenomeiaODanfeSimplificado) {
  MarcaTodasMenos({17});
  CriaTabela(DeclaracaoConfig(), {
      Config("1", "DANFE_SIMPL", "um"),
      Config("2", "$DANFE_SIMPL", "dois"),
      Config("3", "DANFE_SIMPLX", "tres"),
      Config("4", "PADRAO", "quatro"),
  });
  ASSERT_TRUE(Novo().ExecutaPendentes()) << util.UltimoErro();
  EXPECT_EQ(Le(DeclaracaoConfig(), {"CONFIG:IDCONFIG", "CONFIG:NOME", "CONFIG:DESCRICAO"}),
            (std::vector<Campos>{
                Config("1", "-DANFE_SIMPL", "um"),
                Config("2", "/DANFE_SIMPL", "dois"),
                Config("3", "DANFE_SIMPLX", "tres"),
                Config("4", "PADRAO", "quatro"),
            }));
  EXPECT_EQ(Valor(17), kHoje);
}

// --- 18 ------------------------------------------------------------------

TEST_F(ConversoesTest, Conversao18DaNomeECopiaOEmailDoContador) {
  // Worked through: record 7 has no name, so it is given "Exportação 7"; it has no accountant
  // address, so nothing is added. Record 8 keeps its name, and its address and confirmation are
  // appended as a new ConfigXMail row after the existing one. Record 9's blank name "  " counts as
  // empty. Its address already has a row for id 9, so no second row appears. EMAILCONTADOR in
  // ConfigX is kept in every record.
  MarcaTodasMenos({18});
  CriaTabela(DeclaracaoConfigX(), {
      {{"CONFIGX:IDCONFIGX", "7"}},
      {{"CONFIGX:IDCONFIGX", "8"}, {"CONFIGX:NOME", "Contador"},
       {"CONFIGX:EMAILCONTADOR", "contador@exemplo.com.br"},
       {"CONFIGX:EMAILCONTADORCONFIRMADO", "10/10/2019 10:10"}},
      // Copied already (a second run): not added twice.
      {{"CONFIGX:IDCONFIGX", "9"}, {"CONFIGX:NOME", "  "},
       {"CONFIGX:EMAILCONTADOR", "a@b.c"}},
  });
  CriaTabela(DeclaracaoConfigXMail(), {
      {{"CONFIGXMAIL:IDCONFIGX", "9"}, {"CONFIGXMAIL:EMAIL", "a@b.c"},
       {"CONFIGXMAIL:EMAILCONFIRMADO", "sim"}},
  });
  ASSERT_TRUE(Novo().ExecutaPendentes()) << util.UltimoErro();
  EXPECT_EQ(Le(DeclaracaoConfigX(), {"CONFIGX:IDCONFIGX", "CONFIGX:NOME", "CONFIGX:EMAILCONTADOR"}),
            (std::vector<Campos>{
                {{"CONFIGX:IDCONFIGX", "7"}, {"CONFIGX:NOME", "Exportação 7"},
                 {"CONFIGX:EMAILCONTADOR", ""}},
                {{"CONFIGX:IDCONFIGX", "8"}, {"CONFIGX:NOME", "Contador"},
                 {"CONFIGX:EMAILCONTADOR", "contador@exemplo.com.br"}},
                {{"CONFIGX:IDCONFIGX", "9"}, {"CONFIGX:NOME", "Exportação 9"},
                 {"CONFIGX:EMAILCONTADOR", "a@b.c"}},
            }));
  EXPECT_EQ(Le(DeclaracaoConfigXMail(), {"CONFIGXMAIL:IDCONFIGX", "CONFIGXMAIL:EMAIL",
                                         "CONFIGXMAIL:EMAILCONFIRMADO"}),
            (std::vector<Campos>{
                {{"CONFIGXMAIL:IDCONFIGX", "9"}, {"CONFIGXMAIL:EMAIL", "a@b.c"},
                 {"CONFIGXMAIL:EMAILCONFIRMADO", "sim"}},
                {{"CONFIGXMAIL:IDCONFIGX", "8"}, {"CONFIGXMAIL:EMAIL", "contador@exemplo.com.br"},
                 {"CONFIGXMAIL:EMAILCONFIRMADO", "10/10/2019 10:10"}},
            }));
  EXPECT_EQ(Valor(18), kHoje);
}

// Unlike a run with no tables at all, a ConfigX without ConfigXMail is a failure. The names stay
// unset, 18 stays pending, and the single message names the missing file. Feita is asked of a new
// instance so that it reads the control file again.
TEST_F(ConversoesTest, Conversao18SemTabelaDeEmailsFicaPendente) {
  MarcaTodasMenos({18});
  CriaTabela(DeclaracaoConfigX(), {{{"CONFIGX:IDCONFIGX", "7"}}});
  Conversoes conversoes = Novo();
  EXPECT_FALSE(conversoes.ExecutaPendentes());
  EXPECT_FALSE(Novo().Feita(18));
  EXPECT_EQ(Le(DeclaracaoConfigX(), {"CONFIGX:NOME"}),
            (std::vector<Campos>{{{"CONFIGX:NOME", ""}}}));
  ASSERT_EQ(conversoes.Mensagens().size(), 1u);
  EXPECT_NE(conversoes.Mensagens()[0].find("ConfigXMail.tps. Erro 2-"), std::string::npos)
      << conversoes.Mensagens()[0];
}

// --- 21 ------------------------------------------------------------------

TEST_F(ConversoesTest, Conversao21LevaPecasDoExtra3ParaOExtra5) {
  // Record 1 worked through: EXTRA3 pieces 8 ("5") and 9 ("7") become pieces 3 and 4 of EXTRA5.
  // EXTRA3 pieces 6 to 11 are emptied, and piece 12 "j" stays. EXTRA5 pieces 1, 2, 5 and 6 are
  // emptied, and piece 7 "z" stays. Record 3 shows that trailing empty pieces are dropped, leaving
  // EXTRA3 just "a", and that its EXTRA5 piece 1 "p" is cleared.
  MarcaTodasMenos({21});
  CriaTabela(DeclaracaoConfigCNPJ(), {
      Cnpj("1", "", "a|b|c|d|e|f|g|5|7|h|i|j", "", "0",
           "01/02/2020|10:00:00|x|y|03/04/2021|11:00:00|z"),
      Cnpj("2", "", "", "", "0", ""),               // pieces 8 and 9 read as 1
      Cnpj("3", "", "a|||||||abc|", "", "0", "p"),  // not a number: 0
  });
  ASSERT_TRUE(Novo().ExecutaPendentes()) << util.UltimoErro();
  EXPECT_EQ(Le(DeclaracaoConfigCNPJ(), kCamposCnpj), (std::vector<Campos>{
      Cnpj("1", "", "a|b|c|d|e|||||||j", "", "0", "||5|7|||z"),
      Cnpj("2", "", "", "", "0", "||1|1"),
      Cnpj("3", "", "a", "", "0", "||0|1"),
  }));
  EXPECT_EQ(Valor(21), kHoje);
}

// A mark that was lost (or another computer's run that did not see ours):
// what was moved stays, also the defaults of a record that had no pieces.
TEST_F(ConversoesTest, Conversao21FeitaDeNovoNaoDesfazAPrimeira) {
  MarcaTodasMenos({21});
  CriaTabela(DeclaracaoConfigCNPJ(), {
      Cnpj("1", "", "a|b|c|d|e|f|g|5|7|h", "", "0",
           "01/02/2020|10:00:00|3|4|03/04/2021|11:00:00"),
      Cnpj("2", "", "", "", "0", ""),
  });
  ASSERT_TRUE(Novo().ExecutaPendentes()) << util.UltimoErro();
  const std::vector<Campos> convertidos = Le(DeclaracaoConfigCNPJ(), kCamposCnpj);
  ASSERT_EQ(convertidos.size(), 2u);
  // Pieces 3 and 4 are checked before the mark is deleted, so the final comparison proves that
  // these moved values survived the second run, and not only that the two snapshots match.
  ASSERT_EQ(text::Campo(convertidos[0].at("CONFIGCNPJ:EXTRA5"), 3), "5");
  ASSERT_EQ(text::Campo(convertidos[0].at("CONFIGCNPJ:EXTRA5"), 4), "7");
  // Deleting the key Conversao21 in section Data of the control file makes 21 pending again, as a
  // lost mark would.
  ASSERT_TRUE(platform::IniDeleteKey(Controle(), "Data", "Conversao21", platform::DefaultFileSystem()).ok());

  ASSERT_TRUE(Novo().ExecutaPendentes()) << util.UltimoErro();
  EXPECT_EQ(Le(DeclaracaoConfigCNPJ(), kCamposCnpj), convertidos);
  EXPECT_EQ(Valor(21), kHoje);
}

// --- Computers starting together ------------------------------------------

// Another computer holds the conversions' turn and makes 17 meanwhile: this
// start reads the record again when its turn comes and does not make 17 a
// second time.
TEST_F(ConversoesTest, ConversaoFeitaPorOutroComputadorEnquantoEsperavaNaoSeRepete) {
  MarcaTodasMenos({17});
  CriaTabela(DeclaracaoConfig(), {{{"CONFIG:IDCONFIG", "1"}, {"CONFIG:NOME", "DANFE_SIMPL"}}});
  platform::LockFile outro;
  // The other computer's hold is this lock file beside the data. Holding it from the test makes
  // the run wait for its turn.
  ASSERT_TRUE(outro.TryAcquire(platform::JoinPath(glo.PastaDados, "CtrlCnv.lck")).ok());
  int esperas = 0;
  // The run yields while it waits for the lock. On the third yield the callback writes mark 17
  // with the value "1000" and frees the lock. So the run can only see the mark if it reads the
  // control file after getting its turn.
  ui.set_on_yield([&] {
    // The first two yields keep the lock held, so the run has really waited before the mark
    // appears.
    if (++esperas != 3) return;
    ASSERT_TRUE(platform::IniWrite(Controle(), "Data", "Conversao17", "1000", platform::DefaultFileSystem()).ok());
    outro.Release();
  });
  ASSERT_TRUE(Novo().ExecutaPendentes()) << util.UltimoErro();
  EXPECT_GE(esperas, 3);
  EXPECT_EQ(Le(DeclaracaoConfig(), {"CONFIG:NOME"}),
            (std::vector<Campos>{{{"CONFIG:NOME", "DANFE_SIMPL"}}}));
  // "1000" and not today's number shows the mark written by the other computer was kept, and the
  // untouched NOME shows 17 was not made a second time.
  EXPECT_EQ(Valor(17), "1000");
}

// The turn never comes: nothing is made, everything waits for the next
// daily check, and the log says why.
TEST_F(ConversoesTest, SemAVezNenhumaConversaoEFeita) {
  MarcaTodasMenos({15, 17});
  CriaTabela(DeclaracaoConfig(), {{{"CONFIG:IDCONFIG", "1"}, {"CONFIG:NOME", "DANFE_SIMPL"}}});
  const std::string vez = platform::JoinPath(glo.PastaDados, "CtrlCnv.lck");
  platform::LockFile outro;
  ASSERT_TRUE(outro.TryAcquire(vez).ok());
  Conversoes conversoes = Novo();
  EXPECT_FALSE(conversoes.ExecutaPendentes());
  EXPECT_EQ(Le(DeclaracaoConfig(), {"CONFIG:NOME"}),
            (std::vector<Campos>{{{"CONFIG:NOME", "DANFE_SIMPL"}}}));
  EXPECT_EQ(Valor(15), "<ausente>");
  EXPECT_EQ(Valor(17), "<ausente>");
  ASSERT_EQ(conversoes.Mensagens().size(), 1u);
  // rfind with position 0 is a starts-with check. The message must open with this text and the
  // lock file's path, followed by the error number.
  EXPECT_EQ(conversoes.Mensagens()[0].rfind(
                "Conversões pendentes não realizadas: não foi possível obter o acesso "
                "exclusivo a " + vez + ". Erro 33",
                0),
            0u)
      << conversoes.Mensagens()[0];
  // The same failure is also written to the first log file, so it is not only kept in Mensagens.
  EXPECT_NE(Le(util.CaminhoLog(1)).find("Conversões pendentes não realizadas"),
            std::string::npos);
}

// --- Failures: nothing changed, nothing lost, still pending ---------------

TEST_F(ConversoesTest, TabelaOcupadaOuDanificadaFicaComoEstava) {
  // Two ways the same open can fail. In one, the table is held exclusively. In the other, its
  // bytes are damaged. Both must leave the file byte for byte as before and 15 pending. The
  // damaged case only fixes the "Erro " prefix, since the number depends on how the damage is
  // read.
  struct Caso {
    const char* nome;
    const char* erro;  // in the message
  };
  for (const Caso& caso : std::vector<Caso>{{"ocupada", "Erro 5-"}, {"danificada", "Erro "}}) {
    MarcaTodasMenos({15});
    CriaTabela(DeclaracaoConfigCNPJ(), {Cnpj("1", "ABC", "", "")});
    const std::string arquivo = Caminho(DeclaracaoConfigCNPJ());
    tables::Table ocupada;
    if (std::string(caso.nome) == "ocupada") {
      ocupada.Point(DeclaracaoConfigCNPJ(), arquivo);
      ASSERT_TRUE(ocupada.Open(tables::OpenMode::kExclusive));
    } else {
      std::string bytes = Le(arquivo);
      // Inverting every seventh byte, starting with the first, spreads the damage over the whole
      // file, so the open fails instead of a single record reading wrong.
      for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(~bytes[i]);
      Escreve(arquivo, bytes);
    }
    // Taken after the damage, so the comparison below shows the failed run wrote nothing of its
    // own.
    const std::string antes = Le(arquivo);

    Conversoes conversoes = Novo();
    EXPECT_FALSE(conversoes.ExecutaPendentes()) << caso.nome;
    (void)ocupada.Close();
    EXPECT_EQ(Le(arquivo), antes) << caso.nome;
    EXPECT_FALSE(Novo().Feita(15)) << caso.nome;
    ASSERT_EQ(conversoes.Mensagens().size(), 1u) << caso.nome;
    const std::string& mensagem = conversoes.Mensagens()[0];
    EXPECT_EQ(mensagem.rfind("Conversão 15 não realizada: não foi possível abrir a tabela " +
                                 arquivo + ". " + caso.erro, 0),
              0u)
        << mensagem;
    EXPECT_NE(mensagem.find("a conversão será feita na próxima verificação diária."),
              std::string::npos);
    // The message the run keeps is also the last error of util, and it goes to the log, so the
    // failure can be seen where either is read.
    EXPECT_EQ(util.UltimoErro(), mensagem);
    EXPECT_NE(Le(util.CaminhoLog(1)).find("Conversão 15 não realizada"), std::string::npos);
    ASSERT_TRUE(platform::RemoveFile(Controle(), platform::DefaultFileSystem()).ok());
  }
}

TEST_F(ConversoesTest, RegistroQueNaoPodeSerGravadoDesfazAConversaoInteira) {
  // Record 1 would become "/DANFE_SIMPL" without trouble, and only record 3 collides. Since the
  // table must equal the original afterwards, the rename already made to record 1 must be undone
  // as well.
  MarcaTodasMenos({17});
  // Renaming DANFE_SIMPL would repeat the unique name of record 2.
  const std::vector<Campos> registros{
      {{"CONFIG:IDCONFIG", "1"}, {"CONFIG:NOME", "$DANFE_SIMPL"}},
      {{"CONFIG:IDCONFIG", "2"}, {"CONFIG:NOME", "-DANFE_SIMPL"}},
      {{"CONFIG:IDCONFIG", "3"}, {"CONFIG:NOME", "DANFE_SIMPL"}},
  };
  CriaTabela(DeclaracaoConfig(), registros);
  Conversoes conversoes = Novo();
  EXPECT_FALSE(conversoes.ExecutaPendentes());
  EXPECT_EQ(Le(DeclaracaoConfig(), {"CONFIG:IDCONFIG", "CONFIG:NOME"}), registros);
  EXPECT_FALSE(Novo().Feita(17));
  ASSERT_EQ(conversoes.Mensagens().size(), 1u);
  EXPECT_NE(conversoes.Mensagens()[0].find(
                "Conversão 17 não realizada: não foi possível gravar um registro da tabela "),
            std::string::npos)
      << conversoes.Mensagens()[0];
  EXPECT_NE(conversoes.Mensagens()[0].find("Erro 40-"), std::string::npos);
}

TEST_F(ConversoesTest, Conversao21NaoCortaUmTextoQueNaoCabe) {
  // Record 1 ("a|b|c|d" becomes "||1|1") would fit. Only record 2 overflows, yet the table must
  // stay wholly unchanged and the message names the field and record 2, so nothing is cut and
  // nothing is half-written.
  MarcaTodasMenos({21});
  // The 100 characters of EXTRA5: pieces 3 and 4 set would make them 102.
  const std::string extra5 = "||||||" + std::string(94, 'q');
  const std::vector<Campos> registros{
      Cnpj("1", "", "", "", "0", "a|b|c|d"),
      Cnpj("2", "", "", "", "0", extra5),
  };
  CriaTabela(DeclaracaoConfigCNPJ(), registros);
  Conversoes conversoes = Novo();
  EXPECT_FALSE(conversoes.ExecutaPendentes());
  EXPECT_EQ(Le(DeclaracaoConfigCNPJ(), kCamposCnpj), registros);
  EXPECT_FALSE(Novo().Feita(21));
  ASSERT_EQ(conversoes.Mensagens().size(), 1u);
  EXPECT_NE(conversoes.Mensagens()[0].find("não cabe no campo CONFIGCNPJ:EXTRA5 do registro 2"),
            std::string::npos)
      << conversoes.Mensagens()[0];
}

TEST_F(ConversoesTest, ConversaoQueNaoPoderiaSerRegistradaNemComeca) {
  // Made again at every daily check, 21 would clear what was written since.
  MarcaTodasMenos({21});
  const std::vector<Campos> registros{
      Cnpj("1", "", "a|b|c|d|e|f|g|5|7", "", "0", "01/02/2020|10:00:00|x|y")};
  CriaTabela(DeclaracaoConfigCNPJ(), registros);
  // A read-only control file means the mark could not be written afterwards, so 21 leaves the
  // table exactly as it was.
  ASSERT_TRUE(platform::SetReadOnly(Controle()).ok());
  Conversoes conversoes = Novo();
  EXPECT_FALSE(conversoes.ExecutaPendentes());
  EXPECT_EQ(Le(DeclaracaoConfigCNPJ(), kCamposCnpj), registros);
  ASSERT_EQ(conversoes.Mensagens().size(), 1u);
  EXPECT_EQ(conversoes.Mensagens()[0].rfind(
                "Conversão 21 não realizada: não foi possível registrar a conversão em " +
                    Controle(), 0),
            0u)
      << conversoes.Mensagens()[0];
}

// Conversion 18 writes two tables. With ConfigXMail held, no name is left in ConfigX and no row in
// ConfigXMail, so a failure on the second table undoes or withholds the change to the first.
TEST_F(ConversoesTest, DuasTabelasFalhaNaSegundaNaoMudaAPrimeira) {
  MarcaTodasMenos({18});
  CriaTabela(DeclaracaoConfigX(), {{{"CONFIGX:IDCONFIGX", "7"},
                                    {"CONFIGX:EMAILCONTADOR", "a@b.c"}}});
  CriaTabela(DeclaracaoConfigXMail(), {});
  tables::Table ocupada;
  ocupada.Point(DeclaracaoConfigXMail(), Caminho(DeclaracaoConfigXMail()));
  ASSERT_TRUE(ocupada.Open(tables::OpenMode::kExclusive));
  EXPECT_FALSE(Novo().ExecutaPendentes());
  ASSERT_TRUE(ocupada.Close());
  EXPECT_EQ(Le(DeclaracaoConfigX(), {"CONFIGX:NOME"}),
            (std::vector<Campos>{{{"CONFIGX:NOME", ""}}}));
  EXPECT_TRUE(Le(DeclaracaoConfigXMail(), {"CONFIGXMAIL:EMAIL"}).empty());
  EXPECT_FALSE(Novo().Feita(18));
}

}  // namespace
}  // namespace installation::testing
