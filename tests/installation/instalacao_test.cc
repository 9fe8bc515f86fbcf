/*
 * Exercises Instalacao, which works out the installation's folders and files in steps that each
 * write into the shared globals glo_ and read what earlier steps left there. The system folder
 * comes from the parameters. The base folder may move under ProgramData. The configuration folder
 * is chosen from parameters, locator, base and system folder, and the data and local folders are
 * derived from it. Resolvida replays that start-up order, while tests of later steps (names, temp
 * folder, table files, identifier, components, daily check, fatal stop) set glo_ fields directly.
 * The fixture fixes the clock and records what the scripted UI is shown, and a stopping step's
 * result is checked through CodigoDeSaida.
 */
#include "installation/instalacao.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <regex>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/system_info.h"
#include "support/temp_folder.h"
#include "support/instalacao_fixture.h"
#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "support/scripted_ui.h"

namespace installation {
namespace {

using namespace test_support;

using platform::JoinPath;
using platform::PathExists;

using test_support::CriaArquivo;
using test_support::CriaPastas;
using test_support::VariavelAmbiente;

// The fixture's day, 18 December 2019, as a day number.
constexpr std::int32_t kHoje = 79978;

// The installation fixture (18 December 2019, system folder "sys").
class InstalacaoTest : public test_support::InstalacaoFixture {
 protected:
  // Each call makes a fresh object, but all of them share glo_, util_ and clock_. Folders set by
  // one instance stay visible to the next one.
  Instalacao Nova(ParametrosLinha parametros = {}) {
    return Instalacao(glo_, util_, clock_, std::move(parametros));
  }

