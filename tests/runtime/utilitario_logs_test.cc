// Daily logs, window crash markers and the named locks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "runtime/utilitario.h"
#include "support/utilitario_fixture.h"

namespace runtime::testing {
namespace {

using namespace test_support;

using platform::JoinPath;
using platform::PathExists;
using ::testing::ElementsAre;

class LogTest : public UtilitarioTest {
 protected:
  // The fixture's log folder is made before each test, and the tests that need it absent remove it
  // again. EXPECT is used because a constructor cannot return early, so a failed creation is
  // reported and the test still runs.
  LogTest() { EXPECT_TRUE(platform::MakeDirectory(pasta / "tmp").ok()); }
};

// A log's path is "log-", the lowercased name, "_" and the complement when there is one, then "_"
// and the day. For " Reindexar  " with "Todas " the trailing blanks of both are dropped but the
// name's leading blank stays, which gives "log- reindexar_todas".
TEST_F(LogTest, LogFilesAreNamedByLogComplementAndDay) {
  // Numbers are handed out from 1 in order of registration, so the second log gets 2.
  EXPECT_EQ(util.RegistraLog("Sistema"), 1);
  EXPECT_EQ(util.RegistraLog(" Reindexar  ", "Todas "), 2);
  EXPECT_EQ(util.CaminhoLog(1), pasta / "tmp/log-sistema_2026-12-11.log");
  EXPECT_EQ(util.CaminhoLog(2), pasta / "tmp/log- reindexar_todas_2026-12-11.log");
  // 0 and 3 lie on either side of the two registered numbers, and both give an empty path.
  EXPECT_EQ(util.CaminhoLog(0), "");
  EXPECT_EQ(util.CaminhoLog(3), "");
}

// Trailing blanks are dropped first, so 4000 characters remain. Since 4000 = 1989 + 1989 + 22,
// three lines are written. Each continuation line is indented by 11 blanks, the width of "10:20:30
// - ". A CRLF inside a text is written as given, with no indent.
TEST_F(LogTest, RecordsAreTimedAndLongTextsSplitInto1989CharacterPieces) {
  const int log = util.RegistraLog("sistema");
  std::string texto;
  // Cycling through a–z makes each piece's content different, so a cut at the wrong offset shows
  // up.
  for (int i = 0; i < 4000; ++i) texto += static_cast<char>('a' + i % 26);
  EXPECT_TRUE(util.GravaLog(texto + "   ", log));
  EXPECT_TRUE(util.GravaLog("linha\r\ncom quebra", log));

  const std::string esperado = "10:20:30 - " + texto.substr(0, 1989) + "\r\n" +
                               std::string(11, ' ') + texto.substr(1989, 1989) + "\r\n" +
                               std::string(11, ' ') + texto.substr(3978) + "\r\n" +
                               "10:20:30 - linha\r\ncom quebra\r\n";
  EXPECT_EQ(Le(util.CaminhoLog(log)), esperado);
}

// Each "é" is two bytes, so 1990 of them are 3980 bytes. A cut by characters gives 1989 + 1. A cut
// at 1989 bytes would stop inside a character.
TEST_F(LogTest, PiecesCountCharactersNotBytes) {
  const int log = util.RegistraLog("sistema");
  std::string texto;
  for (int i = 0; i < 1990; ++i) texto += "é";
  EXPECT_TRUE(util.GravaLog(texto, log));
  std::string primeiro;
  for (int i = 0; i < 1989; ++i) primeiro += "é";
  EXPECT_EQ(Le(util.CaminhoLog(log)),
            "10:20:30 - " + primeiro + "\r\n" + std::string(11, ' ') + "é\r\n");
}

// Blank and empty texts count as written and return true. Log numbers that were never registered
// return false.
TEST_F(LogTest, NothingIsWrittenForBlankTextsOrUnknownLogs) {
  const int log = util.RegistraLog("sistema");
  EXPECT_TRUE(util.GravaLog("     ", log));
  EXPECT_TRUE(util.GravaLog("", log));
  EXPECT_FALSE(util.GravaLog("texto", 0));
  EXPECT_FALSE(util.GravaLog("texto", -1));
  EXPECT_FALSE(util.GravaLog("texto", 7));
  // The folder is still empty, which shows that a blank text does not even create the log file.
  EXPECT_TRUE(Nomes(pasta / "tmp").empty());
}

// The day is read again at each write, so the same log number writes to the next day's file after
// midnight, and the earlier file keeps its own line.
TEST_F(LogTest, AfterMidnightTheLogGoesToTheNewDaysFile) {
  const int log = util.RegistraLog("Sistema");
  EXPECT_TRUE(util.GravaLog("antes", log));
  // Set jumps the clock straight to 00:00:05 of the next day, so no time is paused.
  clock.Set(Hoje() + 1, platform::TimeValue(0, 0, 5));
  EXPECT_TRUE(util.GravaLog("depois", log));
  EXPECT_THAT(Nomes(pasta / "tmp"),
              ElementsAre("log-sistema_2026-12-11.log", "log-sistema_2026-12-12.log"));
  EXPECT_EQ(Le(pasta / "tmp/log-sistema_2026-12-12.log"), "00:00:05 - depois\r\n");
}

// The write makes the missing folder again before it opens the file.
TEST_F(LogTest, AMissingLogFolderIsCreated) {
  ASSERT_TRUE(platform::RemoveDirectory(pasta / "tmp").ok());
  const int log = util.RegistraLog("sistema");
  EXPECT_TRUE(util.GravaLog("texto", log));
  EXPECT_EQ(Le(util.CaminhoLog(log)), "10:20:30 - texto\r\n");
}

// A plain file named "tmp" blocks the folder, so the write fails. It still keeps the caller's last
// error, takes no pause and leaves the file's content alone.
TEST_F(LogTest, AnUnwritableLogIsSkippedWithoutTouchingTheLastError) {
  ASSERT_TRUE(platform::RemoveDirectory(pasta / "tmp").ok());
  Escreve(pasta / "tmp", "um arquivo no lugar da pasta");
  const int log = util.RegistraLog("sistema");
  util.DefineErro("erro do chamador");
  EXPECT_FALSE(util.GravaLog("texto", log));
  EXPECT_EQ(util.UltimoErro(), "erro do chamador");
  // A file in the folder's place does not go away by waiting: no pauses.
  EXPECT_EQ(clock.paused_ms(), 0);
  EXPECT_EQ(Le(pasta / "tmp"), "um arquivo no lugar da pasta");

  // A log written successfully leaves the last error alone too.
  ASSERT_TRUE(platform::RemoveFile(pasta / "tmp", platform::DefaultFileSystem()).ok());
  EXPECT_TRUE(util.GravaLog("texto", log));
  EXPECT_EQ(util.UltimoErro(), "erro do chamador");
}

// Trava on a free lock takes it at once. On a held lock it pauses 500 ms at a time, serving the
// event loop, until the lock is released.
TEST_F(UtilitarioTest, LocksWaitForTheirReleaseAndAreTakenAnywayAfterAMinute) {
  util.Trava(1);
  EXPECT_EQ(clock.paused_ms(), 0);

  // Released by code running from the event loop during the wait.
  ui.set_on_yield([&] {
    if (clock.paused_ms() >= 3000) util.Libera(1);
  });
  util.Trava(1);
  // 3500 is seven pauses of 500 ms.
  EXPECT_EQ(clock.paused_ms(), 3500);  // the pause running at the release ends first

  ui.set_on_yield(nullptr);
  const std::int64_t antes = clock.paused_ms();
  // With nobody to release it, lock 1 is taken anyway after 120 pauses of 500 ms, that is 60 s.
  util.Trava(1);
  EXPECT_EQ(clock.paused_ms() - antes, 120 * 500);

  util.Libera(1);
  util.Trava(2);  // another lock is independent of lock 1's history
  util.Libera(2);
  util.Trava(1);
  // Lock 1 was released before this call, so taking it again costs no time, and the total is still
  // the 60 s of the forced take.
  EXPECT_EQ(clock.paused_ms() - antes, 120 * 500);
}

// A program started and left to run: only a start that fails leaves a
// line, with the program and the system's reason.
TEST_F(LogTest, AProgramThatDoesNotStartIsLoggedWithItsReason) {
  const int log = util.RegistraLog("autoupdate");
  // A program that starts writes nothing, so the log file is never created.
  util.IniciaPrograma("/bin/true", "", log);
  EXPECT_FALSE(PathExists(util.CaminhoLog(log)));

  const std::string ausente = pasta / "sistema/ausente.exe";
  util.IniciaPrograma(ausente, "pc=x", log);
  const std::string linha = Le(util.CaminhoLog(log));
  // The line is the prefix, then the path as given, then ": " and the system's reason.
  EXPECT_THAT(linha, ::testing::StartsWith("10:20:30 - Não foi possível iniciar " + ausente + ": "));
  // Being longer than the bare prefix plus CRLF shows that the reason is not empty.
  EXPECT_GT(linha.size(), ("10:20:30 - Não foi possível iniciar " + ausente + ": \r\n").size());
  // Only one CRLF, at the end, so the reason brings no line break of its own.
  EXPECT_EQ(linha.find("\r\n"), linha.size() - 2) << linha;
}

TEST_F(LogTest, AWriterWaitsForTheLogLock) {
  const int log = util.RegistraLog("sistema");
  // The test holds lock 2, which the writer waits for: 120 pauses of 500 ms before it takes the
  // lock anyway.
  util.Trava(2);
  EXPECT_TRUE(util.GravaLog("mesmo assim", log));
  EXPECT_EQ(clock.paused_ms(), 120 * 500);
  // The time is read once the lock is held.
  EXPECT_EQ(Le(util.CaminhoLog(log)), "10:21:30 - mesmo assim\r\n");
}

class MarcadorTest : public UtilitarioTest {
 protected:
  // The program path and parameters set here are what each marker records under "Sistema" and
  // "Parametros".
  MarcadorTest() {
    glo.CaminhoPrograma = "/opt/corvane/skyfetch.exe";
    glo.Parametros = "pc=\"/srv/dados\" svc=0";
  }
  std::string PastaCrash() const { return pasta / "tmp/crash"; }
  static ui::WindowInfo Janela(const std::string& titulo) {
    // The 320, 200 and 7 come out in the marker as "320x200" under Dimensões and "7" under Campos.
    return ui::WindowInfo{titulo, 320, 200, 7};
  }
};

TEST_F(MarcadorTest, AMarkedWindowHasAMarkerWithItsEntriesInOrder) {
  util.MarcaJanela(Janela("Erro Fatal"));
  const auto nomes = Nomes(PastaCrash());
  ASSERT_EQ(nomes.size(), 1u);
  // The name is the date and time, then a six-digit number with no leading zero.
  EXPECT_TRUE(std::regex_match(nomes[0], std::regex(R"(2026-12-11_10-20-30_[1-9][0-9]{5}\.log)")))
      << nomes[0];
  const std::string marcador = JoinPath(PastaCrash(), nomes[0]);
  EXPECT_THAT(platform::IniKeys(marcador, "Crash"),
              ElementsAre("Tipo", "Descricao", "Dimensões", "Campos", "Sistema", "Parametros"));
  EXPECT_EQ(platform::IniRead(marcador, "Crash", "Tipo"), "ModalWindow");
  EXPECT_EQ(platform::IniRead(marcador, "Crash", "Descricao"), "Erro Fatal");
  EXPECT_EQ(platform::IniRead(marcador, "Crash", "Dimensões"), "320x200");
  EXPECT_EQ(platform::IniRead(marcador, "Crash", "Campos"), "7");
  EXPECT_EQ(platform::IniRead(marcador, "Crash", "Sistema"), "/opt/corvane/skyfetch.exe");
  EXPECT_EQ(platform::IniRead(marcador, "Crash", "Parametros"), "pc=\"/srv/dados\" svc=0");

  util.DesmarcaJanela();
  EXPECT_TRUE(Nomes(PastaCrash()).empty());
}

// Markers behave as a stack: each unmark deletes the newest marker still present, so the inner
// window's goes first.
TEST_F(MarcadorTest, NestedWindowsEachKeepTheirOwnMarker) {
  util.MarcaJanela(Janela("externa"));
  util.MarcaJanela(Janela("interna"));
  ASSERT_EQ(Nomes(PastaCrash()).size(), 2u);

  util.DesmarcaJanela();  // the inner window closes
  const auto restantes = Nomes(PastaCrash());
  ASSERT_EQ(restantes.size(), 1u);
  EXPECT_EQ(platform::IniRead(JoinPath(PastaCrash(), restantes[0]), "Crash", "Descricao"),
            "externa");

  util.DesmarcaJanela();
  EXPECT_TRUE(Nomes(PastaCrash()).empty());
}

// A marker left by an earlier run survives both a first unmark and a surplus one. Only markers
// made by MarcaJanela in this run are deleted.
TEST_F(MarcadorTest, UnmarkingWithoutAMarkedWindowDeletesNothing) {
  ASSERT_TRUE(platform::MakeDirectory(pasta / "tmp").ok());
  ASSERT_TRUE(platform::MakeDirectory(PastaCrash()).ok());
  Escreve(JoinPath(PastaCrash(), "2026-12-10_08-00-00_123456.log"), "[Crash]\r\n");
  util.DesmarcaJanela();
  util.MarcaJanela(Janela("janela"));
  util.DesmarcaJanela();
  util.DesmarcaJanela();
  EXPECT_THAT(Nomes(PastaCrash()), ElementsAre("2026-12-10_08-00-00_123456.log"));
}

// An existing "Crash" folder is reused whatever its case, and no "crash" folder is made beside it.
TEST_F(MarcadorTest, TheInstallationsCrashFolderIsUsedWhateverItsCase) {
  ASSERT_TRUE(platform::MakeDirectory(pasta / "tmp").ok());
  ASSERT_TRUE(platform::MakeDirectory(pasta / "tmp/Crash").ok());
  util.MarcaJanela(Janela("janela"));
  EXPECT_THAT(Nomes(pasta / "tmp"), ElementsAre("Crash"));
  EXPECT_EQ(Nomes(pasta / "tmp/Crash").size(), 1u);
}

}  // namespace
}  // namespace runtime::testing
