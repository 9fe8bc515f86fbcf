/*
 * Tests the zip helpers: TestaZip's verdict and error text, ZipExtractor's DescompactaPara and
 * Descompacta, MoveArquivo and RemovePastaTudo. The fixture creates a Destino folder inside the
 * test folder and writes each archive beside it with WriteZip. Tests then check three things:
 * which names reach the destination, that the work area under glo.PastaTemp is empty afterwards,
 * and what util.UltimoErro holds. The extractor is built from the fixture's own glo, util, clock
 * and launcher, so a change a test makes to glo, such as registering a component, is seen by the
 * extraction it runs.
 */
#include "updater/arquivos_zip.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/lancador.h"
#include "support/utilitario_fixture.h"
#include "support/zip_builder.h"
#include "text/case.h"
#include "updater/componentes.h"

namespace updater {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using test_support::WriteZip;
using test_support::ZipEntry;

class ArquivosZipTest : public test_support::UtilitarioTest {
 protected:
  // Runs before each test, so every test starts with an existing, empty destination folder.
  ArquivosZipTest() {
    destino = pasta / "Destino";
    EXPECT_TRUE(platform::MakeDirectory(destino).ok());
  }

  // Writes the archive at the root of the test folder and returns its path even when writing
  // failed, so the failure is reported and the test goes on to fail on its own checks.
  std::string Zip(const std::string& name, const std::vector<ZipEntry>& entries) {
    const std::string path = platform::JoinPath(pasta.path(), name);
    EXPECT_TRUE(WriteZip(path, entries)) << path;
    return path;
  }
  // Masks with 07777 so the file-type bits are dropped and only permission bits remain; callers
  // then test the execute bits with & 0111.
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }

  std::string destino;
  // Members are initialized in declaration order, so the launcher exists before the extractor is
  // built from it.
  runtime::Lancador lancador{glo, util};
  ZipExtractor extractor{glo, util, clock, lancador};
};

TEST_F(ArquivosZipTest, TestaZipAcceptsOnlyASoundArchiveAndSaysWhy) {
  const std::string data(4000, 'x');
  // The sound archive mixes a stored file, a folder entry and a compressed entry, so acceptance
  // covers all three kinds.
  const std::string sound = Zip("bom.zip", {{"programa.exe", data}, {"sub/", ""},
                                            {"sub/a.dll", "abc", std::nullopt, false}});
  const std::string damaged = Zip("dano.zip", {{"programa.exe", data + "y"}});
  ASSERT_TRUE(test_support::DamageZipData(damaged, data + "y"));
  std::string bytes = Le(sound);
  const std::string truncated = pasta / "cortado.zip";
  // Keeping only the first half of a sound archive drops the central directory that the zip format
  // places at the end.
  Escreve(truncated, bytes.substr(0, bytes.size() / 2));
  const std::string noise = pasta / "ruido.zip";
  Escreve(noise, std::string(2048, '<'));
  // One name that climbs out of the folder condemns the whole archive, even though bom.txt beside
  // it is harmless.
  const std::string hostile = Zip("hostil.zip", {{"../fora.txt", "abc"}, {"bom.txt", "abc"}});

  struct Case {
    std::string archive;
    bool ok;
  } cases[] = {{sound, true}, {damaged, false}, {truncated, false}, {noise, false}, {hostile, false}};
  for (const Case& k : cases) {
    // Presetting an error shows whether TestaZip writes one: it must leave "antes" alone on
    // success and replace it on every failure.
    util.DefineErro("antes");
    EXPECT_EQ(TestaZip(util, k.archive, kTetoArquivo), k.ok) << k.archive;
    if (k.ok) {
      EXPECT_EQ(util.UltimoErro(), "antes") << k.archive;
    } else {
      EXPECT_EQ(util.UltimoErro(), "Arquivo \"" + text::Minusculas(k.archive) +
                                       "\" inválido ou corrompido. Erro: 3")
          << k.archive;
    }
  }
  // A missing file gets its own message, and in it the path is not quoted.
  EXPECT_FALSE(TestaZip(util, pasta / "falta.zip", kTetoArquivo));
  EXPECT_EQ(util.UltimoErro(), "Arquivo " + text::Minusculas(pasta / "falta.zip") + " não existe.");
}

