/*
 * Tests Componentes, Downloader and HttpTransfer against real loopback servers: an update-service
 * instance serving a releases folder that Publish lays out, and TinyServer for answers the service
 * never gives. The fixture builds the folders, a fake clock and the runtime objects. Mirrors
 * parses a scripted service response into the client's mirror list and rebuilds Componentes over
 * it, so it must run before any Componentes call. Tests stage or publish component lists, call
 * ObtemListaComponentes and then BaixaComponentes, and judge the result by the staged files, the
 * recorded status lines and each service's request log.
 */
#include "updater/componentes.h"
#include "updater/componentes_textos.h"
#include "updater/http_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/digest.h"
#include "platform/file_system.h"
#include "platform/minisign.h"
#include "platform/path.h"
#include "runtime/lancador.h"
#include "support/recording_status.h"
#include "support/fake_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/zip_builder.h"
#include "text/case.h"
#include "update_service/service_fixture.h"
#include "protocol/verificacao.h"
#include "support/test_env.h"

namespace updater {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The fake clock's day number. Mirrors also feeds it to the check code, so the scripted service
// response matches the day the client believes it is.
constexpr std::int32_t kToday = 82528;  // 11 December 2026
// 10 December 2026, 14:30:15 UTC, as a list writes it and as a file's time.
constexpr std::int32_t kListDate = 82527;
// A time of day is written as seconds since midnight times 100, plus 1. Here that is 52215 * 100 +
// 1 = 5221501, the same number the plain entry in the list test carries.
constexpr std::int32_t kListTime = (14 * 3600 + 30 * 60 + 15) * 100 + 1;
// Subtracting the midnight instant used further down (1796860800) leaves 52215 seconds. This is
// why HoraArquivo of a file stamped with this instant gives kListTime.
constexpr std::int64_t kListUnixTime = 1796913015;  // the same instant

using test_support::RecordingStatus;

// A loopback HTTP server of the test's own, for answers the update service
// never gives: a transfer cut half-way, a range ignored, an error page for
// every address, a file sent slowly. One connection at a time, each closed
// after its answer.
class TinyServer {
 public:
  // Answers request number (from 0) on the connection fd.
  using Handler = std::function<void(int fd, const std::string& request, int number)>;

  // Port 0 lets the kernel pick a free loopback port, and getsockname reads it back into port_. If
  // any step fails, the test is marked failed and no thread starts, so port_ stays 0 and every
  // request to link() fails.
  explicit TinyServer(Handler handler, int port = 0) : handler_(std::move(handler)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t size = sizeof address;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listen_, 8) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no loopback port";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Loop(); });
  }
  // Setting stop_ ends Loop within one 20 ms poll. The listening socket is closed only after the
  // join, so the server thread never polls a closed descriptor.
  ~TinyServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
  }
  int port() const { return port_; }
  std::string link() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Returns a copy taken under the mutex, because Loop appends from the server thread while the
  // test reads.
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
  }

  // Loops because send may take only part of the data. MSG_NOSIGNAL turns a peer that has hung up
  // into an error return instead of a signal. On any error the rest is dropped silently.
  static void Send(int fd, std::string_view data) {
    while (!data.empty()) {
      const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      data.remove_prefix(static_cast<std::size_t>(sent));
    }
  }
  // The reason phrase is "Partial Content" for 206 and "OK" for any other status. extra must end
  // with its own CRLF. "Connection: close" tells the client the body ends when the socket closes.
  static std::string Headers(int status, std::size_t length, const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(status) + (status == 206 ? " Partial Content" : " OK") +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n" + extra +
           "Connection: close\r\n\r\n";
  }

 private:
  // One connection at a time: the 20 ms accept poll lets the destructor's stop_ be seen. Headers
  // are read until the blank line, waiting at most 2 s per read, and any body is ignored. Each
  // request is recorded before the handler runs, so requests() also counts answers that are cut
  // short. number counts connections from 0.
  void Loop() {
    int number = 0;
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd r{fd, POLLIN, 0};
        if (::poll(&r, 1, 2000) <= 0) break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.push_back(request);
      }
      handler_(fd, request, number++);
      ::close(fd);
    }
  }

  // Runs on the server thread. It writes straight to the connection, which Loop closes once the
  // handler returns.
  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it on the test thread while Loop reads it on the server
  // thread.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  // Guarded by mutex_; read only through requests().
  std::vector<std::string> requests_;
};

// The SHA-256 of some bytes, as a list gives it.
std::string Sha(const std::string& data) {
  // The digest is read back from a real file through FileSha256Hex. The scratch folder and its
  // file are gone once the function returns.
  platform::testing::TempFolder scratch;
  EXPECT_TRUE(platform::WriteFile(scratch / "f", data).ok());
  return platform::FileSha256Hex(scratch / "f");
}

// A component of a list, with the file it stands for.
struct Component {
  // with_sha defaults to false, so only components that ask for it carry a <sha256> tag in List.
  Component(std::string n, std::string d, std::string contents, bool sha = false)
      : name(std::move(n)), destdir(std::move(d)), data(std::move(contents)), with_sha(sha) {}
  std::string name;
  std::string destdir;
  std::string data;
  // When set, List writes the digest of data, which is the unzipped file and not its archive.
  bool with_sha;  // the list gives the data's digest
};