  // An installation resolved as the start-up does it, with the folders
  // under the system folder and fixed computer and user names.
  Instalacao Resolvida(ParametrosLinha parametros = {}) {
    // The fixture's system folder is the default unless the test supplies its own porig.
    if (parametros.find("porig") == parametros.end()) parametros["porig"] = sistema_;
    Instalacao inst = Nova(std::move(parametros));
    // The order matters because each step reads what the previous one stored. The base folder
    // needs PastaOriginal, and the configuration folder needs the base and MarcaProgramData. An
    // empty locator leaves the configuration folder to its other candidates. The names come before
    // DefinePastaLocal because the local path is built from them.
    inst.DefinePastaOriginal();
    inst.DefinePastaBase();
    inst.DefinePastaConfiguracao();
    inst.AplicaPastaDoLocalizador("");
    glo_.NomeComputador = "PC01";
    glo_.NomeUsuario = "MARIA";
    // A false result means the step did not stop the start-up, as opposed to the stop checked with
    // CodigoDeSaida below.
    EXPECT_FALSE(inst.DefinePastaLocal());
    inst.DefinePastaDados();
    return inst;
  }

};

// --- System folder ------------------------------------------------------------

TEST_F(InstalacaoTest, SystemFolderFromParametersWithoutLetterCase) {
  // Cases: porig beats po. Keys match whatever their letter case. A blank porig falls back to po.
  // A trailing slash or backslash is dropped. With neither parameter, the folder of the running
  // executable is used.
  struct Caso {
    ParametrosLinha parametros;
    std::string esperado;
  };
  const Caso casos[] = {
      {{{"porig", "/a/porig"}, {"po", "/a/po"}}, "/a/porig"},
      {{{"PORIG", "/a/porig"}}, "/a/porig"},
      {{{"porig", "  "}, {"Po", "/a/po"}}, "/a/po"},
      {{{"po", "/a/po/"}}, "/a/po"},
      {{{"po", "D:\\sistema\\"}}, "D:\\sistema"},
      {{}, platform::ParentFolder(platform::ExecutablePath())},
  };
  for (const auto& c : casos) {
    Instalacao inst = Nova(c.parametros);
    inst.DefinePastaOriginal();
    EXPECT_EQ(glo_.PastaOriginal, c.esperado);
  }
}

TEST(InstalacaoPastaProibidaTest, ProgramDataAnywhereInThePath) {
  // A match anywhere in the path, in any letter case and even inside a longer word, forbids the
  // folder. "program/data" split by a separator does not match, and neither does an empty path.
  EXPECT_TRUE(Instalacao::PastaProibida("C:\\ProgramData\\X"));
  EXPECT_TRUE(Instalacao::PastaProibida("/srv/PROGRAMDATA/x"));
  EXPECT_TRUE(Instalacao::PastaProibida("/srv/meuprogramdata"));
  EXPECT_FALSE(Instalacao::PastaProibida("C:\\Program Files\\X"));
  EXPECT_FALSE(Instalacao::PastaProibida("/opt/program/data"));
  EXPECT_FALSE(Instalacao::PastaProibida(""));
}

// --- Base folder --------------------------------------------------------------

TEST_F(InstalacaoTest, ProgramFilesInstallationKeepsItsLocatorUnderProgramData) {
  // All three conditions hold here: a ProgramData folder is known, the system folder is under
  // Program Files, and the main program file sits in it. So the base moves to a fixed subfolder of
  // ProgramData named after the system folder's last part, its Dados is created, and the locator
  // lives there. The initial locator record points the configuration folder at that base, marked
  // "ProgramData" in Extra1.
  const std::string program_data = tmp_ / "ProgramData";
  CriaPastas(program_data);
  VariavelAmbiente env("ProgramData", program_data.c_str());
  const std::string sistema = tmp_ / "Program Files/X";
  CriaPastas(sistema);
  CriaArquivo(JoinPath(sistema, "merivault.exe"));

  Instalacao inst = Nova({{"porig", sistema}});
  inst.DefinePastaOriginal();
  inst.DefinePastaBase();
  const std::string base = JoinPath(program_data, "Corvane/X");
  EXPECT_EQ(glo_.PastaBase, base);
  EXPECT_TRUE(glo_.MarcaProgramData);
  EXPECT_TRUE(platform::IsDirectory(JoinPath(base, "Dados")));
  EXPECT_EQ(inst.CaminhoLocalizador(), JoinPath(base, "Dados/ConfigBD.tps"));
  const RegistroLocalizador registro = inst.RegistroLocalizadorInicial();
  EXPECT_EQ(registro.PastaConfiguracao, base);
  EXPECT_EQ(registro.Extra1, "ProgramData");

  inst.DefinePastaConfiguracao();
  // Applying the record's folder, as the start-up does with a fresh locator, puts the
  // configuration at the moved base.
  inst.AplicaPastaDoLocalizador(registro.PastaConfiguracao);
  EXPECT_EQ(glo_.PastaConfiguracao, base);
}

// A missing ProgramData folder is no reason to stay beside the programs. It is created together
// with the base and its Dados. "Arquivos de Programas" counts as a Program Files folder here.
TEST_F(InstalacaoTest, ProgramDataFolderIsCreatedWhenMissing) {
  const std::string program_data = tmp_ / "ProgramData";
  VariavelAmbiente env("ProgramData", program_data.c_str());
  const std::string sistema = tmp_ / "Arquivos de Programas/Y";
  CriaPastas(sistema);
  CriaArquivo(JoinPath(sistema, "merivault.exe"));
  Instalacao inst = Nova({{"porig", sistema}});
  inst.DefinePastaOriginal();
  inst.DefinePastaBase();
  EXPECT_EQ(glo_.PastaBase, JoinPath(program_data, "Corvane/Y"));
  EXPECT_TRUE(platform::IsDirectory(JoinPath(program_data, "Corvane/Y/Dados")));
}

TEST_F(InstalacaoTest, BaseFolderStaysBesideTheProgramsOtherwise) {
  const std::string program_data = tmp_ / "ProgramData";
  CriaPastas(program_data);
  VariavelAmbiente env("ProgramData", program_data.c_str());
  // In each case one condition fails, so the base stays at the system folder and its Dados is
  // created there. The initial record leaves both fields empty, and nothing is created under
  // ProgramData.
  struct Caso {
    const char* pasta;
    bool merivault;
    bool localizador;  // "Dados/ConfigBD.Tps" beside the programs
  };
  const Caso casos[] = {
      {"Program Files/A", true, true},    // an older locator beside the programs wins
      {"Program Files/B", false, false},  // not the family's main installation
      {"programas/C", true, false},       // not under Program Files
  };
  for (const auto& c : casos) {
    const std::string sistema = tmp_ / c.pasta;
    CriaPastas(sistema);
    if (c.merivault) CriaArquivo(JoinPath(sistema, "merivault.exe"));
    if (c.localizador) {
      CriaPastas(JoinPath(sistema, "Dados"));
      CriaArquivo(JoinPath(sistema, "Dados/ConfigBD.Tps"));
    }
    Instalacao inst = Nova({{"porig", sistema}});
    inst.DefinePastaOriginal();
    inst.DefinePastaBase();
    EXPECT_EQ(glo_.PastaBase, sistema) << c.pasta;
    EXPECT_FALSE(glo_.MarcaProgramData) << c.pasta;
    EXPECT_TRUE(platform::IsDirectory(JoinPath(sistema, "Dados"))) << c.pasta;
    EXPECT_EQ(inst.RegistroLocalizadorInicial().PastaConfiguracao, "") << c.pasta;
    EXPECT_EQ(inst.RegistroLocalizadorInicial().Extra1, "") << c.pasta;
  }
  EXPECT_FALSE(PathExists(JoinPath(program_data, "Corvane")));
}

// Without a known ProgramData folder, the base stays put even though the folder and program file
// would qualify.
TEST_F(InstalacaoTest, UnknownProgramDataFolderLeavesTheLocatorBesideThePrograms) {
  // No "ProgramData" variable and no drive letter: there is nowhere else.
  const std::string sistema = tmp_ / "Program Files/X";
  CriaPastas(sistema);
  CriaArquivo(JoinPath(sistema, "merivault.exe"));
  Instalacao inst = Nova({{"porig", sistema}});
  inst.DefinePastaOriginal();
  EXPECT_EQ(inst.PastaProgramData(), "");
  inst.DefinePastaBase();
  EXPECT_EQ(glo_.PastaBase, sistema);
  EXPECT_FALSE(glo_.MarcaProgramData);
}

TEST_F(InstalacaoTest, ProgramDataFolderFromTheDriveLetter) {
  // A drive letter in PastaOriginal gives "<letter>:/ProgramData" with a forward slash, and a path
  // without one gives nothing. The environment variable beats the drive letter and loses its
  // trailing backslash.
  glo_.PastaOriginal = "C:\\Program Files\\X";
  EXPECT_EQ(Nova().PastaProgramData(), "C:/ProgramData");
  glo_.PastaOriginal = "/opt/x";
  EXPECT_EQ(Nova().PastaProgramData(), "");
  VariavelAmbiente env("ProgramData", "E:\\Dados Programas\\");
  EXPECT_EQ(Nova().PastaProgramData(), "E:\\Dados Programas");
}

// --- Configuration folder -------------------------------------------------------

TEST_F(InstalacaoTest, ConfigurationFolderCandidatesInOrder) {
  // Precedence, as the cases show: pastaconfiguracao, then pc, then the locator's folder (over
  // both the system folder and a ProgramData base), then the base only when MarcaProgramData is
  // set, then the system folder. A blank locator counts as none, and trailing separators of any
  // source are dropped.
  struct Caso {
    const char* nome;
    ParametrosLinha parametros;
    bool marca_program_data;
    std::string localizador;
    std::string esperado;
  };
  const Caso casos[] = {
      {"PastaConfiguracao first", {{"pastaconfiguracao", "/c1"}, {"pc", "/c2"}}, true, "/loc",
       "/c1"},
      {"pc next, whatever the locator says", {{"PC", "//srv/dados"}}, true, "/loc",
       "//srv/dados"},
      {"locator over the system folder", {}, false, "/loc", "/loc"},
      {"locator over the ProgramData base", {}, true, "/loc", "/loc"},
      {"ProgramData base", {}, true, "", "/base"},
      {"system folder last", {}, false, "  ", "/sys"},
      {"trailing backslash", {{"pc", "D:\\dados\\"}}, false, "", "D:\\dados"},
      {"trailing slash", {{"pc", "/srv/dados/"}}, false, "", "/srv/dados"},
      {"trailing separator of the locator's folder", {}, false, "/loc/", "/loc"},
  };
  for (const auto& c : casos) {
    // Reset each time, because the previous case's AplicaPastaDoLocalizador overwrote
    // PastaConfiguracao.
    glo_.PastaOriginal = "/sys";
    glo_.PastaBase = "/base";
    glo_.MarcaProgramData = c.marca_program_data;
    Instalacao inst = Nova(c.parametros);
    inst.DefinePastaConfiguracao();
    inst.AplicaPastaDoLocalizador(c.localizador);
    EXPECT_EQ(glo_.PastaConfiguracao, c.esperado) << c.nome;
    // In these cases a parameter always wins when given, so the flag is true exactly when the case
    // has parameters.
    EXPECT_EQ(inst.PastaDaLinhaDeComando(), !c.parametros.empty()) << c.nome;
  }
}

// --- Derived folders ------------------------------------------------------------

TEST(InstalacaoNomesTest, NamesAreCleanedWithoutAtSignsInUpperCase) {
  // Accents fold to plain letters before upper-casing. "@", brackets, "#" and "!" are dropped, "&"
  // becomes "E", and "-", "." and spaces are kept. An empty name stays empty.
  struct Caso {
    const char* nome;
    const char* esperado;
  };
  const Caso casos[] = {
      {"joão.silva", "JOAO.SILVA"},
      {"maria@empresa", "MARIAEMPRESA"},
      {"PC-(Recepção)#2!", "PC-RECEPCAO2"},
      {"caixa&cia", "CAIXAECIA"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(Instalacao::LimpaNome(c.nome), c.esperado) << c.nome;
}

TEST_F(InstalacaoTest, ComputerNameCutToFiftyCharactersAfterCleaning) {
  // 54 characters before cleaning: "(", "@" and ")" go first, then the cut.
  const std::string computador = "(@@@@)" + std::string(45, 'a') + "ção";
  Nova().DefineNomes(computador, "joão@sala (2)");
  EXPECT_EQ(glo_.NomeComputador, std::string(45, 'A') + "CAO");
  const std::string longo(60, 'p');
  Nova().DefineNomes(longo, "");
  EXPECT_EQ(glo_.NomeComputador, std::string(50, 'P'));
  EXPECT_EQ(glo_.NomeUsuario, "");
  Nova().DefineNomes("pc", "joão@sala (2)");
  EXPECT_EQ(glo_.NomeUsuario, "JOAOSALA 2");
}

TEST_F(InstalacaoTest, DataAndLocalFoldersAndSettingsFiles) {
  // With no pc and an empty locator, the configuration folder is the system folder. The local
  // folder nests computer then user under Dados/Local, and the local settings file lives there.
  Instalacao inst = Resolvida();
  EXPECT_EQ(glo_.PastaConfiguracao, sistema_);
  EXPECT_EQ(glo_.PastaDados, JoinPath(sistema_, "Dados"));
  EXPECT_EQ(glo_.PastaLocal, JoinPath(sistema_, "Dados/Local/PC01/MARIA"));
  EXPECT_EQ(inst.ArquivoConfigLocal(), JoinPath(sistema_, "Dados/Local/PC01/MARIA/ConfigIL.tps"));
  EXPECT_EQ(inst.ArquivoVersao(), JoinPath(sistema_, "Dados/ConfigVer.tps"));
  EXPECT_TRUE(inst.ConfigGAusente());
  // The file is recognised under a lower-case name, so the lookup does not depend on letter case.
  CriaArquivo(JoinPath(sistema_, "Dados/configg.tps"));  // written by a Windows computer
  EXPECT_FALSE(inst.ConfigGAusente());
}

TEST_F(InstalacaoTest, UnknownUserSharesTheComputersLocalFolder) {
  Instalacao inst = Resolvida();
  glo_.NomeUsuario = "";
  // With no user name the local folder stops at the computer level. This is still not a stop.
  ASSERT_FALSE(inst.DefinePastaLocal());
  EXPECT_EQ(glo_.PastaLocal, JoinPath(sistema_, "Dados/Local/PC01"));
}

TEST_F(InstalacaoTest, LocalFolderWithoutConfigurationFolderStops) {
  Instalacao inst = Nova();
  glo_.PastaConfiguracao = "";
  // Without a configuration folder there is nothing to derive from, so the step stops with exit
  // code 1 and a single message naming the program file in the system folder.
  EXPECT_EQ(CodigoDeSaida(inst.DefinePastaLocal()), 1);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text,
            "PastaConfiguracao não definida - " + JoinPath(sistema_, "tabwarden.exe"));
}

TEST_F(InstalacaoTest, TempFolderDropsTrailingPunctuationAndFallsBack) {
  Instalacao inst = Resolvida();
  CriaArquivo(tmp_ / "arquivo");
  struct Caso {
    std::string tmpdir;
    std::string esperado;
  };
  // A trailing "/" and the trailing "-", "_" and "." are stripped. A nested folder is created with
  // its parents. A path under a regular file cannot be created, and "///" strips to nothing; both
  // fall back to tmp in the system folder. The same instance rereads TMPDIR on every call.
  const Caso casos[] = {
      {tmp_ / "temp1/", tmp_ / "temp1"},
      {tmp_ / "temp2-_./", tmp_ / "temp2"},
      {tmp_ / "novo/nivel/", tmp_ / "novo/nivel"},          // created with its parents
      {tmp_ / "arquivo/sub", JoinPath(sistema_, "tmp")},    // cannot be created
      {"///", JoinPath(sistema_, "tmp")},                    // nothing left
  };
  for (const auto& c : casos) {
    VariavelAmbiente env("TMPDIR", c.tmpdir.c_str());
    inst.DefinePastaTemp();
    EXPECT_EQ(glo_.PastaTemp, c.esperado) << c.tmpdir;
  }
  EXPECT_TRUE(platform::IsDirectory(tmp_ / "novo/nivel"));
}

TEST_F(InstalacaoTest, NoticeFileWrittenOnce) {
  Instalacao inst = Resolvida();
  // The notice goes to System/LEIA-ME.txt as three text lines and a Check Code of 32 lower-case
  // hex digits.
  inst.GravaAviso();
  const std::string aviso = JoinPath(sistema_, "System/LEIA-ME.txt");
  EXPECT_EQ(platform::IniRead(aviso, "Aviso", "Linha1"), "Nao apague ou modifique esse arquivo.");
  EXPECT_EQ(platform::IniRead(aviso, "Aviso", "Linha2"), "Se isso acontecer, os sistemas");
  EXPECT_EQ(platform::IniRead(aviso, "Aviso", "Linha3"), "poderao deixar de funcionar.");
  const std::string code = platform::IniRead(aviso, "Check", "Code");
  EXPECT_TRUE(std::regex_match(code, std::regex("[0-9a-f]{32}"))) << code;

  ASSERT_TRUE(platform::IniWrite(aviso, "Check", "Code", "mantido", platform::DefaultFileSystem()).ok());
  // A second call leaves the stored Code as it is, so the value is made once and not renewed.
  inst.GravaAviso();
  EXPECT_EQ(platform::IniRead(aviso, "Check", "Code"), "mantido");
}

// --- Daily check ----------------------------------------------------------------

const char* const kArvore[] = {
    "Dados", "backup", "Certificados", "doc", "email/anexos", "email/enviados",
    "email/enviar", "email/erros", "email/recebido", "exportar", "help", "imagens",
    "importar/Controle", "importar/Outros_anexos", "memomanual", "memorizados",
    "memorizar/controle", "memorizar/eventos", "memorizar/invalidos", "mon", "pdf",
    "tmp/consulta/req", "tmp/consulta/res", "tmp/Crash", "tmp/integracao/res",
    "tmp/manifest/req", "tmp/mon", "tmp/ParaCopiar", "tmp/sistema", "tmp/veltrix/empresas",
    "upload/erros", "xml",
};

// A first check creates every kArvore folder under the configuration folder, plus the local
// folder. It deletes three obsolete files from the system folder but keeps the running program. It
// then records the day number and the version under a key named after glo_.Sistema.
TEST_F(InstalacaoTest, DailyCheckCreatesTheTreeOncePerDayAndVersion) {
  const std::string config = tmp_ / "config";
  CriaPastas(config);
  for (const char* obsoleto : {"dorsilink.exe", "grelum.dll", "vostra.dll"}) {
    CriaArquivo(JoinPath(sistema_, obsoleto));
  }
  CriaArquivo(JoinPath(sistema_, "tabwarden.exe"));
  Instalacao inst = Resolvida({{"pc", config}});

  EXPECT_TRUE(inst.VerificacaoDiaria());
  for (const char* pasta : kArvore) {
    EXPECT_TRUE(platform::IsDirectory(JoinPath(config, pasta))) << pasta;
  }
  EXPECT_TRUE(platform::IsDirectory(glo_.PastaLocal));
  for (const char* obsoleto : {"dorsilink.exe", "grelum.dll", "vostra.dll"}) {
    EXPECT_FALSE(PathExists(JoinPath(sistema_, obsoleto))) << obsoleto;
  }
  EXPECT_TRUE(PathExists(JoinPath(sistema_, "tabwarden.exe")));
  const std::string local = inst.ArquivoConfigLocal();
  EXPECT_EQ(platform::IniRead(local, "PastasSistema", "DataUltimaVerificacao"), "79978");
  EXPECT_EQ(platform::IniRead(local, "PastasSistema", "Tabwarden Files"), "1.1.3");
  // Only the Merivault program keeps today's month folder ready.
  EXPECT_FALSE(PathExists(JoinPath(config, "Dados/2019")));

  // The same day and version: nothing is created again.
  ASSERT_TRUE(platform::RemoveDirectory(JoinPath(config, "xml")).ok());
  // The same day and version make the check return false without recreating the removed folder.
  EXPECT_FALSE(inst.VerificacaoDiaria());
  EXPECT_FALSE(PathExists(JoinPath(config, "xml")));

  // After an update the whole tree is checked again.
  glo_.Compilacao = 4;
  // Build 4 turns the stored version from "1.1.3" into "1.1.4", and the changed version alone is
  // enough to run the whole check again.
  EXPECT_TRUE(inst.VerificacaoDiaria());
  EXPECT_TRUE(platform::IsDirectory(JoinPath(config, "xml")));
  EXPECT_EQ(platform::IniRead(local, "PastasSistema", "Tabwarden Files"), "1.1.4");
  EXPECT_FALSE(inst.VerificacaoDiaria());

  // And on the next day.
  ASSERT_TRUE(platform::RemoveDirectory(JoinPath(config, "xml")).ok());
  clock_.Set(kHoje + 1, platform::TimeValue(8, 0, 0));
  // A new day number also runs the check again, and the next day's number is stored.
  EXPECT_TRUE(inst.VerificacaoDiaria());
  EXPECT_TRUE(platform::IsDirectory(JoinPath(config, "xml")));
  EXPECT_EQ(platform::IniRead(local, "PastasSistema", "DataUltimaVerificacao"), "79979");
}

TEST_F(InstalacaoTest, DailyCheckIsPerSystemCode) {
  Instalacao inst = Resolvida();
  // The mark is keyed by glo_.Sistema. Another system code runs the check again on the same day
  // and also prepares today's year/month folder under Dados. Switching back finds its own mark and
  // returns false.
  EXPECT_TRUE(inst.VerificacaoDiaria());
  glo_.Sistema = "MERIVAULT";
  EXPECT_TRUE(inst.VerificacaoDiaria());
  EXPECT_TRUE(platform::IsDirectory(JoinPath(sistema_, "Dados/2019/12")));
  glo_.Sistema = "Tabwarden Files";
  EXPECT_FALSE(inst.VerificacaoDiaria());
}

TEST_F(InstalacaoTest, DailyCheckTakesOverTheOldInstallationWideSettings) {
  // Old keys kept in Dados are copied into the new per-user file on the first check.
  const std::string antigo = JoinPath(sistema_, "Dados/ConfigIL.tps");
  CriaPastas(JoinPath(sistema_, "Dados"));
  ASSERT_TRUE(platform::IniWrite(antigo, "Avisos", "NaoAvisarMaisInstalacaoSubPasta", "1", platform::DefaultFileSystem()).ok());
  ASSERT_TRUE(platform::IniWrite(antigo, "localmachine", "uid", "abc", platform::DefaultFileSystem()).ok());
  Instalacao inst = Resolvida();

  EXPECT_TRUE(inst.VerificacaoDiaria());
  const std::string local = inst.ArquivoConfigLocal();
  EXPECT_EQ(platform::IniRead(local, "Avisos", "NaoAvisarMaisInstalacaoSubPasta"), "1");
  EXPECT_EQ(platform::IniRead(local, "localmachine", "uid"), "abc");
  EXPECT_EQ(platform::IniRead(local, "PastasSistema", "DataUltimaVerificacao"), "79978");

  // A local file of its own is never replaced by the old one.
  ASSERT_TRUE(platform::IniWrite(local, "Avisos", "NaoAvisarMaisInstalacaoSubPasta", "0", platform::DefaultFileSystem()).ok());
  clock_.Set(kHoje + 1, platform::TimeValue(8, 0, 0));
  // On the next day the local file already exists, so its "0" is not overwritten by the old "1".
  EXPECT_TRUE(inst.VerificacaoDiaria());
  EXPECT_EQ(platform::IniRead(local, "Avisos", "NaoAvisarMaisInstalacaoSubPasta"), "0");
}

// --- Table file names -----------------------------------------------------------

TEST_F(InstalacaoTest, TableFileNamesOfAGivenPeriod) {
  Instalacao inst = Resolvida();
  // The month "7" is padded to "07" and its folder created. Month tables go under year/month, the
  // year table under the year, and the rest straight in Dados. The locator is under the system
  // folder's Dados, here the same folder.
  ASSERT_FALSE(inst.DefineArquivosTabelas("2019", "7"));
  const std::string dados = JoinPath(sistema_, "Dados");
  EXPECT_TRUE(platform::IsDirectory(JoinPath(dados, "2019/07")));
  const auto& t = glo_.ArquivosTabelas;
  EXPECT_EQ(t.at("NFe.tps"), JoinPath(dados, "2019/07/NFe.tps"));
  EXPECT_EQ(t.at("ProdO.tps"), JoinPath(dados, "2019/07/ProdO.tps"));
  EXPECT_EQ(t.at("ConsulteC.tps"), JoinPath(dados, "2019/ConsulteC.tps"));
  EXPECT_EQ(t.at("CtrlCnv.tps"), JoinPath(dados, "CtrlCnv.tps"));
  EXPECT_EQ(t.at("NSU.tps"), JoinPath(dados, "NSU.tps"));
  EXPECT_EQ(t.at("ConfigI.tps"), JoinPath(dados, "ConfigI.tps"));
  EXPECT_EQ(t.at("ConfigVer.tps"), JoinPath(dados, "ConfigVer.tps"));
  EXPECT_EQ(t.at("ConfigBD.tps"), JoinPath(sistema_, "Dados/ConfigBD.tps"));
  // 43 data-folder tables, ConfigI and ConfigVer, 1 year table, 12 month
  // tables and the locator.
  EXPECT_EQ(t.size(), 59u);
  // Paths are whole: the process's current directory is not theirs to move.
  EXPECT_EQ(platform::CurrentDirectory(), cwd_);
}

// Precedence: a given year and month beat the document key, which beats today. The key may carry a
// "*xml-" prefix. The period comes from the digits after its first two, so a key too short or with
// month "13" falls back to today. Each period's month folder is created.
TEST_F(InstalacaoTest, PeriodOfTheTableFileNames) {
  Instalacao inst = Resolvida();
  struct Caso {
    const char* ano;
    const char* mes;
    const char* chave;
    const char* pasta_mes;
  };
  const Caso casos[] = {
      {"", "", "", "2019/12"},                                               // today
      {"2020", "11", "", "2020/11"},
      {"2019", "7", "", "2019/07"},
      {"", "", "33150308370779000149550010001100931002410775", "2015/03"},  // current document
      {"", "", "*xml-33150308370779000149550010001100931002410775", "2015/03"},
      {"2018", "02", "33150308370779000149550010001100931002410775", "2018/02"},  // given wins
      {"", "", "3315", "2019/12"},                                           // key too short
      {"", "", "33151308370779000149550010001100931002410775", "2019/12"},  // month 13
  };
  for (const auto& c : casos) {
    ASSERT_FALSE(inst.DefineArquivosTabelas(c.ano, c.mes, c.chave));
    EXPECT_EQ(glo_.ArquivosTabelas.at("NFe.tps"),
              JoinPath(JoinPath(glo_.PastaDados, c.pasta_mes), "NFe.tps"))
        << c.ano << "/" << c.mes << " " << c.chave;
    EXPECT_TRUE(platform::IsDirectory(JoinPath(glo_.PastaDados, c.pasta_mes))) << c.pasta_mes;
  }
}

TEST_F(InstalacaoTest, StrayAndObsoleteTablesAreRemoved) {
  Instalacao inst = Resolvida();
  const std::string dados = glo_.PastaDados;
  CriaPastas(dados);
  CriaArquivo(JoinPath(sistema_, "ConfigBD.tps"));
  CriaArquivo(JoinPath(dados, "ConfigBD.tps"));  // the real locator stays
  CriaArquivo(JoinPath(dados, "Emails.tps"));
  CriaArquivo(JoinPath(dados, "Emailsx.tps"));
  CriaArquivo(JoinPath(dados, "E-mailsx.tps"));  // without its table: kept
  ASSERT_FALSE(inst.DefineArquivosTabelas());
  EXPECT_FALSE(PathExists(JoinPath(sistema_, "ConfigBD.tps")));
  EXPECT_TRUE(PathExists(JoinPath(dados, "ConfigBD.tps")));
  EXPECT_FALSE(PathExists(JoinPath(dados, "Emails.tps")));
  EXPECT_FALSE(PathExists(JoinPath(dados, "Emailsx.tps")));
  EXPECT_TRUE(PathExists(JoinPath(dados, "E-mailsx.tps")));

  CriaArquivo(JoinPath(dados, "E-mails.tps"));
  ASSERT_FALSE(inst.DefineArquivosTabelas());
  EXPECT_FALSE(PathExists(JoinPath(dados, "E-mails.tps")));
  EXPECT_FALSE(PathExists(JoinPath(dados, "E-mailsx.tps")));
}

TEST_F(InstalacaoTest, TableFileNamesWithoutConfigurationFolderStop) {
  Instalacao inst = Nova();
  // The check comes before any path is built, so the map stays empty and the single message names
  // the missing global.
  EXPECT_EQ(CodigoDeSaida(inst.DefineArquivosTabelas()), 1);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text, "Falta definir conteúdo de \"Glo:PastaConfiguracao\"");
  EXPECT_TRUE(glo_.ArquivosTabelas.empty());
}

// --- Installation identifier ----------------------------------------------------

TEST_F(InstalacaoTest, StoredIdentifierInBracesIsReadBackBare) {
  // A stored identifier in braces and upper case is read back without braces in lower case, and
  // the normalized form is written back to ConfigI.
  Instalacao inst = Resolvida();
  CriaPastas(glo_.PastaDados);
  const std::string config_i = JoinPath(glo_.PastaDados, "ConfigI.tps");
  ASSERT_TRUE(platform::IniWrite(config_i, "globalmachine", "uid",
                                 "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", platform::DefaultFileSystem()).ok());
  inst.DefineIdInstalacao();
  EXPECT_EQ(glo_.IdInstalacao, "6f9619ff-8b86-d011-b42d-00c04fc964ff");
  EXPECT_EQ(platform::IniRead(config_i, "globalmachine", "uid"), glo_.IdInstalacao);
}

TEST(InstalacaoIdTest, NormalizesOnlyBracedIdentifiers) {
  // Only a 38-character value in braces is changed. Any other form is kept as stored, and a blank
  // value becomes empty.
  EXPECT_EQ(Instalacao::NormalizaId("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
            "6f9619ff-8b86-d011-b42d-00c04fc964ff");
  // Not 38 characters, or not closed by a brace: kept as stored.
  EXPECT_EQ(Instalacao::NormalizaId("6F9619FF-8B86-D011-B42D-00C04FC964FF"),
            "6F9619FF-8B86-D011-B42D-00C04FC964FF");
  EXPECT_EQ(Instalacao::NormalizaId("{6F9619FF-8B86-D011-B42D-00C04FC964F}"),
            "{6F9619FF-8B86-D011-B42D-00C04FC964F}");
  EXPECT_EQ(Instalacao::NormalizaId("  "), "");
}

TEST_F(InstalacaoTest, IdentifierFallsBackToTheLocalSettings) {
  // With no uid in ConfigI, the local settings' localmachine uid is used, normalized, and copied
  // into ConfigI under globalmachine for other computers.
  Instalacao inst = Resolvida();
  CriaPastas(glo_.PastaLocal);
  ASSERT_TRUE(platform::IniWrite(inst.ArquivoConfigLocal(), "localmachine", "uid",
                                 "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}", platform::DefaultFileSystem()).ok());
  inst.DefineIdInstalacao();
  EXPECT_EQ(glo_.IdInstalacao, "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
  EXPECT_EQ(platform::IniRead(JoinPath(glo_.PastaDados, "ConfigI.tps"), "globalmachine", "uid"),
            "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
}

TEST_F(InstalacaoTest, NewIdentifierIsAnMd5InGroupsAndIsKept) {
  // A new identifier is 32 hex digits grouped 8-4-4-4-12 and is stored in ConfigI at once.
  // Clearing glo_ and asking again returns the stored value instead of a fresh one.
  Instalacao inst = Resolvida();
  CriaPastas(glo_.PastaDados);
  inst.DefineIdInstalacao();
  const std::string id = glo_.IdInstalacao;
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                              "[0-9a-f]{12}")))
      << id;
  EXPECT_EQ(platform::IniRead(JoinPath(glo_.PastaDados, "ConfigI.tps"), "globalmachine", "uid"),
            id);
  // Next start: the stored one, not a new one.
  glo_.IdInstalacao.clear();
  inst.DefineIdInstalacao();
  EXPECT_EQ(glo_.IdInstalacao, id);
  // Seeds hold random parts: two new identifiers differ.
  EXPECT_NE(inst.NovoIdInstalacao(), inst.NovoIdInstalacao());
}

// --- Component executables ------------------------------------------------------

TEST_F(InstalacaoTest, ComponentsFoundInTheSearchFoldersInOrder) {
  // The search order is system folder, then utils, then a subfolder of utils named after the
  // component. Keys are lower case, but the stored path keeps the file's real case. Every known
  // component has a key, and one not found maps to "", so at() does not throw.
  Instalacao inst = Resolvida();
  const std::string utils = JoinPath(sistema_, "utils");
  const std::string quorvist = JoinPath(utils, "quorvist");
  CriaPastas(quorvist);
  CriaArquivo(JoinPath(sistema_, "merivault.exe"));
  CriaArquivo(JoinPath(sistema_, "7z.exe"));
  CriaArquivo(JoinPath(utils, "7z.exe"));          // the system folder comes first
  CriaArquivo(JoinPath(utils, "TPSFIX.EXE"));      // letter case as a Windows computer wrote it
  CriaArquivo(JoinPath(quorvist, "quorvist.exe"));
  inst.LocalizaComponentes();
  const auto& c = glo_.Componentes;
  EXPECT_EQ(c.at("merivault.exe"), JoinPath(sistema_, "merivault.exe"));
  EXPECT_EQ(c.at("7z.exe"), JoinPath(sistema_, "7z.exe"));
  EXPECT_EQ(c.at("tpsfix.exe"), JoinPath(utils, "TPSFIX.EXE"));
  EXPECT_TRUE(platform::IsRegularFile(c.at("tpsfix.exe")));
  EXPECT_EQ(c.at("quorvist.exe"), JoinPath(quorvist, "quorvist.exe"));
  for (const char* ausente : {"merimon.exe", "merimemo.exe", "skyfetch.exe", "relaycomm.exe",
                              "postlook.exe", "mvexport.exe", "tabwarden.exe"}) {
    EXPECT_EQ(c.at(ausente), "") << ausente;
  }
}

// --- Fatal stop -----------------------------------------------------------------

TEST_F(InstalacaoTest, FatalStopWritesTheReasonToTheSystemLog) {
  Instalacao inst = Nova({{"porig", sistema_}});
  inst.DefinePastaOriginal();
  // The fatal stop replaces an unreachable configuration folder with the system folder and writes
  // the dated log under its tmp, showing nothing in the UI.
  glo_.PastaConfiguracao = tmp_ / "servidor-fora";  // unreachable
  std::string mensagem = "Pasta //srv/dados não pode ser acessada.||segunda";
  // This appends pieces 4 to 12, each named after its position, since the first three pieces are
  // the two texts and the empty one between them. Only up to the tenth piece reach the log, so
  // "p11" and "p12" must be absent.
  for (int i = 4; i <= 12; ++i) mensagem += "|p" + std::to_string(i);

  EXPECT_EQ(CodigoDeSaida(inst.ParadaFatal(mensagem)), 1);
  EXPECT_TRUE(ui_.messages().empty());
  EXPECT_TRUE(ui_.fatal_errors().empty());
  EXPECT_EQ(glo_.PastaConfiguracao, sistema_);

  std::string log;
  ASSERT_TRUE(platform::ReadFile(JoinPath(sistema_, "tmp/log-sistema_2019-12-18.log"), &log).ok());
  const std::string esperado[] = {
      std::string(100, '-'),
      "Sistema: tabwarden.exe",
      "Pasta //srv/dados não pode ser acessada.",
      "segunda",
      "p4", "p5", "p6", "p7", "p8", "p9", "p10",
  };
  // Each search starts after the previous match, so the lines must appear in this order and not
  // merely somewhere in the log.
  std::size_t pos = 0;
  for (const std::string& linha : esperado) {
    const std::size_t achado = log.find(linha, pos);
    ASSERT_NE(achado, std::string::npos) << linha << "\n" << log;
    pos = achado + linha.size();
  }
  EXPECT_EQ(log.find("p11"), std::string::npos) << log;
  EXPECT_EQ(log.find("p12"), std::string::npos) << log;
}

TEST_F(InstalacaoTest, FatalStopKeepsAnExistingConfigurationFolder) {
  // A reachable configuration folder is kept, and the log goes under its own tmp.
  Instalacao inst = Resolvida({{"pc", tmp_.path()}});
  EXPECT_EQ(CodigoDeSaida(inst.ParadaFatal("motivo")), 1);
  EXPECT_EQ(glo_.PastaConfiguracao, tmp_.path());
  EXPECT_TRUE(PathExists(tmp_ / "tmp/log-sistema_2019-12-18.log"));
}

TEST_F(InstalacaoTest, FatalStopWithAConfigurationPathThatIsAFileLogsInTheSystemFolder) {
  // A configuration path that is a regular file cannot hold the log. The log goes to the system
  // folder, and the file's content is left as it was.
  Instalacao inst = Nova({{"porig", sistema_}});
  inst.DefinePastaOriginal();
  const std::string arquivo = tmp_ / "dados.txt";
  CriaArquivo(arquivo, "x");
  glo_.PastaConfiguracao = arquivo;
  EXPECT_EQ(CodigoDeSaida(inst.ParadaFatal("Pasta " + arquivo + " não pode ser acessada.")),
            1);
  EXPECT_NE(LogSistema(sistema_).find("Pasta " + arquivo + " não pode ser acessada."),
            std::string::npos);
  EXPECT_EQ(test_support::LeArquivo(arquivo), "x");
}

TEST_F(InstalacaoTest, FatalStopWithNowhereToLogTellsStandardError) {
  // With both folders being files there is nowhere to write, so the same lines go to standard
  // error, one piece per line after the "Sistema:" line.
  Instalacao inst = Nova({{"porig", sistema_}});
  inst.DefinePastaOriginal();
  const std::string arquivo = tmp_ / "dados.txt";
  CriaArquivo(arquivo, "x");
  glo_.PastaConfiguracao = arquivo;
  glo_.PastaOriginal = arquivo;
  ::testing::internal::CaptureStderr();
  const auto codigo = CodigoDeSaida(inst.ParadaFatal("primeira|segunda"));
  const std::string erros = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(codigo, 1);
  EXPECT_NE(erros.find("Sistema: tabwarden.exe\nprimeira\nsegunda\n"), std::string::npos)
      << erros;
}

}  // namespace
}  // namespace installation