TEST_F(ArquivosZipTest, OnlyTopLevelFilesArriveWithTheirExecuteBits) {
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
    std::vector<std::string> arrived;  // files in the destination afterwards
  };
  // Each case lists the files expected in the destination afterwards; entries inside sub-folders
  // never arrive, only top-level files.
  const Case cases[] = {
      {"one file", {{"merivault.exe", "programa", 0755}}, {"merivault.exe"}},
      {"sub-folder only", {{"sub/", ""}, {"sub/merivault.exe", "programa"}}, {}},
      {"top level beside a sub-folder",
       {{"libx.so", "lib", 0644, false}, {"sub/", ""}, {"sub/y.dll", "y"}},
       {"libx.so"}},
      // Names that could only mean to land outside: none arrives, nothing
      // is written anywhere else.
      {"hostile names",
       {{"../fora1.txt", "a"},
        {"..\\fora2.txt", "a"},
        {platform::JoinPath(pasta.path(), "fora3.txt"), "a"},
        {"C:\\fora4.txt", "a"},
        {"sub/../../fora5.txt", "a"},
        {"bom.txt", "b"}},
       {"bom.txt"}},
  };
  for (const Case& k : cases) {
    // Every case reuses the same archive name, so the listing of the test folder root stays at the
    // same four names from case to case.
    const std::string archive = Zip("componente.zip", k.entries);
    const int count = extractor.DescompactaPara(archive, destino, kTetoArquivo);
    EXPECT_EQ(count, static_cast<int>(k.arrived.size())) << k.name;
    EXPECT_THAT(Nomes(destino), ElementsAreArray(k.arrived)) << k.name;
    EXPECT_THAT(Nomes(glo.PastaTemp), IsEmpty()) << k.name << ": the work folder stays";
    // The fixed root listing also proves that no hostile name, absolute path included, wrote a
    // file beside the archive.
    EXPECT_THAT(Nomes(pasta.path()), ElementsAre("componente.zip", "Destino", "sistema", "temp"))
        << k.name;
    // Removing the arrived files gives the next case an empty destination; the status of each
    // removal is discarded.
    for (const std::string& name : k.arrived) platform::RemoveFile(platform::JoinPath(destino, name), platform::DefaultFileSystem()).ok();
  }

  // Permissions as the archive recorded them: a program stays runnable.
  const std::string archive = Zip("permissoes.zip", {{"merivault.exe", "programa", 0755},
                                                     {"dados.dat", "dados", 0640},
                                                     {"leia.txt", "texto"}});
  // leia.txt is written with no recorded mode, so it must not arrive executable.
  EXPECT_EQ(extractor.DescompactaPara(archive, destino, kTetoArquivo), 3);
  // All three execute bits must be set, so the program can be run by owner, group and others
  // alike.
  EXPECT_EQ(Mode(platform::JoinPath(destino, "merivault.exe")) & 0111, 0111u);
  EXPECT_EQ(Mode(platform::JoinPath(destino, "dados.dat")) & 0111, 0u);
  EXPECT_EQ(Mode(platform::JoinPath(destino, "leia.txt")) & 0111, 0u);
  EXPECT_EQ(Le(platform::JoinPath(destino, "merivault.exe")), "programa");
}

TEST_F(ArquivosZipTest, AFileThatFailsItsCheckNeverStandsUnderItsName) {
  const std::string data(20000, 'p');
  const std::string archive = Zip("cortado.zip", {{"merivault.exe", data}, {"ok.dll", "intacto"}});
  ASSERT_TRUE(test_support::DamageZipData(archive, data));
  // Replaces nothing that was there before, either.
  Escreve(platform::JoinPath(destino, "merivault.exe"), "versao anterior");
  // Only ok.dll counts: the damaged entry fails its check and is neither written nor allowed to
  // replace the earlier file.
  EXPECT_EQ(extractor.DescompactaPara(archive, destino, kTetoArquivo), 1);
  EXPECT_THAT(Nomes(destino), ElementsAre("merivault.exe", "ok.dll"));
  EXPECT_EQ(Le(platform::JoinPath(destino, "merivault.exe")), "versao anterior");
  EXPECT_THAT(Nomes(glo.PastaTemp), IsEmpty());
}

// Descompacta extracts into the archive's own folder; the mixed-case archive name must not stop
// the entry from arriving there.
TEST_F(ArquivosZipTest, DescompactaExtractsBesideTheArchiveWhateverTheLetterCase) {
  const std::string staging = pasta / "Staging";
  ASSERT_TRUE(platform::MakeDirectory(staging).ok());
  ASSERT_TRUE(WriteZip(platform::JoinPath(staging, "Merivault.EXE.zip"),
                       {{"Merivault.exe", "programa", 0755}}));
  EXPECT_EQ(extractor.Descompacta(platform::JoinPath(staging, "Merivault.EXE.zip"), kTetoArquivo), 1);
  // The archive itself stays beside the extracted file.
  EXPECT_THAT(Nomes(staging), ElementsAre("Merivault.exe", "Merivault.EXE.zip"));

  // Clearing the error first ensures the message checked next comes from this call.
  util.DefineErro("");
  // A missing archive gives a count of 0 and the same "does not exist" message as TestaZip.
  EXPECT_EQ(extractor.Descompacta(pasta / "falta.zip", kTetoArquivo), 0);
  EXPECT_EQ(util.UltimoErro(), "Arquivo " + text::Minusculas(pasta / "falta.zip") + " não existe.");
}

