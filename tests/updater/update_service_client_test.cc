/*
 * Tests UpdateServiceClient in two ways. First, hand-built pages are fed straight to
 * ProcessaResposta to check the answer's proof values, how the version and server lists are read,
 * the servers' daily windows and their order. Then a real exchange is run against a loopback
 * update service, a bare httplib server or raw sockets, covering queries, indirect answers,
 * downloads, refused connections and the query time limit. The fixture lays out working folders
 * inside a temporary folder and shares a fake clock and a scripted UI with the client. Each case
 * builds a fresh client through Client() and reads results from util.UltimoErro() and the log
 * file.
 */
#include "updater/update_service_client.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "support/recording_status.h"
#include "support/fake_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "update_service/service_fixture.h"
#include "protocol/verificacao.h"
#include "support/test_env.h"

namespace updater {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Day number the fake clock starts on. Page derives its default retcheck from it, so a page proven
// for kToday - 1 fails on this clock.
constexpr std::int32_t kToday = 82528;  // 11 December 2026

// Last-error text the client leaves whenever no usable page arrives. Its three parts are joined by
// '|', and tests compare it whole.
const char* kConnectionFailure =
    "Não foi possível conectar ao servidor de atualização.|"
    "Este computador precisa de acesso livre à internet para o site do serviço de atualização.|"
    "Libere o acesso no firewall e no antivírus e tente novamente (impossivel_conectar)";

using test_support::RecordingStatus;

// Fixture shared by the canned-page tests and, through AgainstServiceTest, by the loopback tests.
class UpdateServiceClientTest : public ::testing::Test {
 protected:
  // Points the three working folders into the temp folder and creates them, along with the
  // releases tree the loopback service reads.
  UpdateServiceClientTest() {
    glo.PastaOriginal = folder / "sistema";
    glo.PastaConfiguracao = folder / "config";
    glo.PastaTemp = folder / "temp";
    for (const std::string& f : {glo.PastaOriginal, glo.PastaConfiguracao, glo.PastaTemp,
                                 folder / "releases"}) {
      EXPECT_TRUE(platform::MakeDirectory(f).ok());
    }
    // Registers the log under its name; LogText later reads the file that handle points at.
    log = util.RegistraLog("Autoupdate");
    // Loopback port 9 is the default target, so a test that never sets its own address reaches no
    // service.
    settings.base_address = "http://127.0.0.1:9";
    settings.maker_domain = "corvane.com.br";
  }

  // Built from the fixture members at call time, so changes to glo, settings or clock made before
  // the call are seen by the new client. TheQueryReadsTheServicesAnswer passes true and expects
  // mn=1 in the request body.
  UpdateServiceClient Client(bool manual = false) {
    return UpdateServiceClient(glo, util, clock, settings, log, manual);
  }

  // A page as the client hands it over: status line, headers, then the
  // answer with check values that prove it for today.
  static std::string Page(const std::string& inside, const std::string& answer = "resposta-7f3",
                          std::string retcheck = "", std::string answercheck = "") {
    // An empty argument means "correct": the retcheck is computed from CheckCode(kToday) and the
    // answercheck from the answer text. Callers pass their own value to build a page whose proof
    // fails.
    if (retcheck.empty()) retcheck = protocol::ExpectedCheckAnswer(protocol::CheckCode(kToday), kToday);
    if (answercheck.empty()) answercheck = protocol::AnswerCheck(answer);
    // Same shape the client receives: status line, headers, blank line, then one <response>
    // element with the proof fields first and the caller's blocks after them.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n"
           "<?xml version=\"1.0\"?>\n<response><retcheck>" + retcheck + "</retcheck><answer>" +
           answer + "</answer><answercheck>" + answercheck + "</answercheck>" + inside +
           "</response>\n";
  }
  // The update type is fixed at N, so versions read from canned pages end in " N"; those from the
  // service end in "A" and those from a local answer in "I".
  static std::string Sistema(const std::string& label, const std::string& v, const std::string& r,
                             const std::string& b) {
    return "<sistema><label>" + label + "</label><versao>" + v + "</versao><release>" + r +
           "</release><compilacao>" + b + "</compilacao><tipoatualizacao>N</tipoatualizacao>"
           "</sistema>";
  }
  // An empty start or end leaves that tag out entirely, which lets
  // ServersCountOnlyInsideTheirDailyWindow test missing bounds.
  static std::string Servidor(const std::string& link, const std::string& start,
                              const std::string& end) {
    std::string s = "<servidor><enderecohttp>" + link + "</enderecohttp>";
    if (!start.empty()) s += "<horainicial>" + start + "</horainicial>";
    if (!end.empty()) s += "<horafinal>" + end + "</horafinal>";
    return s + "</servidor>";
  }