class ComponentesTest : public ::testing::Test {
 protected:
  // The three runtime folders live inside the test's temporary folder and are mirrored into
  // parametros. qsys describes merivault 2.5.15 with the list name imerivault.xml. Its staging
  // folder comes from PastaVersao and is created up front, so StageList and Staged can write there
  // at once.
  ComponentesTest() {
    glo.PastaOriginal = folder / "sistema";
    glo.PastaConfiguracao = folder / "config";
    glo.PastaTemp = folder / "temp";
    for (const std::string& f : {glo.PastaOriginal, glo.PastaConfiguracao, glo.PastaTemp}) {
      EXPECT_TRUE(platform::MakeDirectory(f).ok());
    }
    parametros.pasta_original = glo.PastaOriginal;
    parametros.pasta_configuracao = glo.PastaConfiguracao;
    qsys.label = "merivault";
    qsys.xml_info = "imerivault.xml";
    qsys.versao_www = 2;
    qsys.release_www = 5;
    qsys.compilacao_www = 15;
    qsys.pasta_versao_local = parametros.PastaVersao("merivault", 2, 5, 15);
    EXPECT_TRUE(util.CriaCaminho(qsys.pasta_versao_local));
    // The client's waits must give the servers' threads real time.
    ui.set_on_yield([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  }

  // The download servers, in this order: every one but the last gets a
  // random sort value below the maker's, and the last is the maker's.
  void Mirrors(const std::vector<std::string>& links) {
    std::string servers;
    for (const std::string& link : links) {
      servers += "<servidor><enderecohttp>" + link +
                 "</enderecohttp><horainicial>00:00:00</horainicial>"
                 "<horafinal>23:59:59</horafinal></servidor>";
    }
    ASSERT_LE(links.size(), 2u);
    settings.maker_domain = links.empty() ? "" : links.back();
    client.emplace(glo, util, clock, settings, util.RegistraLog("Autoupdate"), false);
    client->ProcessaResposta("<response><retcheck>" +
                             protocol::ExpectedCheckAnswer(protocol::CheckCode(kToday), kToday) +
                             "</retcheck><answer>a</answer><answercheck>" + protocol::AnswerCheck("a") +
                             "</answercheck>" + servers + "</response>");
    ASSERT_EQ(client->QMIRROR().size(), links.size());
    for (std::size_t i = 0; i < links.size(); ++i) ASSERT_EQ(client->QMIRROR()[i].link, links[i]);
    componentes.emplace(parametros, util, clock, *client, extractor, status);
  }

  // Lines end in CRLF. Every entry carries version 2.5.15, kListDate, kListTime and the size of
  // the unzipped data. The digest is written only for components marked with_sha.
  static std::string List(const std::vector<Component>& components) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<autoupdate>\r\n"
                      "<appversion>2.5.15</appversion>\r\n";
    for (const Component& c : components) {
      xml += "<file><name>" + c.name + "</name><destdir>" + c.destdir +
             "</destdir><version>2.5.15</version><date>" + std::to_string(kListDate) +
             "</date><time>" + std::to_string(kListTime) + "</time><size>" +
             std::to_string(c.data.size()) + "</size>";
      if (c.with_sha) xml += "<sha256>" + Sha(c.data) + "</sha256>";
      xml += "</file>\r\n";
    }
    return xml + "</autoupdate>\r\n";
  }

  // A release folder as a download server lays it out: the list, and one
  // zip per component unless left out.
  void Publish(const std::string& releases, const std::vector<Component>& components,
               const std::vector<std::string>& without = {}) {
    std::string build = releases;
    for (const char* level : {"merivault", "2", "5", "15"}) {
      build = platform::JoinPath(build, level);
      if (!platform::IsDirectory(build)) {
        ASSERT_TRUE(platform::MakeDirectory(build).ok());
      }
    }
    ASSERT_TRUE(platform::WriteFile(platform::JoinPath(build, "imerivault.xml"), List(components)).ok());
    for (const Component& c : components) {
      // A component left out here is still listed, which is how a mirror answers 404 for a file it
      // names.
      if (std::find(without.begin(), without.end(), c.name) != without.end()) continue;
      std::string folder = DestinationFolder(c.destdir, build);
      if (!platform::IsDirectory(folder)) {
        ASSERT_TRUE(platform::MakeDirectory(folder).ok());
      }
      ASSERT_TRUE(test_support::WriteZip(
          platform::JoinPath(folder, text::Minusculas(c.name) + ".zip"), {{c.name, c.data, 0755}}));
    }
  }
  // Puts the list straight into the staging folder. ObtemListaComponentes then reads it from there
  // without asking any server, provided it is at least 200 bytes, as the list test shows.
  void StageList(const std::vector<Component>& components) {
    ASSERT_TRUE(platform::WriteFile(platform::JoinPath(qsys.pasta_versao_local, "imerivault.xml"),
                                    List(components))
                    .ok());
  }
  std::string Staged(const std::string& relative) const {
    return platform::JoinPath(qsys.pasta_versao_local, relative);
  }
  // Gives the marker "<missing>" when the file cannot be read. Absence then compares as a plain
  // string, and it never equals real contents.
  static std::string Read(const std::string& path) {
    std::string contents;
    if (!platform::ReadFile(path, &contents).ok()) return "<missing>";
    return contents;
  }
  // An empty string when the log does not exist, for example before a service has answered
  // anything.
  static std::string ServiceLog(const std::string& path) {
    std::string contents;
    (void)platform::ReadFile(path, &contents);
    return contents;
  }
  // Listing errors leave the result empty, so a folder that is missing looks the same as an empty
  // one.
  static std::vector<std::string> Names(const std::string& path) {
    std::vector<platform::DirEntry> entries;
    (void)platform::ListDirectory(path, "*", platform::ListWhat::kFilesAndFolders, &entries);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
  }
  // Port 0 lets the service pick its own port. A given port is used to reopen the very address a
  // client already has as its mirror.
  update_service::ServiceConfig Config(const std::string& releases, int port = 0) {
    update_service::ServiceConfig config;
    config.releases_folder = releases;
    config.port = port;
    return config;
  }
  // BaixaArquivoVersao of skyfetch.exe 1.7.12 from a service over releases,
  // its mirror root being the "skyfetch" folder, logging into service_log.
  bool BaixaSkyfetch(const std::string& releases, const std::string& service_log,
                     std::string* got) {
    update_service::RequestLog log{service_log, service_clock};
    update_service::testing::RunningService service(Config(releases), service_clock, log);
    // The address gets its "/" before the name.
    Mirrors({"http://127.0.0.1:" + std::to_string(service.port()) +
             "/autoupdate/system/release/skyfetch"});
    return componentes->BaixaArquivoVersao("skyfetch.exe", 1, 7, 12, got);
  }
  std::string NewFolder(const std::string& name) {
    const std::string path = folder / name;
    EXPECT_TRUE(platform::MakeDirectory(path).ok());
    return path;
  }

  // Members are built in declaration order, and each one below uses those above it. client and
  // componentes stay empty until Mirrors fills them. The service has a separate clock, so the
  // client's fake clock does not move the times in the service logs.
  platform::testing::TempFolder folder;
  platform::FakeClock clock{kToday, platform::TimeValue(10, 0, 0)};
  ui::ScriptedUi ui{clock};
  runtime::Globais glo;
  platform::testing::TestEnv machine{clock};
  runtime::Utilitario util{glo, machine, ui};
  runtime::Lancador lancador{glo, util};
  ZipExtractor extractor{glo, util, clock, lancador};
  ParametrosSkyfetch parametros;
  ServiceSettings settings;
  RecordingStatus status;
  Qsys qsys;
  std::optional<UpdateServiceClient> client;
  std::optional<Componentes> componentes;
  platform::FakeClock service_clock{kToday, platform::TimeValue(10, 0, 0)};
};

// --- The list ---------------------------------------------------------------

TEST_F(ComponentesTest, LeListaComponentesTakesOnlyComponentsUnderApp) {
  // No mirrors: this only builds componentes, because LeListaComponentes reads the file named in
  // qsys and asks no server.
  Mirrors({});
  const std::string sha(64, 'a');
  const std::string upper_sha(64, 'B');
  auto file = [](const std::string& inside) { return "<file>" + inside + "</file>"; };
  const std::string good = file("<name>merivault.exe</name><destdir>{app}</destdir>"
                                "<version>2.5.15</version><date>82527</date><time>5221501</time>"
                                "<size>1000</size>");
  // Each entry is written as name|path under the staging folder|digest. An empty vector means the
  // list yielded nothing. An entry without a name is skipped, but one bad destdir or a name with
  // folder levels refuses the whole list, even next to a good entry.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> entries;  // "name|path below the staging folder|sha256"
  } cases[] = {
      {"no autoupdate tags", good, {}},
      {"closing tag missing", "<autoupdate>" + good, {}},
      {"a plain component", "<autoupdate>" + good + "</autoupdate>", {"merivault.exe|merivault.exe|"}},
      {"entry without name, then one with",
       "<autoupdate>" + file("<name> </name><destdir>{app}</destdir>") + good + "</autoupdate>",
       {"merivault.exe|merivault.exe|"}},
      {"destdir without {app}",
       "<autoupdate>" + file("<name>a.dll</name><destdir>C:\\Arquivos</destdir>") + "</autoupdate>",
       {}},
      {"destdir blank", "<autoupdate>" + file("<name>a.dll</name><destdir></destdir>") + "</autoupdate>",
       {}},
      {"destdir climbing out",
       "<autoupdate>" + file("<name>a.dll</name><destdir>{app}\\..\\Windows</destdir>") +
           file("<name>b.dll</name><destdir>{app}\\sub\\..\\..</destdir>") +
           file("<name>c.dll</name><destdir>{app}/ .. /x</destdir>") + "</autoupdate>",
       {}},
      // An entry that would place its file (or fetch its archive) anywhere
      // but below the system folder: the list is not used at all.
      {"{app} inside an address",
       "<autoupdate>" + good + file("<name>a.dll</name><destdir>http://127.0.0.1:9/x?{app}</destdir>") +
           "</autoupdate>",
       {}},
      {"{app} at the end of a folder",
       "<autoupdate>" + good + file("<name>a.dll</name><destdir>/tmp/x/abs{app}</destdir>") +
           "</autoupdate>",
       {}},
      {"{app} glued to a name", "<autoupdate>" + good + file("<name>a.dll</name><destdir>{app}x</destdir>") + "</autoupdate>", {}},
      {"a drive below {app}", "<autoupdate>" + good + file("<name>a.dll</name><destdir>{app}\\C:\\x</destdir>") + "</autoupdate>", {}},
      {"a mask below {app}", "<autoupdate>" + good + file("<name>a.dll</name><destdir>{app}\\a*b</destdir>") + "</autoupdate>", {}},
      {"{app} twice", "<autoupdate>" + good + file("<name>a.dll</name><destdir>{app}\\{app}</destdir>") + "</autoupdate>", {}},
      {"a climbing entry beside a good one",
       "<autoupdate>" + good + file("<name>a.dll</name><destdir>{app}\\..</destdir>") + "</autoupdate>",
       {}},
      {"separators doubled or at the end",
       "<autoupdate>" + file("<name>a.dll</name><destdir>{app}\\\\sub\\</destdir>") +
           file("<name>b.dll</name><destdir> {app}/ </destdir>") + "</autoupdate>",
       {"a.dll|sub/a.dll|", "b.dll|b.dll|"}},
      {"a name with folder levels",
       "<autoupdate>" + file("<name>..\\a.dll</name><destdir>{app}</destdir>") +
           file("<name>sub/b.dll</name><destdir>{app}</destdir>") + "</autoupdate>",
       {}},
      {"sub-folder destdir",
       "<autoupdate>" + file("<name>Relatorio.FR3</name><destdir>{app}\\Relatorios\\Fiscais</destdir>") +
           "</autoupdate>",
       {"Relatorio.FR3|Relatorios/Fiscais/Relatorio.FR3|"}},
      {"sha256 given, in any letter case",
       "<autoupdate>" + file("<name>a.dll</name><destdir>{app}</destdir><sha256>" + sha + "</sha256>") +
           file("<name>b.dll</name><destdir>{app}</destdir><sha256>" + upper_sha + "</sha256>") +
           "</autoupdate>",
       {"a.dll|a.dll|" + sha, "b.dll|b.dll|" + text::Minusculas(upper_sha)}},
  };
  // xml_info_local points LeListaComponentes at the file each case rewrites before reading it.
  const std::string list = platform::JoinPath(qsys.pasta_versao_local, "imerivault.xml");
  qsys.xml_info_local = list;
  for (const Case& k : cases) {
    ASSERT_TRUE(platform::WriteFile(list, k.text).ok());
    componentes->LeListaComponentes(qsys);
    std::vector<std::string> got;
    for (const Qfile& f : componentes->QFILE()) {
      // rfind with start 0 is a prefix test. Every full_name must lie inside the staging folder
      // before it is cut down to the relative path.
      ASSERT_EQ(f.full_name.rfind(qsys.pasta_versao_local + "/", 0), 0u) << f.full_name;
      got.push_back(f.name + "|" + f.full_name.substr(qsys.pasta_versao_local.size() + 1) + "|" +
                    f.sha256);
      // The archive path is the whole full name lower-cased plus ".zip". The folder part is
      // lower-cased too.
      EXPECT_EQ(f.full_name_zip, text::Minusculas(f.full_name) + ".zip");
    }
    EXPECT_THAT(got, ElementsAreArray(k.entries)) << k.name;
  }
  // The log names the entry that made a list refused.
  std::string log;
  // Refusals are written to the client's log, the one Mirrors registered. The test checks the
  // exact entry that named an address as destdir.
  ASSERT_TRUE(platform::ReadFile(util.CaminhoLog(client->log()), &log).ok());
  EXPECT_THAT(log, HasSubstr(std::string(componentes_textos::kLogDestinoRecusado) +
                             "a.dll <destdir>http://127.0.0.1:9/x?{app}</destdir>"));
  // The numbers of a plain component.
  ASSERT_TRUE(platform::WriteFile(list, "<autoupdate>" + good + "</autoupdate>").ok());
  componentes->LeListaComponentes(qsys);
  ASSERT_EQ(componentes->QFILE().size(), 1u);
  const Qfile& f = componentes->QFILE()[0];
  // The numeric tags are kept as numbers: the date and time are in the same form as kListDate and
  // kListTime. A freshly read entry is not marked installed.
  EXPECT_EQ(f.date, 82527);
  EXPECT_EQ(f.time, 5221501);
  EXPECT_EQ(f.size, 1000);
  EXPECT_EQ(f.version, "2.5.15");
  EXPECT_EQ(f.destdir, "{app}");
  EXPECT_FALSE(f.instalado);
}