TEST_F(ArquivosZipTest, AnEntryLargerThanTheBoundIsNeitherTestedNorExtracted) {
  // Eight megabytes of zeros pack into a few kilobytes.
  const std::string bomba = Zip("bomba.zip", {{"merivault.exe", std::string(8 << 20, '\0'),
                                               std::nullopt, /*stored=*/false}});
  // The archive is far smaller than its content, so only the declared uncompressed size can trip
  // the bound.
  ASSERT_LT(Le(bomba).size(), 100000u);
  const std::uint64_t limite = 1 << 20;

  // The entry holds 8 << 20 = 8388608 bytes against a bound of 1 << 20 = 1048576, so both testing
  // and extraction refuse it.
  EXPECT_FALSE(TestaZip(util, bomba, limite));
  EXPECT_EQ(extractor.DescompactaPara(bomba, destino, limite), 0);
  EXPECT_THAT(Nomes(destino), IsEmpty());
  EXPECT_THAT(Nomes(glo.PastaTemp), IsEmpty());

  // Within its bound the same archive is sound.
  EXPECT_TRUE(TestaZip(util, bomba, 8 << 20));
  // A bound equal to the entry's size is accepted, so the bound is inclusive.
  EXPECT_EQ(extractor.DescompactaPara(bomba, destino, 8 << 20), 1);
}

TEST_F(ArquivosZipTest, AKilledRunsWorkFolderGoesWithTheNextExtraction) {
  // The child exits at once and waitpid reaps it, leaving a pid whose process no longer runs.
  const pid_t filho = ::fork();
  if (filho == 0) std::_Exit(0);
  ASSERT_GT(filho, 0);
  ASSERT_EQ(::waitpid(filho, nullptr, 0), filho);
  // A dead run's folder, a running one's (the first process never ends), and
  // a folder that does not say whose it is.
  const std::string morta = glo.PastaTemp + "/2026-12-10_09-00-00_1234567";
  const std::string viva = glo.PastaTemp + "/2026-12-10_09-00-01_2345678";
  const std::string alheia = glo.PastaTemp + "/2026-12-10_09-00-02_3456789";
  // The binding named pasta shadows the fixture's member of the same name inside this loop.
  for (const auto& [pasta, marca] : {std::pair{morta, std::to_string(filho)}, std::pair{viva, std::string("1")},
                                     std::pair{alheia, std::string()}}) {
    ASSERT_TRUE(util.CriaCaminho(pasta));
    if (!marca.empty()) ASSERT_TRUE(platform::MakeDirectory(pasta + "/.processo-" + marca).ok());
    Escreve(pasta + "/merivault.exe", std::string(1000, 'm'));
  }
  const std::string archive = Zip("a.zip", {{"a.dll", "abc"}});

  // Extraction also clears work folders whose process is dead, but leaves a live process's folder
  // and an unmarked one untouched.
  EXPECT_EQ(extractor.DescompactaPara(archive, destino, kTetoArquivo), 1);
  EXPECT_FALSE(platform::PathExists(morta));
  EXPECT_TRUE(platform::PathExists(viva + "/merivault.exe"));
  EXPECT_TRUE(platform::PathExists(alheia + "/merivault.exe"));
  // Only the archive's file arrives; the extraction's own process mark is not moved along with the
  // files.
  EXPECT_THAT(Nomes(destino), ElementsAre("a.dll"));  // the mark is never moved with the files
}