  // Flattens each version to "label v.r.b type"; for example Sistema("merivault", "2", "5", "15")
  // becomes "merivault 2.5.15 N".
  static std::vector<std::string> Versions(const UpdateServiceClient& c) {
    std::vector<std::string> out;
    for (const Qversao& v : c.QVERSAO()) {
      out.push_back(v.label + " " + std::to_string(v.versao) + "." + std::to_string(v.release) +
                    "." + std::to_string(v.compilacao) + " " + v.tipo_atualizacao);
    }
    return out;
  }
  // Mirror links in the client's own order; callers compare them as a set when that order is
  // random.
  static std::vector<std::string> Links(const UpdateServiceClient& c) {
    std::vector<std::string> out;
    for (const Qmirror& m : c.QMIRROR()) out.push_back(m.link);
    return out;
  }
  // A read failure is ignored and yields an empty string, so a missing log simply fails the
  // substring checks.
  std::string LogText() {
    std::string text;
    (void)platform::ReadFile(util.CaminhoLog(log), &text);
    return text;
  }

  // Members are built in declaration order: folder comes before the constructor body uses it, and
  // clock comes before ui, machine and util, which hold it.
  platform::testing::TempFolder folder;
  platform::FakeClock clock{kToday, platform::TimeValue(10, 0, 0)};
  ui::ScriptedUi ui{clock};
  runtime::Globais glo;
  platform::testing::TestEnv machine{clock};
  runtime::Utilitario util{glo, machine, ui};
  // Stays 0 until the constructor registers the log.
  int log = 0;
  ServiceSettings settings;
};

// --- Canned pages ------------------------------------------------------

TEST_F(UpdateServiceClientTest, AProvenAnswerFillsTheVersionsInLabelOrder) {
  UpdateServiceClient c = Client();
  // The systems arrive unsorted and one has an empty label. The expected list is sorted by label
  // and drops that block.
  c.ProcessaResposta(Page(Sistema("quorvist3", "3", "1", "2") + Sistema("merivault", "2", "5", "15") +
                          "<sistema><label></label><versao>9</versao></sistema>" +
                          Sistema("merimon", "1", "0", "4")));
  EXPECT_TRUE(c.resultado());
  EXPECT_EQ(util.UltimoErro(), "");
  // A block without label is passed over; the walk goes on after it.
  EXPECT_THAT(Versions(c), ElementsAre("merimon 1.0.4 N", "merivault 2.5.15 N", "quorvist3 3.1.2 N"));
}

TEST_F(UpdateServiceClientTest, AFaultyAnswerIsRefusedWithItsReasonButItsListsAreRead) {
  struct Case {
    const char* name;
    std::string page;
    bool result;
    std::string error;
  };
  const std::string systems = Sistema("merivault", "2", "5", "15");
  const std::string servers = Servidor("http://espelho.exemplo.com.br", "00:00:00", "23:59:59");
  // Each page carries the same systems and servers. Only its proof values or its service message
  // differ, so the lists must be read however the proof ends.
  const Case cases[] = {
      {"wrong answercheck", Page(systems + servers, "resposta-7f3", "", protocol::AnswerCheck("outra")), false,
       "A resposta recebida do servidor está incorreta (resposta_incorreta)."},
      {"wrong retcheck", Page(systems + servers, "resposta-7f3", protocol::ExpectedCheckAnswer(protocol::CheckCode(kToday - 1), kToday - 1)),
       false, "A resposta recebida do servidor está corrompida (resposta_corrompida)."},
      {"no retcheck", "<response><answer>a</answer>" + systems + servers + "</response>", false,
       "O servidor não respondeu a solicitacao (sem_resposta)."},
      // The digests compare without letter case.
      {"upper-case digests", Page(systems + servers, "resposta-7f3",
                                  "A3BF742667A4A853FC5B341FDAFD2675"), true, ""},
      // The service's own message stands for the result's text; the answer
      // is believed only when its checks hold, as any other.
      {"service message, proven", Page("<errormessage>Seu sistema eh antigo demais</errormessage>" +
                                       systems + servers),
       true, "Seu sistema é antigo demais"},
      {"service message without checks",
       "<response><errormessage>Seu sistema eh antigo demais</errormessage>" + systems + servers +
           "</response>",
       false, "Seu sistema é antigo demais"},
  };
  // The fresh client first reads a good page, so a failing case shows that the earlier true result
  // is reset.
  for (const Case& k : cases) {
    UpdateServiceClient c = Client();
    // A good answer read before must not carry its result over.
    c.ProcessaResposta(Page(""));
    ASSERT_TRUE(c.resultado());
    c.ProcessaResposta(k.page);
    EXPECT_EQ(c.resultado(), k.result) << k.name;
    EXPECT_EQ(util.UltimoErro(), k.error) << k.name;
    // The lists are filled even when the result is false.
    EXPECT_THAT(Versions(c), ElementsAre("merivault 2.5.15 N")) << k.name;
    EXPECT_THAT(Links(c), ElementsAre("http://espelho.exemplo.com.br")) << k.name;
  }
}

// Pages the client cannot read as an answer all end in the connection-failure text. Only the empty
// and all-blank ones also log the "em branco" line.
TEST_F(UpdateServiceClientTest, AnEmptyPageOrOneWithoutAnswerIsAConnectionFailure) {
  struct Case {
    const char* name;
    std::string page;
    bool logs_blank;
  } cases[] = {
      {"empty", "", true},
      {"blanks", "   ", true},
      {"no response, no header", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html>proxy</html>",
       false},
      {"closing tag cut off", "HTTP/1.1 200 OK\r\n\r\n<response><retcheck>x</retcheck>", false},
  };
  // Each case gets a new configuration folder. The later cases expect no "em branco" line, which
  // the earlier cases did log, so each case must start with a log holding no lines from the
  // others.
  for (const Case& k : cases) {
    platform::testing::TempFolder config;
    glo.PastaConfiguracao = config.path();
    UpdateServiceClient c = Client();
    c.ProcessaResposta(k.page);
    EXPECT_FALSE(c.resultado()) << k.name;
    EXPECT_EQ(util.UltimoErro(), kConnectionFailure) << k.name;
    const std::string logged = LogText();
    // logs_blank decides whether the blank-answer line is expected; the missing
    // content-description line is expected in every case.
    EXPECT_EQ(logged.find("--- nao foi possivel ler a resposta do servidor. A mesma veio "
                          "\"em branco\".") != std::string::npos,
              k.logs_blank)
        << k.name << ": " << logged;
    EXPECT_THAT(logged, HasSubstr("--- nao foi possivel fazer o download da resposta por não "
                                  "existir a STRING \"content-description\" na resposta recebida"))
        << k.name;
  }
}

// The indirect answer's name comes from the network: it may only name a file
// in the temp folder. A failed download deletes its target, so a name that
// climbs out of the folder would delete a file elsewhere (and a good one
// would write there); a NUL would cut the ".tmp" off the file's name.
TEST_F(UpdateServiceClientTest, AnIndirectNameThatIsNoPlainFileNameIsNotFetched) {
  // Sibling of the temp folder; the slashes case would reach it through "../fora".
  const std::string outside = folder / "fora";
  ASSERT_TRUE(platform::MakeDirectory(outside).ok());
  struct Case {
    const char* name;
    // Kept at 23 characters, the same length as the other indirect names in this file, so the name
    // is refused for what it contains rather than for its length.
    std::string header_name;  // 23 characters
    std::string outside_file;  // a file that must survive; "" for none
  } cases[] = {
      {"slashes", "../fora/xxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxx.tmp"},
      {"NUL", std::string("abc\0efghijklmnopqrstuvw", 23), ""},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(k.header_name.size(), 23u) << k.name;
    // For the slashes case, the target name plus ".tmp" resolves to exactly this file, so its
    // survival shows no delete reached outside the temp folder.
    const std::string victim = platform::JoinPath(outside, k.outside_file);
    if (!k.outside_file.empty()) {
      ASSERT_TRUE(platform::WriteFile(victim, "guardado").ok());
    }
    UpdateServiceClient c = Client();
    // Only the status line and the indirect-name header, with no body.
    c.ProcessaResposta("HTTP/1.1 200 OK\r\nContent-Description: " + k.header_name + "\r\n");
    EXPECT_FALSE(c.resultado()) << k.name;
    EXPECT_EQ(util.UltimoErro(), kConnectionFailure) << k.name;
    if (!k.outside_file.empty()) {
      EXPECT_TRUE(platform::PathExists(victim)) << k.name;
    }
    // The temp folder must hold nothing afterwards: no partial download and no created subfolder.
    std::vector<platform::DirEntry> left;
    ASSERT_TRUE(platform::ListDirectory(glo.PastaTemp, "*", platform::ListWhat::kFilesAndFolders,
                                        &left)
                    .ok());
    EXPECT_TRUE(left.empty()) << k.name << ": " << left.front().name;
  }
}

TEST_F(UpdateServiceClientTest, AnIndirectAnswerFromNobodyLeavesNoFileBehind) {
  // Nobody listens: the download of the answer fails before any byte.
  settings.base_address = "http://127.0.0.1:9";
  UpdateServiceClient c = Client();
  // A well-formed 23-character name, so the download is really attempted and fails on the
  // connection.
  c.ProcessaResposta("HTTP/1.1 200 OK\r\nContent-Description: 0825284b1e9a07cb06e4d45\r\n\r\n");
  EXPECT_FALSE(c.resultado());
  std::vector<platform::DirEntry> left;
  ASSERT_TRUE(platform::ListDirectory(glo.PastaTemp, "*", platform::ListWhat::kFilesAndFolders,
                                      &left)
                  .ok());
  EXPECT_TRUE(left.empty()) << left.front().name;
}

// Times are checked at each edge of the 06:00:00 to 22:30:00 window. Both bounds count as inside:
// 06:00:00 and 22:30:00 include the window's server, while 05:59:59 and 22:30:01 do not.
TEST_F(UpdateServiceClientTest, ServersCountOnlyInsideTheirDailyWindow) {
  struct Case {
    int h, m, s;
    std::vector<std::string> links;
  } cases[] = {
      {5, 59, 59, {"http://sempre"}},
      {6, 0, 0, {"http://manha", "http://sempre"}},
      {22, 30, 0, {"http://manha", "http://sempre"}},
      {22, 30, 1, {"http://sempre"}},
  };
  // Only the first two servers can ever count. A missing end, an hour out of range or an empty
  // link excludes a server at any time.
  const std::string page = Page(Servidor("http://manha", "06:00:00", "22:30:00") +
                                Servidor("http://sempre", "", "23:59:59") +     // no start: any time
                                Servidor("http://sem-fim", "00:00:00", "") +    // no end: never
                                Servidor("http://hora-ruim", "00:00:00", "25:00:00") +
                                Servidor("http://hora-ruim-2", "25:61:00", "23:59:59") +
                                Servidor("", "00:00:00", "23:59:59"));          // no link
  for (const Case& k : cases) {
    // Set before the client is built, for the same reason as in Client().
    clock.Set(kToday, platform::TimeValue(k.h, k.m, k.s));
    UpdateServiceClient c = Client();
    // Links are compared as sets, so the seed only makes the random order repeatable.
    c.SeedRandom(1);
    c.ProcessaResposta(page);
    const std::vector<std::string> links = Links(c);
    const std::set<std::string> got(links.begin(), links.end());
    const std::set<std::string> want(k.links.begin(), k.links.end());
    EXPECT_EQ(got, want) << k.h << ":" << k.m << ":" << k.s;
  }
}

TEST_F(UpdateServiceClientTest, TheMakersServersComeLastAndTheOthersInANewRandomOrder) {
  // The maker domain is written here in a different letter case than in the settings, so it must
  // be matched without regard to case.
  const std::string page = Page(Servidor("http://download.CORVANE.com.br/a", "00:00:00", "23:59:59") +
                                Servidor("http://um.exemplo", "00:00:00", "23:59:59") +
                                Servidor("http://dois.exemplo", "00:00:00", "23:59:59"));
  std::set<std::string> orders;
  // Forty fresh clients. With two non-maker mirrors in random order, each should come first at
  // least once.
  for (int i = 0; i < 40; ++i) {
    UpdateServiceClient c = Client();
    c.ProcessaResposta(page);
    ASSERT_EQ(c.QMIRROR().size(), 3u);
    // The maker's mirror carries 199999, above the 1 to 9999 range drawn for the others, and the
    // list is ascending by valor, so it sorts last.
    EXPECT_EQ(c.QMIRROR()[2].link, "http://download.CORVANE.com.br/a");
    EXPECT_EQ(c.QMIRROR()[2].valor, 199999);
    for (int j = 0; j < 2; ++j) {
      EXPECT_GE(c.QMIRROR()[j].valor, 1);
      EXPECT_LE(c.QMIRROR()[j].valor, 9999);
    }
    EXPECT_LE(c.QMIRROR()[0].valor, c.QMIRROR()[1].valor);
    orders.insert(c.QMIRROR()[0].link);
  }
  EXPECT_EQ(orders.size(), 2u) << "the other mirrors always came in the same order";
}

TEST_F(UpdateServiceClientTest, VerificaServidoresNeedsAServerOnline) {
  RecordingStatus local;
  UpdateServiceClient c = Client();
  // Before any answer, a call with true passes and reports nothing.
  EXPECT_TRUE(c.VerificaServidores(local, true));
  EXPECT_TRUE(local.lines.empty());

  RecordingStatus with_server;
  // A proven page with one server within its window gives a passing check with two status lines.
  c.ProcessaResposta(Page(Servidor("http://um.exemplo", "00:00:00", "23:59:59")));
  EXPECT_TRUE(c.VerificaServidores(with_server, false));
  EXPECT_THAT(with_server.lines,
              ElementsAre("+Obtendo a lista de servidores de atualização disponíveis...", "= OK"));

  RecordingStatus with_error;
  c.ProcessaResposta("");
  // After an unreadable page the failure text goes to the status lines, and the client's last
  // error is left empty afterwards.
  EXPECT_FALSE(c.VerificaServidores(with_error, false));
  EXPECT_THAT(with_error.lines,
              ElementsAre("+Obtendo a lista de servidores de atualização disponíveis...",
                          std::string("status:") + kConnectionFailure, "falha"));
  EXPECT_EQ(util.UltimoErro(), "");

  RecordingStatus none;
  // A proven page with no servers still fails, with its own message.
  c.ProcessaResposta(Page(""));
  EXPECT_FALSE(c.VerificaServidores(none, false));
  EXPECT_THAT(none.lines,
              ElementsAre("+Obtendo a lista de servidores de atualização disponíveis...",
                          "status:Nenhum servidor de download disponível agora", "falha"));
}

TEST_F(UpdateServiceClientTest, TheLocalAnswerNamesTheStagedVersion) {
  const std::string staged = folder / "staged";
  ASSERT_TRUE(platform::MakeDirectory(staged).ok());
  // The local list is read from "i" + label + ".xml" in the given folder. Its appversion becomes a
  // version of type I.
  ASSERT_TRUE(platform::WriteFile(platform::JoinPath(staged, "imerivault.xml"),
                                  "<autoupdate><appversion>2.5.15</appversion></autoupdate>")
                  .ok());
  UpdateServiceClient c = Client();
  c.ReadLocalAnswer(staged, "merivault");
  EXPECT_THAT(Versions(c), ElementsAre("merivault 2.5.15 I"));
  // A second read for a label without a file empties the list instead of keeping the earlier
  // entry.
  c.ReadLocalAnswer(staged, "quorvist3");  // no list for it there
  EXPECT_TRUE(c.QVERSAO().empty());
}

TEST_F(UpdateServiceClientTest, SettingsComeFromTheEnvironmentElseTheIniElseTheDefaults) {
  ::unsetenv("SKYFETCH_SERVICO");
  ::unsetenv("SKYFETCH_DOMINIO");
  // With neither variable set and no ini file, the defaults apply.
  ServiceSettings s = ReadServiceSettings(glo.PastaOriginal);
  EXPECT_EQ(s.base_address, "http://127.0.0.1:8650");
  EXPECT_EQ(s.maker_domain, "corvane.com.br");

  // The ini's [Servico] section supplies both values, and the trailing slash of the address is
  // dropped.
  ASSERT_TRUE(platform::WriteFile(platform::JoinPath(glo.PastaOriginal, "skyfetch.ini"),
                                  "[Servico]\r\nEndereco=http://servico.exemplo/\r\n"
                                  "Dominio=exemplo.com\r\n")
                  .ok());
  s = ReadServiceSettings(glo.PastaOriginal);
  EXPECT_EQ(s.base_address, "http://servico.exemplo");
  EXPECT_EQ(s.maker_domain, "exemplo.com");

  ::setenv("SKYFETCH_SERVICO", "http://outro:1234", 1);
  s = ReadServiceSettings(glo.PastaOriginal);
  ::unsetenv("SKYFETCH_SERVICO");
  EXPECT_EQ(s.base_address, "http://outro:1234");
  EXPECT_EQ(s.maker_domain, "exemplo.com");
}

// --- Against the update service on loopback -------------------------------

class AgainstServiceTest : public UpdateServiceClientTest {
 protected:
  // Two published releases, which the service lists back as versions of type A.
  AgainstServiceTest() {
    Publish("merivault", {"2", "5", "15"});
    Publish("quorvist3", {"3", "1", "2"});
  }
  // Builds releases/<label>/<part>/.../i<label>.xml, one folder per version part.
  void Publish(const std::string& label, const std::vector<std::string>& version) {
    std::string f = platform::JoinPath(folder / "releases", label);
    ASSERT_TRUE(platform::MakeDirectory(f).ok());
    for (const std::string& part : version) {
      f = platform::JoinPath(f, part);
      ASSERT_TRUE(platform::MakeDirectory(f).ok());
    }
    ASSERT_TRUE(platform::WriteFile(platform::JoinPath(f, "i" + label + ".xml"),
                                    "<autoupdate></autoupdate>")
                    .ok());
  }
  // Port 0 lets the service pick a free port, read back through service.port(). The first mirror's
  // address equals the default base address, and the second has a daily window containing the
  // clock's 10:00.
  update_service::ServiceConfig Config(bool indirect) {
    update_service::ServiceConfig config;
    config.releases_folder = folder / "releases";
    config.port = 0;
    config.indirect = indirect;
    config.mirrors = {{"http://127.0.0.1:8650", "00:00:00", "23:59:59"},
                      {"http://espelho.exemplo.com.br", "06:00:00", "22:30:00"}};
    return config;
  }
  // The client's waits must give the service's threads real time.
  void RealTimeForTheService() {
    ui.set_on_yield([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  }

  // The service has its own fake clock, separate from the client's.
  platform::FakeClock service_clock{kToday, platform::TimeValue(10, 0, 0)};
  update_service::RequestLog service_log{folder / "service.log", service_clock};
};

TEST_F(AgainstServiceTest, TheQueryReadsTheServicesAnswer) {
  RealTimeForTheService();
  // Held in optional so the client outlives the service and can be inspected after the service's
  // log is flushed.
  std::optional<UpdateServiceClient> client;
  {
    update_service::testing::RunningService service(Config(false), service_clock, service_log);
    settings.base_address = "http://127.0.0.1:" + std::to_string(service.port());
    // Makes the loopback mirror the maker's, so it must sort last.
    settings.maker_domain = "127.0.0.1";
    client.emplace(Client(true));
    // The label is sent with a capital letter and appears lower-cased as lb=merivault in the body.
    EXPECT_TRUE(client->ConsultaVersaoSistemas("Merivault", "2.5.14")) << util.UltimoErro();
  }  // the service has written its log line once it has stopped
  const UpdateServiceClient& c = *client;
  EXPECT_EQ(util.UltimoErro(), "");
  EXPECT_THAT(Versions(c), ElementsAre("merivault 2.5.15 A", "quorvist3 3.1.2 A"));
  // The maker's server last.
  EXPECT_THAT(Links(c), ElementsAre("http://espelho.exemplo.com.br", "http://127.0.0.1:8650"));
  EXPECT_EQ(c.request_address(), settings.base_address + "/webapi/autoupdate/mv/v1/req_getupdates.php");
  // The body carries the label, the day's check code, mn=1 from the manual flag, and the installed
  // version.
  EXPECT_EQ(c.request_body(), "lb=merivault&lc=" + protocol::CheckCode(kToday) + "&mn=1&vi=2.5.14");
  std::string served;
  ASSERT_TRUE(platform::ReadFile(folder / "service.log", &served).ok());
  EXPECT_THAT(served, HasSubstr("POST /webapi/autoupdate/mv/v1/req_getupdates.php 200 "
                                "lb=merivault vi=2.5.14 mn=1"));
}

TEST_F(AgainstServiceTest, OnlyTheFirst5000CharactersOfAPageAreRead) {
  RealTimeForTheService();
  update_service::ServiceConfig config = Config(false);
  // Sixty mirrors with long links make the answer longer than the part the client reads, so the
  // client sees no closing tag.
  for (int i = 0; i < 60; ++i) {
    config.mirrors.push_back({"http://espelho-" + std::to_string(i) + ".exemplo.com.br/a/b/c",
                              "00:00:00", "23:59:59"});
  }
  update_service::testing::RunningService service(config, service_clock, service_log);
  settings.base_address = "http://127.0.0.1:" + std::to_string(service.port());
  UpdateServiceClient c = Client();
  // The closing tag is cut off: the page counts as no answer.
  EXPECT_FALSE(c.ConsultaVersaoSistemas("Merivault", "2.5.14"));
  EXPECT_EQ(util.UltimoErro(), kConnectionFailure);
}

TEST_F(AgainstServiceTest, AnIndirectAnswerIsFetchedFromTheResponseFolder) {
  RealTimeForTheService();
  std::optional<UpdateServiceClient> client;
  {
    // In indirect mode the service answers with a name, and the client then fetches that file
    // under /webapi/response/.
    update_service::testing::RunningService service(Config(true), service_clock, service_log);
    settings.base_address = "http://127.0.0.1:" + std::to_string(service.port());
    client.emplace(Client());
    EXPECT_TRUE(client->ConsultaVersaoSistemas("quorvist3", "3.1.1")) << util.UltimoErro();
  }  // the service has written its log lines once it has stopped
  const UpdateServiceClient& c = *client;
  EXPECT_THAT(Versions(c), ElementsAre("merivault 2.5.15 A", "quorvist3 3.1.2 A"));
  EXPECT_THAT(LogText(), HasSubstr("--- a tentativa de download da resposta resultou em sucesso!"));
  // The fetched answer is removed from the temp folder once read.
  std::vector<platform::DirEntry> left;
  ASSERT_TRUE(platform::ListDirectory(glo.PastaTemp, "*", platform::ListWhat::kFilesAndFolders,
                                      &left)
                  .ok());
  EXPECT_TRUE(left.empty()) << left.front().name;
  std::string served;
  ASSERT_TRUE(platform::ReadFile(folder / "service.log", &served).ok());
  EXPECT_THAT(served, HasSubstr("GET /webapi/response/"));
}

TEST_F(AgainstServiceTest, AnIndirectAnswerThatCannotBeFetchedIsAConnectionFailure) {
  RealTimeForTheService();
  update_service::testing::RunningService service(Config(false), service_clock, service_log);
  settings.base_address = "http://127.0.0.1:" + std::to_string(service.port());
  UpdateServiceClient c = Client();
  // A name the service never gave out: it answers 404.
  c.ProcessaResposta("HTTP/1.1 200 OK\r\nContent-Description: ABCDEFGHIJKLMNOPQRSTUVW\r\n"
                     "Content-Length: 0\r\n");
  EXPECT_FALSE(c.resultado());
  EXPECT_EQ(util.UltimoErro(), kConnectionFailure);
  EXPECT_THAT(LogText(), HasSubstr("--- a tentativa de download da resposta nao funcionou. "
                                   "Provavelmente foi bloqueado por algum sistema de firewall ou "
                                   "antivirus (ABCDEFGHIJKLMNOPQRSTUVW.tmp)"));
  // A failed fetch deletes its target file.
  EXPECT_FALSE(platform::PathExists(platform::JoinPath(glo.PastaTemp, "ABCDEFGHIJKLMNOPQRSTUVW.tmp")));
}

TEST_F(UpdateServiceClientTest, AnIndirectNameWithFoldersIsNeverWritten) {
  // A server that answers every address with a page: whatever name the
  // header gives, a file would come back.
  httplib::Server server;
  // Answers any GET with a page, so any name the client dared to fetch would produce a file.
  server.Get(".*", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<response><retcheck>x</retcheck></response>", "text/xml");
  });
  // Binds to a free loopback port, then waits up to 500 times 10 ms for the listening thread to
  // start.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&server] { server.listen_after_bind(); });
  for (int i = 0; i < 500 && !server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  settings.base_address = "http://127.0.0.1:" + std::to_string(port);
  // The temp folder is two levels deep, so "../../" from it lands in folder/t1, where the test
  // looks for a stray file.
  glo.PastaTemp = folder / "t1/t2/temp";
  ASSERT_TRUE(platform::MakeDirectory(folder / "t1").ok());
  ASSERT_TRUE(platform::MakeDirectory(folder / "t1/t2").ok());
  ASSERT_TRUE(platform::MakeDirectory(glo.PastaTemp).ok());
  for (const std::string name : {"../../fora-da-pasta-0001", "..", "a/b"}) {
    UpdateServiceClient c = Client();
    c.ProcessaResposta("HTTP/1.1 200 OK\r\nContent-Description: " + name + "\r\n\r\n");
    EXPECT_FALSE(c.resultado()) << name;
    EXPECT_EQ(util.UltimoErro(), kConnectionFailure) << name;
  }
  // stop() must come before join(), since listen_after_bind blocks until the server stops.
  server.stop();
  thread.join();
  // Neither a climbed-out name nor a name built from ".." may have produced a file.
  EXPECT_FALSE(platform::PathExists(folder / "t1/fora-da-pasta-0001.tmp"));
  EXPECT_FALSE(platform::PathExists(folder / "t1/t2/..tmp"));
}

TEST_F(AgainstServiceTest, BaixaUrlRefusesWhatIsNotTheFile) {
  RealTimeForTheService();
  const std::string releases = folder / "releases";
  ASSERT_TRUE(platform::WriteFile(platform::JoinPath(releases, "lista.xml"),
                                  "<autoupdate><appversion>2.5.15</appversion></autoupdate>")
                  .ok());
  // Under ten bytes; refused like a missing file.
  ASSERT_TRUE(platform::WriteFile(platform::JoinPath(releases, "curto.xml"), "<a/>").ok());
  const std::string error_page = "<!doctype x><html><body>não encontrado</body></html>";
  ASSERT_TRUE(platform::WriteFile(platform::JoinPath(releases, "erro.xml"), error_page).ok());
  // The same error text under an .htm name is accepted, because a page is what was asked for.
  ASSERT_TRUE(platform::WriteFile(platform::JoinPath(releases, "pagina.htm"), error_page).ok());
  update_service::testing::RunningService service(Config(false), service_clock, service_log);
  const std::string base = "http://127.0.0.1:" + std::to_string(service.port()) +
                           "/autoupdate/system/release/";
  struct Case {
    const char* remote;
    const char* local;
    bool ok;
  } cases[] = {
      {"lista.xml", "lista.xml", true},
      {"pagina.htm", "pagina.htm", true},   // a page was asked for
      {"curto.xml", "curto.xml", false},    // under 10 bytes
      {"erro.xml", "erro.xml", false},      // an error page instead of the file
      {"falta.xml", "falta.xml", false},    // 404
  };
  // One client for all cases. Each target is first written with "old", so a failure must delete it
  // rather than leave stale content.
  UpdateServiceClient c = Client();
  for (const Case& k : cases) {
    const std::string target = platform::JoinPath(glo.PastaTemp, k.local);
    ASSERT_TRUE(platform::WriteFile(target, "old").ok());
    EXPECT_EQ(c.BaixaUrl(base + k.remote, target), k.ok) << k.remote;
    EXPECT_EQ(platform::PathExists(target), k.ok) << k.remote;
    if (k.ok) {
      std::string got, want;
      ASSERT_TRUE(platform::ReadFile(target, &got).ok());
      ASSERT_TRUE(platform::ReadFile(platform::JoinPath(releases, k.remote), &want).ok());
      EXPECT_EQ(got, want) << k.remote;
    }
  }
}

// A loopback port that nobody listens on: bound and given up again.
int ClosedPort() {
  // Binding to port 0 lets the kernel pick a port, which getsockname reports. The socket is closed
  // without listening, so nothing answers there afterwards; 0 means bind or getsockname failed.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(s);
  return port;
}

TEST_F(UpdateServiceClientTest, ARefusedConnectionEndsTheQueryAtOnceWithTheClientsError) {
  // The transfer is over once the connection is refused: no page can
  // follow, so the query does not wait out its time limit.
  const int port = ClosedPort();
  ASSERT_GT(port, 0);
  settings.base_address = "http://127.0.0.1:" + std::to_string(port);
  // Every yield advances the fake clock by a second. Staying under 60000 ms paused shows the
  // client stopped at the refusal instead of waiting out its limit.
  ui.set_on_yield([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    clock.Advance(1000);
  });
  UpdateServiceClient c = Client();
  EXPECT_FALSE(c.ConsultaVersaoSistemas("Merivault", "2.5.14"));
  // In Portuguese for people; the library's own words go to the log.
  EXPECT_EQ(util.UltimoErro(), "conexão recusada pelo servidor em Post");
  // The library's message reaches the log; the last error holds the Portuguese text.
  EXPECT_THAT(LogText(), HasSubstr("--- detalhe do erro de comunicação: Couldn't connect"));
  EXPECT_LT(clock.paused_ms(), 60000);
  EXPECT_TRUE(c.QVERSAO().empty());
}

TEST_F(UpdateServiceClientTest, AServiceThatNeverAnswersEndsAtTheQueryLimit) {
  // The connection is taken (the listening socket's backlog) and nothing
  // ever comes back.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), size), 0);
  // Listening without ever calling accept: the kernel completes connections into the backlog, so
  // the connect succeeds but no bytes ever come back.
  ASSERT_EQ(::listen(s, 4), 0);
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size), 0);
  settings.base_address = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  // One fake second per yield, so the limit is reached after about kQueryLimitMs / 1000 yields.
  ui.set_on_yield([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    clock.Advance(1000);
  });
  UpdateServiceClient c = Client();
  EXPECT_FALSE(c.ConsultaVersaoSistemas("Merivault", "2.5.14"));
  EXPECT_EQ(util.UltimoErro(), "Timeout");
  // The client must wait at least the full limit and stop within five fake seconds after it.
  EXPECT_GE(clock.paused_ms(), UpdateServiceClient::kQueryLimitMs);
  EXPECT_LT(clock.paused_ms(), UpdateServiceClient::kQueryLimitMs + 5000);
  ::close(s);
}

}  // namespace
}  // namespace updater