TEST_F(ComponentesTest, ObtemListaComponentesUsesAStagedListOrTheFirstServerWithOne) {
  // Neither component has a digest, so no check here depends on <sha256>.
  const std::vector<Component> components = {{"merivault.exe", "{app}", std::string(1000, 'm')},
                                             {"leia.txt", "{app}", "texto"}};
  // Every address answered with an error page of 2 kB.
  TinyServer html([](int fd, const std::string&, int) {
    const std::string page = "<!DOCTYPE html>\n<html><body>" + std::string(2000, '.') + "</body></html>";
    TinyServer::Send(fd, TinyServer::Headers(200, page.size(), "Content-Type: text/html\r\n") + page);
  });
  const std::string releases = NewFolder("releases");
  Publish(releases, components);
  update_service::RequestLog log{folder / "service.log", service_clock};
  {
    update_service::testing::RunningService service(Config(releases), service_clock, log);
    const std::string link = "http://127.0.0.1:" + std::to_string(service.port());
    Mirrors({html.link(), link});

    // The HTML mirror gets exactly one request, for the list, and its page is not taken. The
    // service's list is then staged, and xml_info_remoto names the address that gave it.
    componentes->ObtemListaComponentes(qsys);
    EXPECT_EQ(qsys.xml_info_local, Staged("imerivault.xml"));
    EXPECT_EQ(qsys.xml_info_remoto, link + "/autoupdate/system/release/merivault/2/5/15/imerivault.xml");
    EXPECT_EQ(componentes->QFILE().size(), 2u);
    EXPECT_EQ(Read(qsys.xml_info_local), List(components));
    EXPECT_THAT(status.lines, ElementsAre("status:Consultando componentes de merivault...",
                                          "status:Consultando componentes de merivault..."));
    ASSERT_EQ(html.requests().size(), 1u);
    EXPECT_THAT(html.requests()[0],
                HasSubstr("GET /autoupdate/system/release/merivault/2/5/15/imerivault.xml "));

    // Now staged: read from there, no server asked.
    status.lines.clear();
    // The staged list is read directly, with no status line and no request. The request log check
    // below shows the service served imerivault.xml at most once.
    componentes->ObtemListaComponentes(qsys);
    EXPECT_EQ(componentes->QFILE().size(), 2u);
    EXPECT_THAT(status.lines, IsEmpty());
  }
  EXPECT_EQ(html.requests().size(), 1u);
  std::string served = ServiceLog(folder / "service.log");
  EXPECT_EQ(served.find("imerivault.xml"), served.rfind("imerivault.xml")) << served;

  // A staged list under 200 bytes is not trusted; with no server giving a
  // list, nothing is left.
  ASSERT_TRUE(platform::WriteFile(qsys.xml_info_local, "<autoupdate></autoupdate>").ok());
  Mirrors({html.link()});
  componentes->ObtemListaComponentes(qsys);
  EXPECT_TRUE(componentes->QFILE().empty());
  EXPECT_FALSE(platform::PathExists(qsys.xml_info_local));
}

// --- Signed lists ------------------------------------------------------------

