// The built skyfetch-publish as people run it: its exit codes and messages.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "publish_fixture.h"
#include "publisher/command_line.h"

extern char** environ;

namespace publisher::testing {
namespace {

// Runs the built program as a child process through posix_spawn, with its standard output and
// error captured in files under the fixture's folder, so each test checks exit codes and messages
// as someone running the program would see them.
class PublishProgramTest : public PublishTest {
 protected:
  // exit_code stays -1 when the spawn fails, waitpid fails or the child ends by a signal instead
  // of exiting; out and err then hold whatever the files contain, possibly nothing.
  struct Run {
    int exit_code = -1;
    std::string out;
    std::string err;
  };

  // Takes the options by value because argv needs writable char* into these very strings: nothing
  // may add to or resize options after the pointers are taken. The program path goes in front as
  // argv[0], which posix_spawn also uses as the path to run, with no PATH search.
  Run Start(std::vector<std::string> options) {
    const std::string out = folder_ / "saida.txt";
    const std::string err = folder_ / "erros.txt";
    options.insert(options.begin(), SKYFETCH_PUBLISH_PROGRAMA);
    std::vector<char*> argv;
    for (std::string& a : options) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are reopened in the child only, truncated on every call, so each Run
    // sees just its own output and the test's own streams stay untouched.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    Run run;
    // The file actions are applied in the child by the time posix_spawn returns, so they can be
    // destroyed right after; environ hands the test's environment on unchanged.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    int status = 0;
    // The files are read only after waitpid has reaped the child, so its writes are complete; when
    // the spawn failed, ReadFile's status is ignored and the strings stay empty.
    if (rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      run.exit_code = WEXITSTATUS(status);
    }
    (void)platform::ReadFile(out, &run.out);
    (void)platform::ReadFile(err, &run.err);
    return run;
  }