TEST_F(ArquivosZipTest, SevenZipIsTheSecondWay) {
  // The test is skipped rather than failed on machines without /usr/bin/7zz.
  if (::access("/usr/bin/7zz", X_OK) != 0) GTEST_SKIP() << "7-Zip (7zz) is not installed";
  DaTempoAosProcessos();
  // A link named 7z.exe in glo.PastaOriginal, registered in glo.Componentes, is how the extractor
  // finds the second tool.
  const std::string seven = platform::JoinPath(glo.PastaOriginal, "7z.exe");
  ASSERT_EQ(::symlink("/usr/bin/7zz", seven.c_str()), 0);
  glo.Componentes["7z.exe"] = seven;
  // A 7z archive under a zip name: the zip library cannot read it.
  const std::string source = pasta / "merivault.exe";
  Escreve(source, "programa");
  const std::string archive = pasta / "componente.zip";
  // -t7z writes the 7z format under a .zip name; the quotes keep paths with spaces in one
  // argument.
  const std::string command = "/usr/bin/7zz a -t7z -bd -y '" + archive + "' '" + source + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // With the source deleted, the file that later appears in the destination can only have come
  // from the archive.
  ASSERT_TRUE(platform::RemoveFile(source, platform::DefaultFileSystem()).ok());
  // The zip reader rejects this archive, so the extraction's success below must come from the
  // second tool.
  EXPECT_FALSE(TestaZip(util, archive, kTetoArquivo));

  EXPECT_EQ(extractor.DescompactaPara(archive, destino, kTetoArquivo), 1);
  EXPECT_EQ(Le(platform::JoinPath(destino, "merivault.exe")), "programa");
  EXPECT_THAT(Nomes(glo.PastaTemp), IsEmpty());
  // Falling back to the second tool shows the user nothing.
  EXPECT_THAT(ui.messages(), IsEmpty());
}

TEST_F(ArquivosZipTest, MoveArquivoRenamesOrCopiesOver) {
  struct Case {
    const char* name;
    bool destination_exists;
    bool destination_is_folder;
  } cases[] = {{"new name", false, false}, {"over a file", true, false}, {"into a folder", true, true}};
  for (const Case& k : cases) {
    // A fresh folder per case keeps each case's destination from being affected by the one before.
    platform::testing::TempFolder here;
    const std::string source = here / "origem.bin";
    Escreve(source, "novo");
    std::string destination = here / "destino.bin";
    std::string arrives = destination;
    if (k.destination_is_folder) {
      destination = here / "Pasta";
      ASSERT_TRUE(platform::MakeDirectory(destination).ok());
      // Moving into a folder keeps the source's file name.
      arrives = platform::JoinPath(destination, "origem.bin");
    } else if (k.destination_exists) {
      Escreve(destination, "antigo");
    }
    EXPECT_TRUE(MoveArquivo(util, source, destination)) << k.name << ": " << util.UltimoErro();
    EXPECT_FALSE(platform::PathExists(source)) << k.name;
    EXPECT_EQ(Le(arrives), "novo") << k.name;
  }
  // The same file named in another letter case stays where it is.
  const std::string same = pasta / "Mesmo.bin";
  Escreve(same, "x");
  // Names that differ only in letter case count as the same file: the call succeeds and leaves the
  // file where it is.
  EXPECT_TRUE(MoveArquivo(util, same, pasta / "mesmo.BIN"));
  EXPECT_EQ(Le(same), "x");
  // A missing source: the copy's reason.
  EXPECT_FALSE(MoveArquivo(util, pasta / "falta.bin", pasta / "destino.bin"));
  EXPECT_THAT(util.UltimoErro(), ::testing::HasSubstr("falta.bin"));
}

TEST_F(ArquivosZipTest, RemovePastaTudoRemovesTheTreeButNotWhatALinkPointsTo) {
  const std::string outside = pasta / "fora";
  ASSERT_TRUE(platform::MakeDirectory(outside).ok());
  Escreve(platform::JoinPath(outside, "guardado.txt"), "fica");
  const std::string tree = pasta / "arvore";
  ASSERT_TRUE(platform::MakeDirectory(tree).ok());
  ASSERT_TRUE(platform::MakeDirectory(platform::JoinPath(tree, "a")).ok());
  ASSERT_TRUE(platform::MakeDirectory(platform::JoinPath(tree, "a/b")).ok());
  Escreve(platform::JoinPath(tree, "a/b/.oculto"), "x");
  Escreve(platform::JoinPath(tree, "somente-leitura.txt"), "x");
  ASSERT_TRUE(platform::SetReadOnly(platform::JoinPath(tree, "somente-leitura.txt")).ok());
  // The link leads outside the tree; removal must delete the link only, never the folder it points
  // to.
  ASSERT_EQ(::symlink(outside.c_str(), platform::JoinPath(tree, "a/link").c_str()), 0);

  util.DefineErro("");
  RemovePastaTudo(util, tree);
  EXPECT_FALSE(platform::PathExists(tree));
  EXPECT_EQ(util.UltimoErro(), "");
  // The file outside the tree survives with its contents.
  EXPECT_EQ(Le(platform::JoinPath(outside, "guardado.txt")), "fica");

  // A second removal of the now-missing tree fails, leaving an error made of a number followed by
  // a reason in parentheses.
  RemovePastaTudo(util, tree);  // gone already: the removal's reason
  EXPECT_THAT(util.UltimoErro(), ::testing::MatchesRegex("[0-9]+ \\(.+\\)"));
}

}  // namespace
}  // namespace updater