// With trusted keys, a list is used only when its signature, from the same
// place, verifies with a trusted key over its exact bytes, names this label
// and version, and every component has its digest. Each attack of a mirror
// or a man in the middle is refused, logged, and leaves no list staged.
TEST_F(ComponentesTest, OnlyAListSignedForThisVersionByATrustedKeyIsUsed) {
  namespace ms = platform::minisign;
  // chave and nova are trusted below; estranha is not.
  const ms::SecretKey chave = ms::GenerateKey();
  const ms::SecretKey nova = ms::GenerateKey();     // the maker's next key, trusted too
  const ms::SecretKey estranha = ms::GenerateKey();  // nobody's we trust
  const std::vector<Component> publicar = {
      {"merivault.exe", "{app}", std::string(1000, 'm'), true}, {"leia.txt", "{app}", "texto", true}};
  // assinante chooses the key that signs the served list, and nullptr serves no signature.
  // comentario is the trusted comment the signature carries. motivo is the text the log must hold,
  // or empty when the list must be accepted.
  struct Caso {
    const char* nome;
    const ms::SecretKey* assinante;  // nullptr: no signature file
    std::string comentario = "skyfetch merivault 2.5.15";
    bool sem_sha = false;          // one component without its digest (signed so)
    bool alterada = false;         // the list changed after it was signed
    std::string assinatura_dada;   // served instead of a signature, when given
    const char* motivo = "";       // in the log; "" when accepted
  };
  const Caso casos[] = {
      {"assinada pela chave", &chave},
      {"assinada pela chave nova (rotação)", &nova},
      {"sem assinatura", nullptr, {}, false, false, "", "sem assinatura ("},
      {"chave desconhecida", &estranha, "skyfetch merivault 2.5.15", false, false, "",
       "assinada por uma chave que não é confiável"},
      {"arquivo trocado e sha256 reescrito", &chave, "skyfetch merivault 2.5.15", false, true, "",
       "a assinatura não confere com o arquivo"},
      {"outra versão (replay)", &chave, "skyfetch merivault 2.5.14", false, false, "",
       "assinada para \"skyfetch merivault 2.5.14\""},
      {"outro sistema (replay)", &chave, "skyfetch quorvist 2.5.15", false, false, "",
       "assinada para \"skyfetch quorvist 2.5.15\""},
      {"componente sem sha256", &chave, "skyfetch merivault 2.5.15", true, false, "",
       "componente sem sha256: leia.txt"},
      {"assinatura sem fim", &chave, "skyfetch merivault 2.5.15", false, false,
       std::string(200000, 'A'), "sem assinatura ("},
      {"assinatura de lixo", &chave, "skyfetch merivault 2.5.15", false, false,
       "untrusted comment: x\nRWQ!!\ntrusted comment: y\nAAAA\n", "assinatura ilegível"},
  };
  // Both the current key and the next one are trusted, so a list signed by either key verifies.
  parametros.chaves_confiaveis = {ms::PublicKeyOf(chave), ms::PublicKeyOf(nova)};
  parametros.exige_assinatura = true;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Each case gets its own releases folder and service, so one case's signature or changed file
    // never reaches the next.
    platform::testing::TempFolder round;
    const std::string releases = round / "releases";
    ASSERT_TRUE(platform::MakeDirectory(releases).ok());
    std::vector<Component> publicados = publicar;
    // The second component, leia.txt, loses its digest before the list is signed. The signature
    // itself is valid, but the list is refused for a component without sha256.
    if (caso.sem_sha) publicados[1].with_sha = false;
    Publish(releases, publicados);
    const std::string lista = releases + "/merivault/2/5/15/imerivault.xml";
    std::string texto = Read(lista);
    if (caso.assinante != nullptr) {
      auto assinatura = ms::Sign(*caso.assinante, texto, caso.comentario);
      ASSERT_TRUE(assinatura.ok());
      // Some cases serve given text instead of the real signature: 200000 'A's are logged like no
      // signature at all, and a malformed file as unreadable.
      const std::string servida =
          caso.assinatura_dada.empty() ? *assinatura : caso.assinatura_dada;
      ASSERT_TRUE(platform::WriteFile(lista + ".minisig", servida).ok());
    }
    // Publishing again rewrites the list with the digest of the new data after the signature was
    // made. The signature no longer matches the list's bytes.
    if (caso.alterada) {
      // Another merivault.exe, its digest put in the list after signing.
      std::vector<Component> trocados = publicados;
      trocados[0].data = std::string(1000, 'X');
      Publish(releases, trocados);
    }
    (void)platform::RemoveFile(Staged("imerivault.xml"), platform::DefaultFileSystem());
    (void)platform::RemoveFile(Staged("imerivault.xml.minisig"), platform::DefaultFileSystem());
    update_service::RequestLog log{round / "service.log", service_clock};
    update_service::testing::RunningService service(Config(releases), service_clock, log);
    Mirrors({"http://127.0.0.1:" + std::to_string(service.port())});

    // The staged list and signature were removed just above, so every case fetches both from the
    // mirror.
    componentes->ObtemListaComponentes(qsys);
    std::string registro;
    (void)platform::ReadFile(util.CaminhoLog(client->log()), &registro);
    // An accepted list is staged byte for byte as the mirror has it. A second call verifies the
    // staged copy with its staged signature and uses it again.
    if (std::string(caso.motivo).empty()) {
      EXPECT_EQ(componentes->QFILE().size(), 2u);
      EXPECT_EQ(Read(Staged("imerivault.xml")), Read(lista));
      EXPECT_EQ(registro.find("Lista de componentes recusada"), std::string::npos) << registro;
      // Staged with its signature, it is verified again and used.
      componentes->ObtemListaComponentes(qsys);
      EXPECT_EQ(componentes->QFILE().size(), 2u);
      continue;
    }
    // A refused list leaves neither the list nor its signature in the staging folder, and the log
    // names the reason.
    EXPECT_TRUE(componentes->QFILE().empty());
    EXPECT_FALSE(platform::PathExists(Staged("imerivault.xml")));
    EXPECT_FALSE(platform::PathExists(Staged("imerivault.xml.minisig")));
    EXPECT_THAT(registro, HasSubstr("Lista de componentes recusada"));
    EXPECT_THAT(registro, HasSubstr(caso.motivo));
  }
}

// A list staged by an earlier session is verified again: one put there
// without its signature (or changed since) is fetched anew from the mirror.
TEST_F(ComponentesTest, AStagedListThatDoesNotVerifyIsFetchedAgain) {
  namespace ms = platform::minisign;
  const ms::SecretKey chave = ms::GenerateKey();
  parametros.chaves_confiaveis = {ms::PublicKeyOf(chave)};
  parametros.exige_assinatura = true;
  const std::vector<Component> publicar = {{"merivault.exe", "{app}", std::string(1000, 'm'), true}};
  const std::string releases = NewFolder("releases");
  Publish(releases, publicar);
  const std::string lista = releases + "/merivault/2/5/15/imerivault.xml";
  auto assinatura = ms::Sign(chave, Read(lista), "skyfetch merivault 2.5.15");
  ASSERT_TRUE(assinatura.ok());
  ASSERT_TRUE(platform::WriteFile(lista + ".minisig", *assinatura).ok());
  // Staged by someone else: two components, no signature.
  StageList({{"merivault.exe", "{app}", "x", true}, {"outro.exe", "{app}", "y", true}});

  update_service::RequestLog log{folder / "service.log", service_clock};
  update_service::testing::RunningService service(Config(releases), service_clock, log);
  Mirrors({"http://127.0.0.1:" + std::to_string(service.port())});
  componentes->ObtemListaComponentes(qsys);
  ASSERT_EQ(componentes->QFILE().size(), 1u);
  EXPECT_EQ(Read(Staged("imerivault.xml")), Read(lista));
  EXPECT_EQ(Read(Staged("imerivault.xml.minisig")), *assinatura);
}

// --- Making components present ----------------------------------------------

TEST_F(ComponentesTest, TheSecondMirrorGivesWhatTheFirstLacks) {
  // Merivault.exe keeps its upper case on disk, while its archive is requested in lower case.
  // Relatorio.fr3 lives in a subfolder.
  const std::vector<Component> components = {
      {"Merivault.exe", "{app}", "programa novo " + std::string(3000, 'p')},
      {"Relatorio.fr3", "{app}\\Relatorios", "relatorio " + std::string(500, 'r')}};
  const std::string first = NewFolder("primeiro");
  const std::string second = NewFolder("segundo");
  // The first mirror lacks the report's zip, so it answers 404 and the second mirror must supply
  // it.
  Publish(first, components, {"Relatorio.fr3"});
  Publish(second, components);
  update_service::RequestLog first_log{folder / "primeiro.log", service_clock};
  update_service::RequestLog second_log{folder / "segundo.log", service_clock};
  {
    update_service::testing::RunningService a(Config(first), service_clock, first_log);
    update_service::testing::RunningService b(Config(second), service_clock, second_log);
    Mirrors({"http://127.0.0.1:" + std::to_string(a.port()),
             "http://127.0.0.1:" + std::to_string(b.port())});
    componentes->ObtemListaComponentes(qsys);
    ASSERT_EQ(componentes->QFILE().size(), 2u);
    status.lines.clear();
    // BaixaComponentes returns how many components ended up staged: 2 here, one from each mirror.
    EXPECT_EQ(componentes->BaixaComponentes(qsys), 2);
  }
  EXPECT_EQ(Read(Staged("Merivault.exe")), components[0].data);
  EXPECT_EQ(Read(Staged("Relatorios/Relatorio.fr3")), components[1].data);
  // "=50%" follows the first of two components. The report's status line appears twice, once for
  // the mirror that answered 404 and once for the one that served it, and then "=100%" follows.
  EXPECT_THAT(status.lines, ElementsAre("status:Baixando Merivault.exe...", "=50%",
                                        "status:Baixando Relatorio.fr3...",
                                        "status:Baixando Relatorio.fr3...", "=100%"));
  EXPECT_THAT(ServiceLog(folder / "primeiro.log"),
              HasSubstr("GET /autoupdate/system/release/merivault/2/5/15/Relatorios/relatorio.fr3.zip 404"));
  EXPECT_THAT(ServiceLog(folder / "segundo.log"),
              HasSubstr("GET /autoupdate/system/release/merivault/2/5/15/Relatorios/relatorio.fr3.zip 200"));
  // No archive, temporary or partial file stays behind.
  EXPECT_THAT(Names(qsys.pasta_versao_local), ElementsAre("imerivault.xml", "Merivault.exe", "Relatorios"));
  EXPECT_THAT(Names(Staged("Relatorios")), ElementsAre("Relatorio.fr3"));
  EXPECT_THAT(Names(platform::JoinPath(glo.PastaOriginal, "tmp")), IsEmpty());
  EXPECT_THAT(Names(glo.PastaTemp), IsEmpty());
}

