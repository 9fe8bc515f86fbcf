/*
 * Tests two installation steps against real table files in a temporary folder tree. LocalizadorBD
 * opens or creates the locator table under the system's Dados folder. It turns a file made under
 * the earlier owner password into one under the current password, keeps the old bytes as a .o01
 * copy, and takes the configuration folder from the first record unless the command line gave one.
 * Damaged locators end with exit code 1 and are left byte for byte. ConfiguracaoGeral decides
 * whether the database is new, and the tests check when its settings table appears and what it
 * holds.
 */
#include "installation/localizador_bd.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dictionary/declaracoes.h"
#include "support/instalacao_fixture.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "installation/configuracao_geral.h"
#include "installation/instalacao.h"
#include "tables/owner_password.h"
#include "tables/record.h"
#include "tables/table.h"
#include "support/test_env.h"

namespace installation {
namespace {

using namespace test_support;

using platform::JoinPath;
using platform::PathExists;
using test_support::CriaArquivo;
using test_support::CriaPastas;
using test_support::LeArquivo;

// One locator record as its two text fields; the defaulted == lets EXPECT_EQ compare whole vectors
// of records at once.
struct Linha {
  std::string pasta;
  std::string extra1;
  bool operator==(const Linha&) const = default;
};

// Writes a locator with these records under password.
void CriaLocalizador(const std::string& caminho, const std::string& senha,
                     const std::vector<Linha>& linhas) {
  const auto& decl = dictionary::DeclaracaoConfigBD();
  tables::Table t;
  // Point binds the layout and the path before the password is set; Create and then Open are both
  // needed before Add can write. An ASSERT failing here returns only from this helper, so the
  // calling test goes on.
  t.Point(decl, caminho);
  t.SetPassword(senha);
  ASSERT_TRUE(t.Create()) << t.error().driver_text;
  ASSERT_TRUE(t.Open(tables::OpenMode::kShared)) << t.error().driver_text;
  for (const Linha& l : linhas) {
    tables::Record r(decl);
    ASSERT_TRUE(r.SetText("CONFIGBD:PASTACONFIGURACAO", l.pasta));
    ASSERT_TRUE(r.SetText("CONFIGBD:EXTRA1", l.extra1));
    ASSERT_TRUE(t.Add(r));
  }
}

// The records of a locator under the current password; fails the test when it
// cannot be read.
std::vector<Linha> LeLocalizador(const std::string& caminho) {
  const auto& decl = dictionary::DeclaracaoConfigBD();
  tables::Table t;
  t.Point(decl, caminho);
  std::vector<Linha> linhas;
  // EXPECT rather than ASSERT because the helper returns a value; when the table will not open,
  // the result is an empty vector.
  EXPECT_TRUE(t.Open(tables::OpenMode::kSharedReadOnly)) << t.error().driver_text;
  tables::Record r(decl);
  // SetOrder must succeed before Next walks the records; if it fails, the records read so far
  // (none) are returned.
  if (t.is_open() && t.SetOrder()) {
    while (t.Next(&r)) {
      linhas.push_back({r.Clipped("CONFIGBD:PASTACONFIGURACAO"), r.Clipped("CONFIGBD:EXTRA1")});
    }
  }
  return linhas;
}

class LocalizadorBDTest : public test_support::InstalacaoFixture {
 protected:
  // The installation up to the opening of the locator.
  Instalacao& Prepara(ParametrosLinha parametros = {}) {
    // porig is always set to the fixture's system folder, even when a test passes other
    // command-line parameters.
    parametros["porig"] = sistema_;
    // emplace replaces any earlier Instalacao, so each loop pass in a test starts from a fresh
    // one.
    inst_.emplace(glo_, util_, clock_, std::move(parametros));
    // The original, base and configuration folders are fixed in this order before any locator is
    // opened, as the locator step reads them.
    inst_->DefinePastaOriginal();
    inst_->DefinePastaBase();
    inst_->DefinePastaConfiguracao();
    return *inst_;
  }
  std::string Localizador() const { return JoinPath(sistema_, "Dados/ConfigBD.tps"); }