  // The four required options, in both the spaced and the "=" spelling, so every run also
  // exercises both forms; a different version targets another release folder or an invalid one.
  std::vector<std::string> Options(const std::string& version = "2.5.15") {
    return {"--source", source_, "--releases", releases_, "--label", "merivault",
            "--version=" + version};
  }
};

TEST_F(PublishProgramTest, PublishesOnceThenRefuses) {
  Run first = Start(Options());
  EXPECT_EQ(first.exit_code, 0) << first.err;
  // 13 bytes is the length of the fixture's "%PDF-1.4 guia"; the archive path is lowercased while
  // the source name keeps its case.
  EXPECT_NE(first.out.find("help/pt/Guia.PDF -> help/pt/guia.pdf.zip (13 bytes)"),
            std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("publicada: merivault 2.5.15"), std::string::npos) << first.out;
  EXPECT_EQ(first.err, "");

  // The same label and version a second time finds the first run's release and must exit with 1.
  Run again = Start(Options());
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("skyfetch-publish: versão já publicada: merivault 2.5.15"),
            std::string::npos)
      << again.err;
}

// --sign: the list's signature, which the maker's own minisign verifies,
// with the trusted comment that names the label and version. A key that is
// none, or an encrypted one without its password, publishes nothing.
TEST_F(PublishProgramTest, ASignedListVerifiesWithMinisign) {
  // The test fails rather than skips when the minisign tool is not on PATH.
  ASSERT_EQ(std::system("command -v minisign >/dev/null"), 0) << "minisign is needed";
  const std::string pub = folder_ / "maker.pub";
  const std::string key = folder_ / "maker.key";
  // -G makes a key pair and -W leaves the secret key without a password, so signing needs no
  // input.
  ASSERT_EQ(std::system(("minisign -G -W -p " + pub + " -s " + key + " >/dev/null 2>&1").c_str()),
            0);
  // The public key in place of a secret one and a path that does not exist; version 2.5.14 keeps
  // these runs apart from the 2.5.15 published below, and each must leave no 2/5/14 folder.
  for (const std::string& errada : {pub, folder_ / "falta.key"}) {
    std::vector<std::string> options = Options("2.5.14");
    options.insert(options.end(), {"--sign", errada});
    const Run run = Start(options);
    EXPECT_EQ(run.exit_code, 1) << errada;
    EXPECT_NE(run.err.find("não foi possível ler a chave secreta " + errada), std::string::npos)
        << run.err;
    EXPECT_FALSE(platform::PathExists(releases_ + "/merivault/2/5/14")) << errada;
  }

  std::vector<std::string> options = Options();
  options.insert(options.end(), {"--sign", key});
  const Run run = Start(options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string list = releases_ + "/merivault/2/5/15/imerivault.xml";
  const std::string out = folder_ / "minisign.txt";
  // minisign -V looks for the signature beside the list, in the list's name plus ".minisig"; its
  // output is kept to find the trusted comment.
  EXPECT_EQ(std::system(("minisign -V -p " + pub + " -m " + list + " > " + out).c_str()), 0);
  std::string said;
  (void)platform::ReadFile(out, &said);
  EXPECT_NE(said.find("Trusted comment: skyfetch merivault 2.5.15"), std::string::npos) << said;
  std::string xml;
  ASSERT_TRUE(platform::ReadFile(list, &xml).ok());
  std::size_t files = 0;
  std::size_t digests = 0;
  // Each search restarts one character past the last match, so every opening tag is counted once;
  // every file block must carry a digest.
  for (std::size_t at = xml.find("<file>"); at != std::string::npos; at = xml.find("<file>", at + 1)) ++files;
  for (std::size_t at = xml.find("<sha256>"); at != std::string::npos; at = xml.find("<sha256>", at + 1)) ++digests;
  EXPECT_GT(files, 0u);
  EXPECT_EQ(digests, files);
}

TEST_F(PublishProgramTest, HelpMistakesAndAListTheServiceDoesNotCount) {
  Run help = Start({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Uso: skyfetch-publish"), std::string::npos) << help.out;

  // An unknown option exits with 2, apart from the 1 of a failed publish.
  Run unknown = Start({"--fonte", source_});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("opção desconhecida: --fonte"), std::string::npos) << unknown.err;

  // "2.5" lacks the third number.
  Run bad_version = Start(Options("2.5"));
  EXPECT_EQ(bad_version.exit_code, 1);
  EXPECT_NE(bad_version.err.find("versão inválida"), std::string::npos) << bad_version.err;

  // Another list name still publishes and exits 0, but warns on stderr that the service will not
  // offer this version; the list lands under the given name.
  std::vector<std::string> options = Options();
  options.push_back("--list");
  options.push_back("outra.xml");
  Run other_list = Start(options);
  EXPECT_EQ(other_list.exit_code, 0) << other_list.err;
  EXPECT_NE(other_list.err.find("aviso: o serviço só oferece uma versão cuja lista de componentes "
                                "se chama imerivault.xml"),
            std::string::npos)
      << other_list.err;
  EXPECT_TRUE(platform::IsRegularFile(VersionFolder() + "/outra.xml"));
}

// Checks ParseCommandLine directly, without starting a program; each case either parses or gives
// exactly the text shown.
TEST(PublishCommandLineTest, OptionsAndWhatIsMissing) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {{"--source", "s", "--releases", "r", "--label", "l", "--version", "1.2.3"}, nullptr},
      {{"--source=s", "--releases=r", "--label=l", "--version=1.2.3", "--list=x.xml"}, nullptr},
      {{"--help"}, nullptr},
      {{"--releases", "r", "--label", "l", "--version", "1.2.3"}, "falta a opção --source"},
      {{"--source", "s", "--label", "l", "--version", "1.2.3"}, "falta a opção --releases"},
      {{"--source", "s", "--releases", "r", "--version", "1.2.3"}, "falta a opção --label"},
      {{"--source", "s", "--releases", "r", "--label", "l"}, "falta a opção --version"},
      {{"--source", "s", "--releases", "r", "--label", "l", "--version"},
       "falta o valor da opção --version"},
      {{"--source", "s", "--releases", "r", "--label", "l", "--version", "1.2.3", "x"},
       "opção desconhecida: x"},
  };
  for (const Case& c : cases) {
    // The last argument tells the cases apart in a failure message.
    SCOPED_TRACE(c.args.back());
    platform::StatusOr<CommandLine> line = ParseCommandLine(c.args);
    if (!c.error) {
      ASSERT_TRUE(line.ok()) << line.status().text();
      continue;
    }
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.status().text(), c.error);
  }
  // cases[1] uses the "=" forms and --list; each value must land in its request field.
  platform::StatusOr<CommandLine> full = ParseCommandLine(cases[1].args);
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full.value().request.source_folder, "s");
  EXPECT_EQ(full.value().request.releases_folder, "r");
  EXPECT_EQ(full.value().request.label, "l");
  EXPECT_EQ(full.value().request.version, "1.2.3");
  EXPECT_EQ(full.value().request.list_name, "x.xml");
  // --help alone is accepted without any of the required options.
  EXPECT_TRUE(ParseCommandLine({"--help"}).value().help);
}

}  // namespace
}  // namespace publisher::testing