TEST_F(ComponentesTest, AMirrorOfErrorPagesIsSkipped) {
  const std::vector<Component> components = {{"merivault.exe", "{app}", std::string(2000, 'm')}};
  // Every request gets 200 with an HTML body. With the list already staged, the single request
  // this server gets is for the component's zip, and that body is not accepted as the archive.
  TinyServer html([](int fd, const std::string&, int) {
    const std::string page = "<html><body>" + std::string(2048, '.') + "</body></html>";
    TinyServer::Send(fd, TinyServer::Headers(200, page.size()) + page);
  });
  const std::string releases = NewFolder("releases");
  Publish(releases, components);
  StageList(components);
  update_service::RequestLog log{folder / "service.log", service_clock};
  update_service::testing::RunningService service(Config(releases), service_clock, log);
  Mirrors({html.link(), "http://127.0.0.1:" + std::to_string(service.port())});
  componentes->ObtemListaComponentes(qsys);
  EXPECT_EQ(componentes->BaixaComponentes(qsys), 1);
  EXPECT_EQ(Read(Staged("merivault.exe")), components[0].data);
  EXPECT_EQ(html.requests().size(), 1u);
  EXPECT_THAT(Names(platform::JoinPath(glo.PastaOriginal, "tmp")), IsEmpty());
}

// What is staged already, or installed and the same, is not downloaded.
TEST_F(ComponentesTest, StagedOrInstalledCopiesAreReusedWhenTheyAreTheComponent) {
  const std::string data(1000, 'n');
  enum Where { kStaged, kInstalled };
  // where chooses whether `there` is written to the staging folder or the installed system folder.
  // offset shifts the installed file's time away from the list's instant. fetched says whether the
  // service must have been asked for the zip.
  struct Case {
    const char* name;
    Where where;
    std::string there;    // the staged or installed file's contents
    bool with_sha;
    std::int64_t offset;  // seconds between the installed file's time and the list's
    bool fetched;
  } cases[] = {
      {"staged 960 of 1000", kStaged, std::string(960, 'x'), false, 0, false},
      {"staged 940 of 1000", kStaged, std::string(940, 'x'), false, 0, true},
      {"staged, digest right", kStaged, data, true, 0, false},
      {"staged, full size but digest wrong", kStaged, std::string(1000, 'x'), true, 0, true},
      {"installed, same date and time", kInstalled, std::string(960, 'x'), false, 0, false},
      {"installed, one second later", kInstalled, std::string(1000, 'x'), false, 1, true},
      {"installed, 940 of 1000", kInstalled, std::string(940, 'x'), false, 0, true},
      {"installed, same time, digest right", kInstalled, data, true, 0, false},
      {"installed, same time, digest wrong", kInstalled, std::string(1000, 'x'), true, 0, true},
  };
  for (const Case& k : cases) {
    platform::testing::TempFolder round;
    // Every case repoints the system and configuration folders into its own temporary folder. The
    // staging folder is recomputed from them, so no copy from an earlier case is seen.
    glo.PastaOriginal = parametros.pasta_original = round / "sistema";
    glo.PastaConfiguracao = parametros.pasta_configuracao = round / "config";
    qsys.pasta_versao_local = parametros.PastaVersao("merivault", 2, 5, 15);
    ASSERT_TRUE(util.CriaCaminho(qsys.pasta_versao_local));
    ASSERT_TRUE(util.CriaCaminho(glo.PastaOriginal));
    const std::vector<Component> components = {{"merivault.exe", "{app}", data, k.with_sha}};
    const std::string releases = round / "releases";
    ASSERT_TRUE(platform::MakeDirectory(releases).ok());
    Publish(releases, components);
    StageList(components);
    const std::string installed = platform::JoinPath(glo.PastaOriginal, "merivault.exe");
    const std::string file = k.where == kStaged ? Staged("merivault.exe") : installed;
    ASSERT_TRUE(platform::WriteFile(file, k.there).ok());
    if (k.where == kInstalled) {
      // Sets both access and modification time to the list's instant plus the offset. The
      // installed copy's date and time are compared against this.
      const timespec times[2] = {{kListUnixTime + k.offset, 0}, {kListUnixTime + k.offset, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, installed.c_str(), times, 0), 0);
    }
    update_service::RequestLog log{round / "service.log", service_clock};
    {
      update_service::testing::RunningService service(Config(releases), service_clock, log);
      Mirrors({"http://127.0.0.1:" + std::to_string(service.port())});
      componentes->ObtemListaComponentes(qsys);
      EXPECT_EQ(componentes->BaixaComponentes(qsys), 1) << k.name;
    }
    // Whether the zip was requested is read from the service's log, which is complete once the
    // service has stopped at the end of the block above.
    const bool requested = ServiceLog(round / "service.log").find("merivault.exe.zip") != std::string::npos;
    EXPECT_EQ(requested, k.fetched) << k.name;
    EXPECT_EQ(Read(Staged("merivault.exe")), k.fetched ? data : k.there) << k.name;
  }
}

TEST_F(ComponentesTest, AFileWhoseDigestDiffersIsNeverStaged) {
  const std::string right = "programa certo " + std::string(1000, 'c');
  const std::string wrong = "programa outro " + std::string(1000, 'o');
  const Component listed{"merivault.exe", "{app}", right, true};
  const std::string bad = NewFolder("ruim");
  const std::string good = NewFolder("bom");
  // The bad mirror's zip holds other bytes under the same name, while the list staged below gives
  // the right file's digest.
  Publish(bad, {{"merivault.exe", "{app}", wrong}});
  Publish(good, {listed});
  StageList({listed});
  update_service::RequestLog bad_log{folder / "ruim.log", service_clock};
  update_service::RequestLog good_log{folder / "bom.log", service_clock};
  update_service::testing::RunningService b(Config(bad), service_clock, bad_log);
  update_service::testing::RunningService g(Config(good), service_clock, good_log);
  const std::string bad_link = "http://127.0.0.1:" + std::to_string(b.port());
  const std::string good_link = "http://127.0.0.1:" + std::to_string(g.port());

  // The only server has another file: nothing is staged.
  Mirrors({bad_link});
  componentes->ObtemListaComponentes(qsys);
  // The only mirror's file fails the digest. The count is 0, and neither the file nor its archive
  // stays staged.
  EXPECT_EQ(componentes->BaixaComponentes(qsys), 0);
  EXPECT_FALSE(platform::PathExists(Staged("merivault.exe")));
  EXPECT_THAT(Names(qsys.pasta_versao_local), ElementsAre("imerivault.xml"));

  // A wrong archive left from before is dropped, and the next server's
  // file is taken.
  ASSERT_TRUE(test_support::WriteZip(Staged("merivault.exe.zip"), {{"merivault.exe", wrong}}));
  Mirrors({bad_link, good_link});
  componentes->ObtemListaComponentes(qsys);
  EXPECT_EQ(componentes->BaixaComponentes(qsys), 1);
  EXPECT_EQ(Read(Staged("merivault.exe")), right);
  EXPECT_THAT(Names(qsys.pasta_versao_local), ElementsAre("imerivault.xml", "merivault.exe"));
}

// --- Interrupted downloads ----------------------------------------------------

TEST_F(ComponentesTest, ACutTransferIsResumedWhereItStopped) {
  // The component is big enough that half of its zip is a real share of the transfer.
  const std::vector<Component> components = {
      {"merivault.exe", "{app}", "inicio " + std::string(60000, 'm') + " fim"}};
  const std::string releases = NewFolder("releases");
  Publish(releases, components);
  StageList(components);
  std::string archive;
  ASSERT_TRUE(platform::ReadFile(platform::JoinPath(releases, "merivault/2/5/15/merivault.exe.zip"),
                                 &archive)
                  .ok());
  const std::size_t half = archive.size() / 2;
  int port = 0;
  {
    // Announces the whole archive's length but sends only the first half, and then the connection
    // closes, so the download ends short and stages nothing.
    TinyServer cut([&](int fd, const std::string&, int) {
      TinyServer::Send(fd, TinyServer::Headers(200, archive.size()) + archive.substr(0, half));
    });
    port = cut.port();
    Mirrors({cut.link()});
    componentes->ObtemListaComponentes(qsys);
    EXPECT_EQ(componentes->BaixaComponentes(qsys), 0);
    EXPECT_EQ(cut.requests().size(), 1u);
  }
  EXPECT_FALSE(platform::PathExists(Staged("merivault.exe")));

  // The same address again, now served whole: only the rest is asked for.
  update_service::RequestLog log{folder / "service.log", service_clock};
  {
    // Mirrors is not called again: componentes keeps the cut server's address as its mirror and
    // its list. The service is started on that same port, so the download resumes from where it
    // stopped.
    update_service::testing::RunningService service(Config(releases, port), service_clock, log);
    ASSERT_EQ(service.port(), port);
    EXPECT_EQ(componentes->BaixaComponentes(qsys), 1);
  }
  EXPECT_EQ(Read(Staged("merivault.exe")), components[0].data);
  // The service's log shows a 206 for the rest of the archive and a range that starts at the half
  // already held.
  EXPECT_THAT(ServiceLog(folder / "service.log"),
              HasSubstr("merivault.exe.zip 206 arquivo de " + std::to_string(archive.size() - half) +
                        " bytes, faixa bytes=" + std::to_string(half) + "-"));
  EXPECT_THAT(Names(platform::JoinPath(glo.PastaOriginal, "tmp")), IsEmpty());
}

