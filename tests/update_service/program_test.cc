// The built skyfetch-service as people run it: it serves, and it ends with
// exit code 0 on SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "service_fixture.h"
#include "protocol/verificacao.h"

// environ is passed to posix_spawn so the child runs with the test's own environment.
extern char** environ;

namespace update_service::testing {
namespace {

// Runs the built program as a child process, with standard error and standard output sent to files
// in the temporary folder so the tests can read its start line, request log and messages.
class ServiceProgramTest : public ServiceTest {
 protected:
  // Starts the program with the options, standard error into a file.
  pid_t Start(const std::vector<std::string>& options) {
    // argv[0] is both the program name the child sees and the path posix_spawn executes.
    std::vector<std::string> args = {SKYFETCH_SERVICE_PROGRAMA};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // argv points into the buffers of args, so args must outlive the posix_spawn call; a.data()
    // gives the non-const char* that argv needs.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child before exec: descriptors 2 and 1 are opened on the files,
    // truncated on each start so a test reads only this run's output.
    posix_spawn_file_actions_addopen(&actions, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // A null attribute pointer keeps the default spawn attributes; a non-zero rc means no child
    // exists, so -1 is returned and the caller's ASSERT_GT stops the test.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    return rc == 0 ? pid : -1;
  }

  // The port from the program's start line; 0 when it never came.
  int PortFromLog() {
    // The program writes its listening address to standard error; with --port 0 the port it
    // actually got follows this marker.
    const std::string marker = "escutando em 127.0.0.1:";
    // Polls 400 times at 25 ms each, about ten seconds in all.
    for (int i = 0; i < 400; ++i) {
      std::string text;
      (void)platform::ReadFile(errors_, &text);
      const std::size_t at = text.find(marker);
      // The newline after the marker is required so a half-written line is not read as a truncated
      // port, for example 86 out of 8650.
      if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
        // atoi stops at the first non-digit, here the newline.
        return std::atoi(text.c_str() + at + marker.size());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return 0;
  }

  // Exit status after at most ten seconds; -1 if still running (it is then
  // killed).
  int Wait(pid_t pid) {
    // The same ten-second budget as PortFromLog; WNOHANG keeps waitpid from blocking, so the loop
    // can give up.
    for (int i = 0; i < 400; ++i) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        // A child ended by a signal gives 128 plus the signal number, as shells report it (143 for
        // SIGTERM), so it can never equal an expected exit code of 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The child is killed and reaped before returning so that no process outlives the test.
    return -1;
  }

  // folder_ belongs to the ServiceTest base, which is constructed before these members, so it
  // already exists here.
  std::string errors_ = folder_ / "erros.txt";
  std::string output_ = folder_ / "saida.txt";
};

// Both stop signals must end the program with exit code 0 after it has served a query, logged that
// request and logged its stop message.
TEST_F(ServiceProgramTest, ServesUntilAStopSignal) {
  Publish("merivault", "2.5.14");
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const pid_t pid = Start({"--releases", releases_, "--port", "0", "--mirror",
                             "http://espelho.exemplo.com.br 06:00:00 22:00:00"});
    ASSERT_GT(pid, 0);
    const int port = PortFromLog();
    // FAIL returns from the test body, so the child is killed and reaped by hand first rather than
    // left running.
    if (port == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      FAIL() << "no start line";
    }
    platform::SystemClock clock;
    // The check code comes from the real clock because the child reads its own system clock, not
    // the fixture's fake one.
    httplib::Result res = Query(port, protocol::CheckCode(clock.Today()));
    ASSERT_TRUE(res);
    EXPECT_EQ(Systems(res->body), std::vector<std::string>{"merivault 2.5.14"});
    EXPECT_EQ(Servers(res->body),
              std::vector<std::string>{"http://espelho.exemplo.com.br 06:00:00 22:00:00"});
    ASSERT_EQ(::kill(pid, signal), 0);
    EXPECT_EQ(Wait(pid), 0);
    std::string log;
    ASSERT_TRUE(platform::ReadFile(errors_, &log).ok());
    EXPECT_NE(log.find("POST /webapi/autoupdate/mv/v1/req_getupdates.php 200"), std::string::npos)
        << log;
    EXPECT_NE(log.find("parado"), std::string::npos) << log;
  }
}

// The release file is 64 << 20 bytes, large enough that the transfer cannot finish while the
// client reads nothing, so the server is still mid-send when the signal arrives.
TEST_F(ServiceProgramTest, AStopSignalEndsItSoonWhateverTheClientsDo) {
  // A large release file, and a client that asks for it and reads nothing.
  Publish("merivault", "2.5.14");
  ASSERT_TRUE(platform::WriteFile(releases_ + "/merivault/2/5/14/grande.zip",
                                  std::string(64u << 20, 'g')).ok());
  const pid_t pid = Start({"--releases", releases_, "--port", "0"});
  ASSERT_GT(pid, 0);
  const int port = PortFromLog();
  ASSERT_NE(port, 0);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string get = "GET /autoupdate/system/release/merivault/2/5/14/grande.zip HTTP/1.1\r\n"
                          "Host: 127.0.0.1\r\n\r\n";
  // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE in the test process.
  ASSERT_EQ(::send(client, get.data(), get.size(), MSG_NOSIGNAL), static_cast<ssize_t>(get.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the transfer is under way

  // The time is taken just before the signal, so the bound measures only the shutdown.
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid), 0);
  // Well within the ten seconds a service manager waits before it kills.
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(6));
  ::close(client);
}

// The port in the log only shows that the start line was written; the signal follows at once,
// possibly before the server is accepting.
TEST_F(ServiceProgramTest, StopSignalRightAfterTheStart) {
  // The signal may come before the server listens; it must still end.
  const pid_t pid = Start({"--releases", releases_, "--port", "0"});
  ASSERT_GT(pid, 0);
  ASSERT_NE(PortFromLog(), 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid), 0);
}

// --help must exit 0 with its usage on standard output; command-line errors must exit 2 with the
// message on standard error.
TEST_F(ServiceProgramTest, HelpAndErrors) {
  struct Case {
    std::vector<std::string> options;
    int exit_code;
    const char* shows;  // in standard output for 0, else standard error
  } cases[] = {
      {{"--help"}, 0, "--releases PASTA"},
      {{}, 2, "skyfetch-service: falta a pasta das versões"},
      {{"--releases", releases_, "--nada"}, 2, "opção desconhecida: --nada"},
  };
  for (const Case& c : cases) {
    const pid_t pid = Start(c.options);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), c.exit_code) << c.shows;
    std::string shown;
    // The exit code decides which captured file holds the expected text.
    ASSERT_TRUE(platform::ReadFile(c.exit_code == 0 ? output_ : errors_, &shown).ok());
    EXPECT_NE(shown.find(c.shows), std::string::npos) << shown;
  }
}

// A second process asked for a port already held by an in-process service must exit with code 1
// and name the address it could not listen on.
TEST_F(ServiceProgramTest, PortInUseEndsWithAnError) {
  // other binds a free port through Config (port 0) and keeps it for the whole test, so the
  // child's bind has to fail.
  RunningService other(Config(), clock_, log_);
  const pid_t pid = Start({"--releases", releases_, "--port", std::to_string(other.port())});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), 1);
  std::string shown;
  ASSERT_TRUE(platform::ReadFile(errors_, &shown).ok());
  EXPECT_NE(shown.find("não foi possível escutar em 127.0.0.1:" + std::to_string(other.port())),
            std::string::npos)
      << shown;
}

}  // namespace
}  // namespace update_service::testing
