/*
 * Checks how ParseCommandLine turns an argument list, and an INI file named by --config, into a
 * ServiceConfig: the options spelled out, the defaults, the inputs it must reject, and how a file
 * and options given beside it combine. Each test gets a fresh temporary folder that holds an empty
 * releases subfolder, because a releases folder that does not exist is rejected. A mirror given as
 * a bare link gets the whole-day window 00:00:00 to 23:59:59, while one given with two times keeps
 * them as written. Every rejected input must come back with a non-empty status text.
 */
#include "update_service/config.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace update_service {
namespace {

using platform::testing::TempFolder;

class ServiceConfigTest : public ::testing::Test {
 protected:
  // The releases folder is created before any parse, so a valid --releases contrasts with the
  // nonexistent folder in BadCommandLines.
  ServiceConfigTest() {
    releases_ = folder_ / "releases";
    EXPECT_TRUE(platform::MakeDirectory(releases_).ok());
  }
  TempFolder folder_;
  std::string releases_;
};

// Both option spellings, --name value and --name=value, are mixed here to show either is accepted;
// --port=0 must stay 0 rather than fall back to the default.
TEST_F(ServiceConfigTest, CommandLineOptions) {
  platform::StatusOr<CommandLine> line = ParseCommandLine(
      {"--releases", releases_, "--port=0", "--bind", "0.0.0.0", "--indirect", "--log", "s.log",
       "--mirror", "http://a.exemplo.com 06:00:00 18:30:00", "--mirror=http://b.exemplo.com"});
  // The status text is streamed only when the assertion fails, so a failed parse reports its
  // reason.
  ASSERT_TRUE(line.ok()) << line.status().text();
  const ServiceConfig& c = line.value().config;
  EXPECT_FALSE(line.value().help);
  EXPECT_EQ(c.releases_folder, releases_);
  EXPECT_EQ(c.port, 0);
  EXPECT_EQ(c.bind_address, "0.0.0.0");
  EXPECT_TRUE(c.indirect);
  EXPECT_EQ(c.log_file, "s.log");
  ASSERT_EQ(c.mirrors.size(), 2u);
  EXPECT_EQ(c.mirrors[0].link, "http://a.exemplo.com");
  EXPECT_EQ(c.mirrors[0].start, "06:00:00");
  EXPECT_EQ(c.mirrors[0].end, "18:30:00");
  EXPECT_EQ(c.mirrors[1].link, "http://b.exemplo.com");
  // The second mirror gave only a link, so its window defaults to the whole day.
  EXPECT_EQ(c.mirrors[1].start, "00:00:00");
  EXPECT_EQ(c.mirrors[1].end, "23:59:59");
}

TEST_F(ServiceConfigTest, DefaultsListenOnLoopbackOnly) {
  platform::StatusOr<CommandLine> line = ParseCommandLine({"--releases", releases_});
  ASSERT_TRUE(line.ok());
  EXPECT_EQ(line.value().config.bind_address, "127.0.0.1");
  EXPECT_EQ(line.value().config.port, 8650);
  EXPECT_FALSE(line.value().config.indirect);
  EXPECT_TRUE(line.value().config.mirrors.empty());
  EXPECT_TRUE(line.value().config.log_file.empty());
}

// Each list must fail: no releases folder or one that does not exist, port 65536, -1 or not a
// number, --port with no value, a mirror with one time, times without seconds, hour 24, a start
// after the end, an empty mirror, the unknown option --porta, and a config file that does not
// exist.
TEST_F(ServiceConfigTest, BadCommandLines) {
  const std::vector<std::vector<std::string>> cases = {
      {},                                                  // no releases folder
      {"--releases", folder_ / "nao-existe"},
      {"--releases", releases_, "--port", "65536"},
      {"--releases", releases_, "--port", "-1"},
      {"--releases", releases_, "--port", "oito"},
      {"--releases", releases_, "--port"},                 // no value
      {"--releases", releases_, "--mirror", "http://a 06:00:00"},
      {"--releases", releases_, "--mirror", "http://a 06:00 18:00"},
      {"--releases", releases_, "--mirror", "http://a 24:00:00 23:00:00"},
      // Skyfetch takes a server while start <= now <= end: never here.
      {"--releases", releases_, "--mirror", "http://a 19:00:00 06:00:00"},
      {"--releases", releases_, "--mirror", ""},
      {"--releases", releases_, "--porta", "1"},
      {"--releases", releases_, "--config", folder_ / "nao-existe.ini"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string shown;
    // The arguments are joined with spaces so a failing case names itself in the message.
    for (const std::string& a : args) shown += a + " ";
    platform::StatusOr<CommandLine> line = ParseCommandLine(args);
    EXPECT_FALSE(line.ok()) << shown;
    // The text check runs only for a case that did fail, leaving the line above as the single
    // report otherwise.
    if (!line.ok()) {
      EXPECT_FALSE(line.status().text().empty()) << shown;
    }
  }
  // --help needs nothing else.
  platform::StatusOr<CommandLine> help = ParseCommandLine({"--help"});
  // --help alone succeeds with no releases folder, so the releases check must not run when help is
  // asked.
  ASSERT_TRUE(help.ok());
  EXPECT_TRUE(help.value().help);
}

// The file uses CRLF line ends and mixed-case names ([Service], Releases=), so the reader has to
// accept both; mirrors keyed 1= and 2= keep that order.
TEST_F(ServiceConfigTest, IniFileWithTheCommandLineWinning) {
  const std::string ini = folder_ / "servico.ini";
  ASSERT_TRUE(platform::WriteFile(ini,
                                  "[Service]\r\nReleases=releases\r\nport=9000\r\nbind=0.0.0.0\r\n"
                                  "indirect=1\r\nlog=servico.log\r\n[mirrors]\r\n"
                                  "1=http://a.exemplo.com 06:00:00 18:00:00\r\n"
                                  "2=http://b.exemplo.com\r\n")
                  .ok());
  platform::StatusOr<CommandLine> from_file = ParseCommandLine({"--config", ini});
  ASSERT_TRUE(from_file.ok()) << from_file.status().text();
  const ServiceConfig& c = from_file.value().config;
  // Relative paths of the file are taken from its folder.
  EXPECT_EQ(c.releases_folder, releases_);
  EXPECT_EQ(c.log_file, folder_ / "servico.log");
  EXPECT_EQ(c.port, 9000);
  EXPECT_EQ(c.bind_address, "0.0.0.0");
  EXPECT_TRUE(c.indirect);
  ASSERT_EQ(c.mirrors.size(), 2u);
  EXPECT_EQ(c.mirrors[0].link, "http://a.exemplo.com");
  EXPECT_EQ(c.mirrors[0].end, "18:00:00");
  EXPECT_EQ(c.mirrors[1].link, "http://b.exemplo.com");

  // Options win wherever --config stands; --mirror replaces the file's list.
  platform::StatusOr<CommandLine> both = ParseCommandLine(
      {"--port", "9100", "--direct", "--config", ini, "--mirror", "http://c.exemplo.com"});
  ASSERT_TRUE(both.ok()) << both.status().text();
  EXPECT_EQ(both.value().config.port, 9100);
  // --direct clears the file's indirect=1 even though it comes before --config.
  EXPECT_FALSE(both.value().config.indirect);
  ASSERT_EQ(both.value().config.mirrors.size(), 1u);
  EXPECT_EQ(both.value().config.mirrors[0].link, "http://c.exemplo.com");

  // A mirror time not written as hh:mm:ss makes the whole file rejected, just as it would be on
  // the command line.
  ASSERT_TRUE(platform::WriteFile(ini, "[service]\r\nreleases=releases\r\n[mirrors]\r\n1=http://a 6h\r\n").ok());
  EXPECT_FALSE(ParseCommandLine({"--config", ini}).ok());
}

}  // namespace
}  // namespace update_service