TEST_F(ComponentesTest, AServerThatIgnoresTheRangeGivesTheWholeFileAgain) {
  const std::vector<Component> components = {
      {"merivault.exe", "{app}", "inicio " + std::string(40000, 'q') + " fim"}};
  const std::string releases = NewFolder("releases");
  Publish(releases, components);
  StageList(components);
  std::string archive;
  ASSERT_TRUE(platform::ReadFile(platform::JoinPath(releases, "merivault/2/5/15/merivault.exe.zip"),
                                 &archive)
                  .ok());
  // The first answer is cut after a third of the archive. The second is a 200 with the whole
  // archive, which ignores the Range the client sent. The client must start over rather than
  // append it to the third it has.
  TinyServer server([&](int fd, const std::string&, int number) {
    const std::string body = number == 0 ? archive.substr(0, archive.size() / 3) : archive;
    TinyServer::Send(fd, TinyServer::Headers(200, archive.size()) + body);
  });
  Mirrors({server.link()});
  componentes->ObtemListaComponentes(qsys);
  EXPECT_EQ(componentes->BaixaComponentes(qsys), 0);
  EXPECT_EQ(componentes->BaixaComponentes(qsys), 1);
  EXPECT_EQ(Read(Staged("merivault.exe")), components[0].data);
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The first request has no Range because nothing is held yet. The second asks from the third
  // already kept.
  EXPECT_THAT(requests[0], Not(HasSubstr("Range:")));
  EXPECT_THAT(requests[1], HasSubstr("Range: bytes=" + std::to_string(archive.size() / 3) + "-"));
}

// A list cut short must never stand in the staging folder, where the next
// run would trust it: the file appears only once it is whole and checked.
TEST_F(ComponentesTest, ADownloadedFileAppearsOnlyWhenItIsComplete) {
  const std::vector<Component> components = {{"merivault.exe", "{app}", std::string(1000, 'm')}};
  // The trailing blanks only make the list longer; its components stay the same.
  const std::string list = List(components) + std::string(4000, ' ');
  // Starts at -1 so a handler that never ran is told apart from one that found the file present
  // (1) or absent (0).
  std::atomic<int> seen_during{-1};
  const std::string target = Staged("imerivault.xml");
  // Sends half the list, waits 200 ms and checks whether the staged list exists yet, then sends
  // the rest.
  TinyServer slow([&](int fd, const std::string&, int) {
    TinyServer::Send(fd, TinyServer::Headers(200, list.size()) + list.substr(0, list.size() / 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    seen_during = platform::PathExists(target) ? 1 : 0;
    TinyServer::Send(fd, list.substr(list.size() / 2));
  });
  Mirrors({slow.link()});
  componentes->ObtemListaComponentes(qsys);
  // 0: while the transfer was only half done, the target did not exist.
  EXPECT_EQ(seen_during, 0);
  EXPECT_EQ(Read(target), list);
  EXPECT_EQ(componentes->QFILE().size(), 1u);
  EXPECT_THAT(Names(qsys.pasta_versao_local), ElementsAre("imerivault.xml"));
}

// A partial file is continued only while it can be the start of the file.
TEST_F(ComponentesTest, APartialFileThatCannotBeContinuedIsDropped) {
  const std::vector<Component> components = {
      {"merivault.exe", "{app}", "inicio " + std::string(30000, 'k') + " fim"}};
  const std::string releases = NewFolder("releases");
  Publish(releases, components);
  std::string archive;
  ASSERT_TRUE(platform::ReadFile(platform::JoinPath(releases, "merivault/2/5/15/merivault.exe.zip"),
                                 &archive)
                  .ok());
  const std::size_t half = archive.size() / 2;
  // age_seconds backdates the partial file against the real clock (time(nullptr)), not the fake
  // one. answers lists the service's status codes for the zip, in order.
  struct Case {
    const char* name;
    std::string partial;
    std::int64_t age_seconds;
    bool first_ok;        // the first download; a failed one is tried once more
    const char* answers;  // the service's answers, in order
  } cases[] = {
      {"the file's first half", archive.substr(0, half), 60, true, "206"},
      {"other bytes, two days old", std::string(half, 'z'), 2 * 24 * 3600, true, "200"},
      {"longer than the file", archive + "resto", 60, true, "416 200"},
      {"other bytes, fresh: the check fails once", std::string(half, 'z'), 60, false, "206 200"},
  };
  for (const Case& k : cases) {
    platform::testing::TempFolder round;
    update_service::RequestLog log{round / "service.log", service_clock};
    std::optional<update_service::testing::RunningService> service;
    service.emplace(Config(releases), service_clock, log);
    const std::string address = "http://127.0.0.1:" + std::to_string(service->port()) +
                                "/autoupdate/system/release/merivault/2/5/15/merivault.exe.zip";
    const std::string target = round / "baixado.zip";
    // The partial file's path comes from the address and the target, and it sits in the target's
    // folder, which the check just after confirms.
    const std::string partial = Downloader::PartialFile(address, target);
    ASSERT_EQ(platform::ParentFolder(partial), round.path());
    ASSERT_TRUE(platform::WriteFile(partial, k.partial).ok());
    const std::int64_t when = static_cast<std::int64_t>(::time(nullptr)) - k.age_seconds;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, partial.c_str(), times, 0), 0);
    Downloader downloader(util, clock);
    EXPECT_EQ(downloader.BaixaUrl(address, target, kTetoArquivo), k.first_ok) << k.name;
    if (!k.first_ok) {
      EXPECT_FALSE(platform::PathExists(partial)) << k.name;
      EXPECT_FALSE(platform::PathExists(target)) << k.name;
      EXPECT_TRUE(downloader.BaixaUrl(address, target, kTetoArquivo)) << k.name;
    }
    EXPECT_EQ(Read(target), archive) << k.name;
    EXPECT_FALSE(platform::PathExists(partial)) << k.name;
    // The service writes each log line after its answer has gone out, so it is stopped before the
    // log is read.
    service.reset();  // it writes each line after the answer has gone out
    std::string answers;
    const std::string served = ServiceLog(round / "service.log");
    // Each status is the three characters after ".zip " in a log line. For example, "206" then
    // "200" gives "206 200".
    for (std::size_t at = served.find(".zip "); at != std::string::npos;
         at = served.find(".zip ", at + 1)) {
      answers += (answers.empty() ? "" : " ") + served.substr(at + 5, 3);
    }
    EXPECT_EQ(answers, k.answers) << k.name;
  }
}

// A server that sends more than the file may have: nothing of it is kept.
TEST_F(ComponentesTest, ADownloadGoingPastItsBoundFailsAndKeepsNothing) {
  const struct {
    const char* name;
    // announced sends a Content-Length of 50 MiB before any body. Otherwise no length is given and
    // the body simply goes on.
    bool announced;  // the answer's length says so before the body comes
  } cases[] = {{"announced larger", true}, {"endless, its length unsaid", false}};
  for (const auto& k : cases) {
    TinyServer server([&](int fd, const std::string&, int) {
      const std::string chunk(64 * 1024, 'x');
      TinyServer::Send(fd, k.announced ? TinyServer::Headers(200, 50u << 20)
                                       : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
      // Until the client hangs up (at most 20 MB here).
      for (int i = 0; i < 320; ++i) {
        if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) return;
      }
    });
    platform::testing::TempFolder round;
    const std::string target = round / "merivault.exe";
    Downloader downloader(util, clock);
    // The bound is 100000 bytes. Either way the download fails, and nothing is left in the folder,
    // neither the target nor a partial file.
    EXPECT_FALSE(downloader.BaixaUrl(server.link() + "/merivault.exe", target, 100000)) << k.name;
    EXPECT_THAT(Names(round.path()), IsEmpty()) << k.name;
  }
}