  std::optional<Instalacao> inst_;
};

TEST_F(LocalizadorBDTest, NewLocatorGetsABlankRecordAndTheSystemFolderStays) {
  Instalacao& inst = Prepara();
  // AplicaPasta returns a falsy result when the program may go on; CodigoDeSaida turns a failing
  // result into the exit code.
  ASSERT_FALSE(LocalizadorBD(inst, util_).AplicaPasta());
  // A missing locator is created with exactly one record whose two fields are blank, and the
  // configuration folder stays the system folder.
  EXPECT_EQ(LeLocalizador(Localizador()), (std::vector<Linha>{{"", ""}}));
  EXPECT_EQ(glo_.PastaConfiguracao, sistema_);
  // Opened again, the table is not given a second record.
  ASSERT_FALSE(LocalizadorBD(inst, util_).AplicaPasta());
  EXPECT_EQ(LeLocalizador(Localizador()).size(), 1u);
}

// With the program under tmp/Program Files/X and the ProgramData variable pointing at a temp
// folder, the base folder moves under ProgramData. The new locator there records that base folder,
// with "ProgramData" in EXTRA1.
TEST_F(LocalizadorBDTest, LocatorUnderProgramDataRecordsItsBaseFolder) {
  const std::string program_data = tmp_ / "ProgramData";
  CriaPastas(program_data);
  test_support::VariavelAmbiente ambiente("ProgramData", program_data.c_str());
  sistema_ = tmp_ / "Program Files/X";
  CriaPastas(sistema_);
  CriaArquivo(JoinPath(sistema_, "merivault.exe"));
  Instalacao& inst = Prepara();
  ASSERT_FALSE(LocalizadorBD(inst, util_).AplicaPasta());
  const std::string base = JoinPath(program_data, "Corvane/X");
  EXPECT_EQ(LeLocalizador(JoinPath(base, "Dados/ConfigBD.tps")),
            (std::vector<Linha>{{base, "ProgramData"}}));
  EXPECT_EQ(glo_.PastaConfiguracao, base);
}

// The locator's first record holds servidor with a trailing slash, yet servidor without it is
// expected, so the separator is dropped. The "pc" and PASTACONFIGURACAO parameters both override
// the record. In every case the file's bytes stay the same, so reading the folder never rewrites
// the locator.
TEST_F(LocalizadorBDTest, FolderOfTheFirstRecordWinsUnlessTheCommandLineGaveOne) {
  const std::string servidor = tmp_ / "servidor";
  const std::string linha = tmp_ / "linha";
  struct Caso {
    const char* nome;
    ParametrosLinha parametros;
    std::string esperada;
  } casos[] = {
      {"locator", {}, servidor},
      {"pc", {{"pc", linha + "/"}}, linha},
      {"PastaConfiguracao", {{"PASTACONFIGURACAO", linha}}, linha},
  };
  for (Caso& caso : casos) {
    // The locator is written again on each pass, so every case starts from the same two records.
    CriaPastas(JoinPath(sistema_, "Dados"));
    CriaLocalizador(Localizador(), tables::CurrentOwnerPassword(),
                    {{servidor + "/", ""}, {tmp_ / "segundo", ""}});
    const std::string antes = LeArquivo(Localizador());
    Instalacao& inst = Prepara(caso.parametros);
    ASSERT_FALSE(LocalizadorBD(inst, util_).AplicaPasta());
    EXPECT_EQ(glo_.PastaConfiguracao, caso.esperada) << caso.nome;
    EXPECT_EQ(LeArquivo(Localizador()), antes) << caso.nome;
  }
}

// The old file has an upper-case name. Its copy is kept beside it as that name plus .o01. The new
// locator at the usual path holds only its first record, and no message reaches the user.
TEST_F(LocalizadorBDTest, EarlierPasswordFileIsKeptAsO01AndItsRecordCarried) {
  CriaPastas(JoinPath(sistema_, "Dados"));
  // Written by a Windows computer: the name's case differs.
  const std::string antigo = JoinPath(sistema_, "Dados/CONFIGBD.TPS");
  CriaLocalizador(antigo, tables::EarlierOwnerPassword(),
                  {{"/srv/dados", "ProgramData"}, {"/outra", ""}});
  const std::string bytes = LeArquivo(antigo);
  Instalacao& inst = Prepara();
  ASSERT_FALSE(LocalizadorBD(inst, util_).AplicaPasta());

  EXPECT_EQ(LeArquivo(antigo + ".o01"), bytes);
  EXPECT_EQ(LeLocalizador(Localizador()), (std::vector<Linha>{{"/srv/dados", "ProgramData"}}));
  EXPECT_EQ(glo_.PastaConfiguracao, "/srv/dados");
  EXPECT_TRUE(ui_.messages().empty());
}

// Even an earlier-password locator with no records is kept as .o01 and replaced; the new table
// gets the blank first record.
TEST_F(LocalizadorBDTest, EmptyEarlierPasswordFileIsConvertedAndGetsTheFirstRecord) {
  CriaPastas(JoinPath(sistema_, "Dados"));
  CriaLocalizador(Localizador(), tables::EarlierOwnerPassword(), {});
  Instalacao& inst = Prepara();
  ASSERT_FALSE(LocalizadorBD(inst, util_).AplicaPasta());
  EXPECT_TRUE(platform::PathExists(Localizador() + ".o01"));
  EXPECT_EQ(LeLocalizador(Localizador()), (std::vector<Linha>{{"", ""}}));
}

// A locator that neither password opens, or that is damaged, must stay as it
// is: it may be all that tells where a server's database is.
TEST_F(LocalizadorBDTest, DamagedLocatorStopsTheProgramAndIsLeftUntouched) {
  // A valid file is written and read back, then overwritten under another password, so both byte
  // images can be replayed later.
  CriaPastas(JoinPath(sistema_, "Dados"));
  CriaLocalizador(Localizador(), tables::CurrentOwnerPassword(), {{"/srv/dados", ""}});
  const std::string valido = LeArquivo(Localizador());
  CriaLocalizador(Localizador(), "outra-senha", {{"/srv/dados", ""}});
  const std::string outra_senha = LeArquivo(Localizador());
  // Fills a buffer the size of the valid file with a fixed pattern computed from each index, so no
  // table header can be read from it.
  std::string aleatorio(valido.size(), '\0');
  for (std::size_t i = 0; i < aleatorio.size(); ++i) {
    aleatorio[i] = static_cast<char>((i * 131 + 17) % 251);
  }
  {
    // A table of another layout under the right password.
    tables::Table outra;
    // Creating the settings layout at the locator path yields a readable table file whose layout
    // differs from the locator's.
    outra.Point(dictionary::DeclaracaoConfigG(), Localizador());
    ASSERT_TRUE(outra.Create());
  }
  const std::string outro_leiaute = LeArquivo(Localizador());
  std::string pagina_estragada = valido;
  // Every byte from offset 4096 on is flipped, so the first 4096 bytes still read as valid while
  // the later pages are damaged.
  for (std::size_t i = 4096; i < pagina_estragada.size(); ++i) pagina_estragada[i] ^= 0x5A;

  const struct {
    const char* nome;
    std::string conteudo;
  } casos[] = {
      {"random bytes", aleatorio},
      {"truncated to half a page", valido.substr(0, 2000)},
      {"truncated after the first page", valido.substr(0, 4096 + 100)},
      {"pages after the first damaged", pagina_estragada},
      {"empty file", ""},
      {"another owner's password", outra_senha},
      {"another table's layout", outro_leiaute},
  };
  for (const auto& caso : casos) {
    CriaArquivo(Localizador(), caso.conteudo);
    Instalacao& inst = Prepara();
    // For every case the result maps to exit code 1. The file keeps its bytes and no .o01 copy is
    // made, so nothing was converted.
    EXPECT_EQ(CodigoDeSaida(LocalizadorBD(inst, util_).AplicaPasta()), 1) << caso.nome;
    EXPECT_EQ(LeArquivo(Localizador()), caso.conteudo) << caso.nome;
    EXPECT_FALSE(platform::PathExists(Localizador() + ".o01")) << caso.nome;
    // The system log must name the error and the locator file; the log file is removed after each
    // case so the next case cannot pass on earlier lines.
    const std::string log = LogSistema(sistema_);
    EXPECT_NE(log.find(": Erro "), std::string::npos) << caso.nome << "\n" << log;
    EXPECT_NE(log.find("ConfigBD.tps"), std::string::npos) << caso.nome << "\n" << log;
    (void)platform::RemoveFile(JoinPath(sistema_, "tmp/log-sistema_2019-12-18.log"), platform::DefaultFileSystem());
  }
}

TEST_F(LocalizadorBDTest, OpenErrorMessageNamesTextNumberAndFile) {
  tables::TableError erro = tables::MakeError(tables::kInvalidDataFile, "detalhe", "/a/ConfigBD.tps");
  // The message joins the driver text, ": Erro ", the error number, " - ", the error text, a space
  // and the path.
  EXPECT_EQ(MensagemErroLocalizador(erro), "detalhe: Erro 36 - " + erro.text + " /a/ConfigBD.tps");
  // A non-empty error text keeps the expected string above from passing with nothing between the
  // dash and the path.
  EXPECT_FALSE(erro.text.empty());
}

TEST_F(LocalizadorBDTest, NewFolderIsWrittenIntoTheFirstRecord) {
  CriaPastas(JoinPath(sistema_, "Dados"));
  CriaLocalizador(Localizador(), tables::CurrentOwnerPassword(),
                  {{"/velha", "ProgramData"}, {"/segundo", "x"}});
  Instalacao& inst = Prepara();
  std::string erro;
  // A falsy return means success. Only the first record changes: its folder becomes the new one
  // and EXTRA1 is cleared. The second record keeps both fields.
  ASSERT_FALSE(LocalizadorBD(inst, util_).GravaNovaPasta("/nova/pasta", &erro));
  ASSERT_EQ(erro, "");
  EXPECT_EQ(LeLocalizador(Localizador()),
            (std::vector<Linha>{{"/nova/pasta", ""}, {"/segundo", "x"}}));

  // A folder the field cannot hold whole is refused, not stored cut.
  const std::string longa = "/" + std::string(600, 'a');
  EXPECT_FALSE(LocalizadorBD(inst, util_).GravaNovaPasta(longa, &erro));
  EXPECT_NE(erro, "");
  EXPECT_EQ(LeLocalizador(Localizador())[0].pasta, "/nova/pasta");
}

// --- General settings table -------------------------------------------------------

class ConfiguracaoGeralTest : public test_support::InstalacaoFixture {
 protected:
  // The data folder is named but not created, as a new database tree would have it.
  ConfiguracaoGeralTest() { glo_.PastaDados = tmp_ / "Dados"; }
  // The records of ConfigG as group/var/content.
  std::vector<std::string> Registros() {
    // Each record is rendered as group/var/content so a whole table compares as one vector of
    // strings.
    const auto& decl = dictionary::DeclaracaoConfigG();
    tables::Table t;
    t.Point(decl, JoinPath(glo_.PastaDados, "ConfigG.tps"));
    std::vector<std::string> linhas;
    EXPECT_TRUE(t.Open(tables::OpenMode::kSharedReadOnly)) << t.error().driver_text;
    tables::Record r(decl);
    if (t.is_open() && t.SetOrder()) {
      while (t.Next(&r)) {
        linhas.push_back(r.Clipped("CONFIGG:GRUPO") + "/" + r.Clipped("CONFIGG:VAR") + "/" +
                         r.Clipped("CONFIGG:CONTEUDO"));
      }
    }
    return linhas;
  }
};

// The data folder of a new database tree does not exist yet. The table
// comes last, with its monitor setting.
TEST_F(ConfiguracaoGeralTest, NewDatabaseGetsTheTableWithTheMonitorSettingLast) {
  ConfiguracaoGeral cg(glo_, util_);
  // With no table present, DefineBaseNova marks the database as new and creates the data folder.
  ASSERT_TRUE(cg.DefineBaseNova());
  EXPECT_TRUE(glo_.BaseNova);
  EXPECT_TRUE(platform::IsDirectory(glo_.PastaDados));
  // For a new database this call succeeds without writing the table; the table only appears with
  // ConcluiBaseNova.
  EXPECT_TRUE(cg.GaranteMonitorPastaLocal()) << util_.UltimoErro();
  // Until the rest of a new database is written, a start that ends finds no
  // table and takes the database for new again.
  EXPECT_FALSE(PathExists(cg.Caminho()));
  ASSERT_TRUE(cg.ConcluiBaseNova()) << util_.UltimoErro();
  EXPECT_EQ(Registros(), (std::vector<std::string>{"*CFG MONITOR/veltrixpastalocal/1"}));
  // A second computer that took it for new as well keeps that table.
  ASSERT_TRUE(cg.ConcluiBaseNova()) << util_.UltimoErro();
  EXPECT_EQ(Registros(), (std::vector<std::string>{"*CFG MONITOR/veltrixpastalocal/1"}));

  // The next start finds the table: the database is not new.
  runtime::Globais outra = glo_;
  outra.BaseNova = false;
  platform::testing::TestEnv maquina{clock_};
  runtime::Utilitario util(outra, maquina, ui_);
  ASSERT_TRUE(ConfiguracaoGeral(outra, util).DefineBaseNova());
  EXPECT_FALSE(outra.BaseNova);
}

// An empty table without conversion 0 is what a first start of an earlier
// release left when it ended early: still new, and finished now.
TEST_F(ConfiguracaoGeralTest, EmptyTableWithoutConversionsIsANewDatabaseLeftHalfMade) {
  // Empty with conversion 0 absent or "0" means new. A nonzero day, a record, or a file that is
  // not a table means not new.
  const struct {
    const char* nome;
    bool registro;         // the table holds a record
    const char* conversao0;  // its day in the conversion record; nullptr: none
    bool lixo;             // the table is no table file
    bool nova;
  } casos[] = {
      {"vazia, sem conversões", false, nullptr, false, true},
      {"vazia, conversão 0 pendente", false, "0", false, true},
      {"vazia, conversão 0 feita", false, "80000", false, false},
      {"com registro, sem conversões", true, nullptr, false, false},
      {"ilegível", false, nullptr, true, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A fresh temporary folder per case keeps one case's files from reaching the next.
    platform::testing::TempFolder pasta;
    glo_.PastaDados = pasta / "Dados";
    glo_.BaseNova = false;
    CriaPastas(glo_.PastaDados);
    const std::string caminho = JoinPath(glo_.PastaDados, "ConfigG.tps");
    if (caso.lixo) {
      CriaArquivo(caminho, std::string(4096, 'z'));
    } else {
      tables::Table t;
      t.Point(dictionary::DeclaracaoConfigG(), caminho);
      ASSERT_TRUE(t.Create());
      if (caso.registro) {
        ASSERT_TRUE(t.Open(tables::OpenMode::kShared));
        tables::Record r(dictionary::DeclaracaoConfigG());
        ASSERT_TRUE(r.SetText("CONFIGG:GRUPO", "EMPRESA"));
        ASSERT_TRUE(r.SetText("CONFIGG:VAR", "cor"));
        ASSERT_TRUE(t.Add(r));
      }
    }
    if (caso.conversao0 != nullptr) {
      ASSERT_TRUE(platform::IniWrite(JoinPath(glo_.PastaDados, "CtrlCnv.tps"), "Data",
                                     "Conversao0", caso.conversao0, platform::DefaultFileSystem()).ok());
    }
    const std::string antes = LeArquivo(caminho);
    ConfiguracaoGeral cg(glo_, util_);
    ASSERT_TRUE(cg.DefineBaseNova());
    EXPECT_EQ(glo_.BaseNova, caso.nova);
    // Only the cases judged new go on to be finished and checked for the single monitor record.
    if (!caso.nova) continue;
    ASSERT_TRUE(cg.ConcluiBaseNova()) << util_.UltimoErro();
    EXPECT_EQ(Registros(), (std::vector<std::string>{"*CFG MONITOR/veltrixpastalocal/1"}));
  }
}

// Quorvist keeps no monitor setting: its new database gets the table empty.
TEST_F(ConfiguracaoGeralTest, QuorvistsNewDatabaseGetsAnEmptyTable) {
  glo_.Sistema = "Quorvist3";
  ConfiguracaoGeral cg(glo_, util_);
  // For this system name the database is new as well. ConcluiBaseNova still creates the table file
  // but adds no record to it.
  ASSERT_TRUE(cg.DefineBaseNova());
  ASSERT_TRUE(glo_.BaseNova);
  ASSERT_TRUE(cg.ConcluiBaseNova()) << util_.UltimoErro();
  EXPECT_TRUE(PathExists(cg.Caminho()));
  EXPECT_TRUE(Registros().empty());
}

// One case is an existing database, the other a new one of the system that keeps no monitor
// setting; in both, GaranteMonitorPastaLocal must leave the table empty and byte-identical.
TEST_F(ConfiguracaoGeralTest, ExistingDatabaseOrQuorvistIsOnlyRead) {
  const struct {
    const char* sistema;
    bool base_nova;
  } casos[] = {{"Tabwarden Files", false}, {"Quorvist3", true}};
  CriaPastas(glo_.PastaDados);
  for (const auto& caso : casos) {
    // The table is removed and created again on each pass, so the bytes compared are those of this
    // case's empty table.
    const std::string caminho = JoinPath(glo_.PastaDados, "ConfigG.tps");
    (void)platform::RemoveFile(caminho, platform::DefaultFileSystem());
    tables::Table t;
    t.Point(dictionary::DeclaracaoConfigG(), caminho);
    ASSERT_TRUE(t.Create());
    const std::string antes = LeArquivo(caminho);
    glo_.Sistema = caso.sistema;
    glo_.BaseNova = caso.base_nova;
    EXPECT_TRUE(ConfiguracaoGeral(glo_, util_).GaranteMonitorPastaLocal()) << caso.sistema;
    EXPECT_TRUE(Registros().empty()) << caso.sistema;
    EXPECT_EQ(LeArquivo(caminho), antes) << caso.sistema;
  }
}

}  // namespace
}  // namespace installation