// A server that drips keeps the session for ever unless a slow transfer fails.
TEST(HttpTransferTest, ATransferSlowerThanItsLowestSpeedFails) {
  // 10 bytes every 5 ms is about 2000 bytes per second, so all 20000 bytes would take about ten
  // seconds.
  TinyServer server([](int fd, const std::string&, int) {
    TinyServer::Send(fd, TinyServer::Headers(200, 20000));
    // All 20 kB at 2 kB/s: ten seconds, unless the client gives up first.
    for (int i = 0; i < 2000; ++i) {
      if (::send(fd, "gggggggggg", 10, MSG_NOSIGNAL) <= 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  platform::testing::TempFolder round;
  HttpRequest request;
  request.url = server.link() + "/lento.bin";
  request.output_file = round / "lento.bin";
  // The lowest speed allowed is 4096 bytes per second, about twice what the server drips. With a 2
  // s inactivity window, the transfer gives up long before the body is complete.
  request.inactivity_s = 2;
  request.low_speed_bytes_per_s = 4096;
  HttpTransfer transfer;
  ASSERT_TRUE(transfer.Start(request));
  // Poll returns true once the transfer has finished, whether it succeeded or failed. Each call
  // waits up to 50 ms.
  while (!transfer.Poll(50)) {
  }
  EXPECT_TRUE(transfer.failed());
  EXPECT_LT(transfer.body_bytes(), 20000);
}

TEST_F(ComponentesTest, ARunningDownloadShowsItsPercentageAndEndsWithItsSize) {
  const std::vector<Component> components = {{"merivault.exe", "{app}", std::string(80000, 'v')}};
  const std::string releases = NewFolder("releases");
  Publish(releases, components);
  StageList(components);
  std::string archive;
  ASSERT_TRUE(platform::ReadFile(platform::JoinPath(releases, "merivault/2/5/15/merivault.exe.zip"),
                                 &archive)
                  .ok());
  // Sends the archive in four parts with 250 ms between them. The part size is size / 4 + 1, which
  // rounds up so that four sends cover every byte. The gaps give the client time to report
  // percentages while the transfer runs.
  TinyServer slow([&](int fd, const std::string&, int) {
    TinyServer::Send(fd, TinyServer::Headers(200, archive.size()));
    const std::size_t quarter = archive.size() / 4 + 1;
    for (std::size_t at = 0; at < archive.size(); at += quarter) {
      TinyServer::Send(fd, std::string_view(archive).substr(at, quarter));
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  });
  Mirrors({slow.link()});
  componentes->ObtemListaComponentes(qsys);
  EXPECT_EQ(componentes->BaixaComponentes(qsys), 1);
  std::vector<int> percentages;
  // Keeps only the status lines of the form "=N%". The first is from inside the transfer, so it is
  // below 100, and the last is the share of components done.
  for (const std::string& line : status.lines) {
    if (line.size() > 2 && line[0] == '=' && line.back() == '%') {
      percentages.push_back(std::stoi(line.substr(1)));
    }
  }
  ASSERT_GE(percentages.size(), 2u) << ::testing::PrintToString(status.lines);
  EXPECT_EQ(percentages.back(), 100);  // the share of components done
  EXPECT_LT(percentages.front(), 100);
  // A single download record, for the zip. Its size and bytes transferred both equal the archive's
  // length, and its elapsed time is above zero.
  ASSERT_EQ(status.downloads.size(), 1u);
  EXPECT_EQ(status.downloads[0].name, "merivault.exe.zip");
  EXPECT_EQ(status.downloads[0].size, static_cast<std::int64_t>(archive.size()));
  EXPECT_EQ(status.downloads[0].transferred, static_cast<std::int64_t>(archive.size()));
  EXPECT_GT(status.downloads[0].elapsed_ms, 0);
}

// --- Skyfetch's own files -------------------------------------------------------

TEST_F(ComponentesTest, BaixaArquivoVersaoFetchesOnlyWhatNoCopyHolds) {
  const std::string program = "skyfetch novo " + std::string(500, 's');
  const std::string cached = "skyfetch do cache " + std::string(500, 'c');
  // The version 1.7.12 appears in the cache path as 001.007.012. The same relative path is used
  // under both the system and the configuration folder.
  const std::string system_cache = "tmp/updates/skyfetch.exe.inf/001.007.012/skyfetch.exe";
  enum Start { kControlSame, kControlOther, kSystemCache, kConfigCache, kNothing, kNothingServed };
  struct Case {
    const char* name;
    Start start;
    bool ok;
    std::string target;  // the update folder's file afterwards
    bool requested;
  } cases[] = {
      {"control file names this version", kControlSame, true, "baixado antes", false},
      {"control file names another, system cache", kControlOther, true, cached, false},
      {"configuration cache only", kConfigCache, true, cached, false},
      {"system cache", kSystemCache, true, cached, false},
      {"nothing: downloaded", kNothing, true, program, true},
      {"nothing, and no server has it", kNothingServed, false, "<missing>", true},
  };
  for (const Case& k : cases) {
    platform::testing::TempFolder round;
    parametros.pasta_original = round / "sistema";
    parametros.pasta_configuracao = round / "config";
    ASSERT_TRUE(util.CriaCaminho(parametros.PastaAtualizacao()));
    const std::string releases = round / "releases";
    ASSERT_TRUE(util.CriaCaminho(releases + "/skyfetch"));
    // In the last case the mirror has no file, so the download fails and nothing appears in the
    // update folder.
    if (k.start != kNothingServed) {
      ASSERT_TRUE(platform::WriteFile(releases + "/skyfetch/skyfetch.exe", program).ok());
    }
    const std::string target = platform::JoinPath(parametros.PastaAtualizacao(), "skyfetch.exe");
    switch (k.start) {
      case kControlSame:
      case kControlOther:
        ASSERT_TRUE(platform::WriteFile(target, "baixado antes").ok());
        // The control file records the version the target was fetched for. It is a [Download]
        // section with a Versao key.
        ASSERT_TRUE(platform::WriteFile(target + ".ctr", std::string("[Download]\r\nVersao=") +
                                                             (k.start == kControlSame ? "1.7.12" : "1.7.11") +
                                                             "\r\n")
                        .ok());
        if (k.start == kControlOther) {
          ASSERT_TRUE(util.CriaCaminho(platform::ParentFolder(platform::JoinPath(parametros.pasta_original, system_cache))));
          ASSERT_TRUE(platform::WriteFile(platform::JoinPath(parametros.pasta_original, system_cache), cached).ok());
        }
        break;
      case kSystemCache:
        ASSERT_TRUE(util.CriaCaminho(platform::ParentFolder(platform::JoinPath(parametros.pasta_original, system_cache))));
        ASSERT_TRUE(platform::WriteFile(platform::JoinPath(parametros.pasta_original, system_cache), cached).ok());
        break;
      case kConfigCache:
        ASSERT_TRUE(util.CriaCaminho(platform::ParentFolder(platform::JoinPath(parametros.pasta_configuracao, system_cache))));
        ASSERT_TRUE(platform::WriteFile(platform::JoinPath(parametros.pasta_configuracao, system_cache), cached).ok());
        break;
      case kNothing:
      case kNothingServed:
        break;
    }
    std::string got;
    const bool ok = BaixaSkyfetch(releases, round / "service.log", &got);
    EXPECT_EQ(ok, k.ok) << k.name;
    // got names the update folder's file in every case, even when nothing could be placed there.
    EXPECT_EQ(got, target) << k.name;
    EXPECT_EQ(Read(target), k.target) << k.name;
    EXPECT_EQ(ServiceLog(round / "service.log").find("GET /autoupdate/system/release/skyfetch/skyfetch.exe") !=
                  std::string::npos,
              k.requested)
        << k.name;
    if (k.start == kConfigCache) {
      EXPECT_EQ(Read(platform::JoinPath(parametros.pasta_original, system_cache)), cached) << k.name;
    }
    // A download fills both caches and writes the control file, so the next run finds this version
    // without asking a server.
    if (k.start == kNothing) {
      // Both caches and the control file for the next time.
      EXPECT_EQ(Read(platform::JoinPath(parametros.pasta_original, system_cache)), program);
      EXPECT_EQ(Read(platform::JoinPath(parametros.pasta_configuracao, system_cache)), program);
      EXPECT_THAT(Read(target + ".ctr"), HasSubstr("Versao=1.7.12"));
    }
  }
}

// --- File facts -------------------------------------------------------------------

// With trusted keys, Skyfetch's own file counts only with its signature for
// its name and version: a cached copy without one, or a mirror's file signed
// for another version, is not used.
TEST_F(ComponentesTest, SkyfetchsOwnFileIsUsedOnlyWithItsSignature) {
  namespace ms = platform::minisign;
  const ms::SecretKey chave = ms::GenerateKey();
  parametros.chaves_confiaveis = {ms::PublicKeyOf(chave)};
  parametros.exige_assinatura = true;
  const std::string program = "skyfetch novo " + std::string(500, 's');
  const std::string system_cache = "tmp/updates/skyfetch.exe.inf/001.007.012/skyfetch.exe";
  struct Case {
    const char* name;
    // The mirror's file is signed with this trusted comment, or not signed at all when it is
    // nullptr.
    const char* comentario;  // of the mirror's signature; nullptr none
    bool cache_sem_assinatura;
    bool ok;
  } cases[] = {
      {"assinado para esta versão", "skyfetch skyfetch.exe 1.7.12", false, true},
      {"cache sem assinatura: baixado de novo", "skyfetch skyfetch.exe 1.7.12", true, true},
      {"assinado para outra versão", "skyfetch skyfetch.exe 1.7.11", false, false},
      {"sem assinatura", nullptr, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    platform::testing::TempFolder round;
    parametros.pasta_original = round / "sistema";
    parametros.pasta_configuracao = round / "config";
    ASSERT_TRUE(util.CriaCaminho(parametros.PastaAtualizacao()));
    const std::string releases = round / "releases";
    ASSERT_TRUE(util.CriaCaminho(releases + "/skyfetch"));
    ASSERT_TRUE(platform::WriteFile(releases + "/skyfetch/skyfetch.exe", program).ok());
    if (k.comentario != nullptr) {
      auto assinatura = ms::Sign(chave, program, k.comentario);
      ASSERT_TRUE(assinatura.ok());
      ASSERT_TRUE(platform::WriteFile(releases + "/skyfetch/skyfetch.exe.minisig", *assinatura).ok());
    }
    const std::string cache = platform::JoinPath(parametros.pasta_original, system_cache);
    // A different program sits in the system cache with no signature. It must not be used, so the
    // file is downloaded again and the cache ends up holding the signed program.
    if (k.cache_sem_assinatura) {
      ASSERT_TRUE(util.CriaCaminho(platform::ParentFolder(cache)));
      ASSERT_TRUE(platform::WriteFile(cache, "outro programa " + std::string(500, 'x')).ok());
    }
    std::string got;
    const bool ok = BaixaSkyfetch(releases, round / "service.log", &got);
    EXPECT_EQ(ok, k.ok);
    EXPECT_EQ(Read(got), k.ok ? program : "<missing>");
    if (k.ok) EXPECT_EQ(Read(cache), program);
    std::string registro;
    (void)platform::ReadFile(util.CaminhoLog(client->log()), &registro);
    // The log records "Arquivo do Skyfetch recusado" exactly in the cases where the call fails.
    EXPECT_EQ(registro.find("Arquivo do Skyfetch recusado") != std::string::npos, !k.ok)
        << registro;
  }
}

// A mirror over HTTPS: its certificate is always verified, against the
// system's store and the certificate file the installation names
// (SKYFETCH_CA); a certificate of a private authority not named, or one for
// another name, is refused.
TEST_F(ComponentesTest, AnHttpsMirrorIsUsedOnlyWithACertificateItsAuthorityVouchesFor) {
  const std::string pki = NewFolder("pki");
  // Runs openssl inside the pki folder with its output discarded. Only the exit status, 0 on
  // success, is checked.
  const auto openssl = [&](const std::string& args) {
    return std::system(("cd '" + pki + "' && openssl " + args + " >/dev/null 2>&1").c_str());
  };
  // A self-signed authority valid for two days. It signs both server certificates below.
  ASSERT_EQ(openssl("req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
                    "-subj /CN=Autoridade-de-teste"),
            0);
  for (const char* nome : {"IP:127.0.0.1", "DNS:outro.exemplo"}) {
    const std::string base = std::string(nome).rfind("IP", 0) == 0 ? "certo" : "outro";
    ASSERT_TRUE(platform::WriteFile(pki + "/" + base + ".ext", std::string("subjectAltName=") + nome).ok());
    ASSERT_EQ(openssl("req -newkey rsa:2048 -nodes -keyout " + base + ".key -out " + base +
                      ".csr -subj /CN=" + base),
              0);
    ASSERT_EQ(openssl("x509 -req -in " + base + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -out " +
                      base + ".pem -days 2 -extfile " + base + ".ext"),
              0);
  }
  const std::string releases = NewFolder("releases");
  Publish(releases, {{"merivault.exe", "{app}", std::string(1000, 'm')}});
  struct Caso {
    const char* nome;
    const char* certificado;  // the service's
    bool com_ca;              // SKYFETCH_CA names the authority
    bool baixa;
  } casos[] = {
      {"autoridade nomeada", "certo", true, true},
      {"autoridade que o sistema não conhece", "certo", false, false},
      {"certificado de outro nome", "outro", true, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    update_service::ServiceConfig config = Config(releases);
    config.tls_cert = pki + "/" + caso.certificado + ".pem";
    config.tls_key = pki + "/" + caso.certificado + ".key";
    update_service::RequestLog log{folder / "service.log", service_clock};
    update_service::testing::RunningService service(config, service_clock, log);
    // ReadServiceSettings reads SKYFETCH_CA when it is called. The variable is unset right after,
    // so later cases and tests do not inherit it.
    if (caso.com_ca) {
      setenv("SKYFETCH_CA", (pki + "/ca.pem").c_str(), 1);
    } else {
      unsetenv("SKYFETCH_CA");
    }
    settings = ReadServiceSettings(folder.path());
    unsetenv("SKYFETCH_CA");
    EXPECT_EQ(settings.ca_error, "");
    const std::string link = "https://127.0.0.1:" + std::to_string(service.port());
    // Mirrors builds a new client with the settings just read, so each case's trust store is the
    // one in use.
    Mirrors({link});
    const std::string destino = folder / "lista.xml";
    (void)platform::RemoveFile(destino, platform::DefaultFileSystem());
    // A direct download of the list, bounded by kTetoLista. It succeeds only when the certificate
    // chains to a trusted authority and names 127.0.0.1.
    EXPECT_EQ(componentes->BaixaUrl(link + "/autoupdate/system/release/merivault/2/5/15/imerivault.xml",
                                    destino, kTetoLista),
              caso.baixa);
    EXPECT_EQ(Read(destino) != "<missing>", caso.baixa);
  }
  // A file that holds no certificate is said, and trusts nothing more.
  setenv("SKYFETCH_CA", (pki + "/certo.ext").c_str(), 1);
  settings = ReadServiceSettings(folder.path());
  unsetenv("SKYFETCH_CA");
  EXPECT_EQ(settings.ca_error, "nenhum certificado PEM no arquivo");
  EXPECT_EQ(settings.ca_pem, nullptr);
}

TEST_F(ComponentesTest, DateAndTimeOfAFileAreItsUtcLastWrite) {
  struct Case {
    std::int64_t unix_time;
    long nanoseconds;
    std::int32_t date;
    std::int32_t time;
  } cases[] = {
      {kListUnixTime, 0, kListDate, kListTime},
      {kListUnixTime, 990000000, kListDate, kListTime},  // whole seconds
      {1796860800, 0, 82527, 1},                         // midnight UTC
      {1796947199, 0, 82527, 8639901},                   // 23:59:59 UTC
      {0, 0, platform::DayNumber(1970, 1, 1), 1},
  };
  const std::string file = folder / "arquivo.dll";
  ASSERT_TRUE(platform::WriteFile(file, "12345").ok());
  // The same instants are checked under three time zones. Date and time come from the UTC last
  // write and must not change with TZ.
  const char* zones[] = {"UTC", "America/Sao_Paulo", "Asia/Tokyo"};
  for (const char* zone : zones) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    for (const Case& k : cases) {
      const timespec times[2] = {{k.unix_time, k.nanoseconds}, {k.unix_time, k.nanoseconds}};
      ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
      EXPECT_EQ(DataArquivo(file), k.date) << zone << " " << k.unix_time;
      EXPECT_EQ(HoraArquivo(file), k.time) << zone << " " << k.unix_time;
    }
  }
  ::unsetenv("TZ");
  ::tzset();
  // A missing file gives 0 for both date and time.
  EXPECT_EQ(DataArquivo(folder / "falta.dll"), 0);
  EXPECT_EQ(HoraArquivo(folder / "falta.dll"), 0);

  // Size lookup matches names without regard to case and accepts * and ? masks. A pattern or name
  // that matches nothing gives 0.
  EXPECT_EQ(TamanhoArquivo(file), 5);
  EXPECT_EQ(TamanhoArquivo(folder / "ARQUIVO.DLL"), 5);
  EXPECT_EQ(TamanhoArquivo(folder / "arq*.d?l"), 5);
  EXPECT_EQ(TamanhoArquivo(folder / "nada*.dll"), 0);
  EXPECT_EQ(TamanhoArquivo(folder / "falta.dll"), 0);
}

}  // namespace
}  // namespace updater
