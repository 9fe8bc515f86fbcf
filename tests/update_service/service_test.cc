// The update service as Skyfetch meets it: the version query and its check
// values, the indirect answer, the releases folder as a download mirror, and
// the request log.
#include "update_service/service.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

#include "service_fixture.h"
#include "update_service/answer.h"
#include "protocol/verificacao.h"

namespace update_service::testing {
namespace {

using protocol::CheckCode;
using protocol::ElementoXml;
using protocol::ExpectedCheckAnswer;

// Publishes versions chosen to show which version of each label a query reports.
class ServiceQueryTest : public ServiceTest {
 protected:
  void SetUp() override {
    // Two labels with several versions: the greatest of each counts as
    // numbers (10 after 9), and only with its component list file.
    Publish("merivault", "2.5.9");
    Publish("merivault", "2.5.10");
    Publish("merivault", "2.4.99");
    Publish("merivault", "3.0.0", /*with_list=*/false);
    Publish("quorvist3", "1.9.3");
    Publish("quorvist3", "1.10.0");
    Publish("quorvist3", "1.11.0", /*with_list=*/false);
    Publish("quorvist3", "01.12.0");  // not a plainly written number: never fetched
    // A label whose only version lacks a component list is left out entirely, which is why the
    // answers list just two systems.
    Publish("vazio", "1.0.0", /*with_list=*/false);
  }
};

TEST_F(ServiceQueryTest, AnswersByTheCheckCodeOfTheDay) {
  RunningService service(Config(), clock_, log_);
  const std::vector<std::string> systems = {"merivault 2.5.10", "quorvist3 1.10.0"};
  const std::vector<std::string> servers = {"http://espelho.exemplo.com.br 06:00:00 22:30:00",
                                            "http://127.0.0.1:8650 00:00:00 23:59:59"};
  // day is the day whose check answer is expected. The upper-case code is expected to count as
  // today's, so codes are compared without regard to case, and an unknown lb still gets every
  // label because the systems are not filtered by label.
  struct Case {
    const char* what;
    std::string lc;
    std::string lb;
    int day;  // 0: refused
  } cases[] = {
      {"today", protocol::CheckCode(kToday), "merivault", kToday},
      {"yesterday", protocol::CheckCode(kToday - 1), "merivault", kToday - 1},
      {"tomorrow", protocol::CheckCode(kToday + 1), "merivault", kToday + 1},
      {"upper case", "C2A344CB45AB0144F3E4BB682061BE3C", "merivault", kToday},
      {"unknown label", protocol::CheckCode(kToday), "naoexiste", kToday},
      {"two days ago", protocol::CheckCode(kToday - 2), "merivault", 0},
      {"in two days", protocol::CheckCode(kToday + 2), "merivault", 0},
      {"wrong", "d60fe264cc9742b2e31cb9ee83455e66", "merivault", 0},
      {"empty", "", "merivault", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    httplib::Result res = Query(service.port(), c.lc, c.lb);
    ASSERT_TRUE(res);
    // Refused codes still get status 200 and a response element, so the client reads a page
    // instead of an HTTP error.
    EXPECT_EQ(res->status, 200);
    const std::string& page = res->body;
    ASSERT_NE(page.find("<response>"), std::string::npos);
    ASSERT_NE(page.find("</response>"), std::string::npos);
    if (c.day == 0) {
      // Skyfetch refuses an answer without retcheck ("sem_resposta").
      EXPECT_EQ(protocol::ElementoXml(page, "retcheck"), "");
      EXPECT_EQ(protocol::ElementoXml(page, "errormessage"), "");
      EXPECT_TRUE(Systems(page).empty());
      EXPECT_TRUE(Servers(page).empty());
      continue;
    }
    // retcheck is derived from the code that matched together with its day, so yesterday's code is
    // answered with yesterday's value, not today's.
    EXPECT_EQ(protocol::ElementoXml(page, "retcheck"), protocol::ExpectedCheckAnswer(protocol::CheckCode(c.day), c.day));
    const std::string answer = protocol::ElementoXml(page, "answer");
    EXPECT_FALSE(answer.empty());
    // answercheck must agree with the digest AnswerCheck computes from the answer text.
    EXPECT_TRUE(protocol::SameDigest(protocol::ElementoXml(page, "answercheck"), protocol::AnswerCheck(answer)));
    EXPECT_EQ(Systems(page), systems);
    for (const std::string& b : protocol::XmlBlocks(page, "sistema")) {
      // Each sistema block carries a one-character update type.
      EXPECT_EQ(protocol::ElementoXml(b, "tipoatualizacao").size(), 1u);
    }
    EXPECT_EQ(Servers(page), servers);
    // Each accepted page must fit within kBodyLimit, the amount the client reads.
    EXPECT_LE(page.size(), kBodyLimit);
  }
}

// Five queries with the same code must give five different answer values, so answer does not
// depend on the code alone.
TEST_F(ServiceQueryTest, EveryAnswerHasItsOwnAnswerText) {
  RunningService service(Config(), clock_, log_);
  std::set<std::string> answers;
  for (int i = 0; i < 5; ++i) {
    httplib::Result res = Query(service.port(), protocol::CheckCode(kToday));
    ASSERT_TRUE(res);
    answers.insert(protocol::ElementoXml(res->body, "answer"));
  }
  EXPECT_EQ(answers.size(), 5u);
}

// Versions and labels published after the service started appear in the next answer, in ascending
// label order, so nothing is kept between queries.
TEST_F(ServiceQueryTest, ReleasesAreReadOnEveryQuery) {
  RunningService service(Config(), clock_, log_);
  Publish("merivault", "2.6.0");
  Publish("merimon", "1.0.1");
  httplib::Result res = Query(service.port(), protocol::CheckCode(kToday));
  ASSERT_TRUE(res);
  EXPECT_EQ(Systems(res->body),
            (std::vector<std::string>{"merimon 1.0.1", "merivault 2.6.0", "quorvist3 1.10.0"}));
}

// An empty releases folder and no mirrors still give an accepted answer with retcheck, just no
// sistema and no servidor blocks.
TEST_F(ServiceQueryTest, NoReleasesNoMirrors) {
  ServiceConfig config = Config();
  config.mirrors.clear();
  config.releases_folder = folder_ / "vazia";
  ASSERT_TRUE(platform::MakeDirectory(config.releases_folder).ok());
  RunningService service(config, clock_, log_);
  httplib::Result res = Query(service.port(), protocol::CheckCode(kToday));
  ASSERT_TRUE(res);
  EXPECT_EQ(protocol::ElementoXml(res->body, "retcheck"), protocol::ExpectedCheckAnswer(protocol::CheckCode(kToday), kToday));
  EXPECT_TRUE(Systems(res->body).empty());
  EXPECT_TRUE(Servers(res->body).empty());
}

class ServiceIndirectTest : public ServiceQueryTest {};

// In indirect mode the POST gets no response page; a 23-character name comes back in
// Content-Description, and a GET of kResponsePath plus the name plus .tmp returns the page.
TEST_F(ServiceIndirectTest, HeadersOnlyAndTheBodyFromAnyInstance) {
  RunningService direct(Config(/*indirect=*/false), clock_, log_);
  RunningService first(Config(/*indirect=*/true), clock_, log_);
  RunningService second(Config(/*indirect=*/true), clock_, log_);
  httplib::Result posted = Query(first.port(), protocol::CheckCode(kToday - 1));
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200);
  EXPECT_EQ(posted->body.find("<response>"), std::string::npos);
  const std::string name = posted->get_header_value("Content-Description");
  ASSERT_EQ(name.size(), 23u);

  // No state on the instance that gave the name: another one gives the body.
  for (int port : {first.port(), second.port()}) {
    httplib::Result body = Get(port, std::string(kResponsePath) + name + ".tmp");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->status, 200);
    // No <html in the first 100 bytes means the body is the raw answer rather than an HTML page.
    EXPECT_EQ(body->body.substr(0, 100).find("<html"), std::string::npos);
    // A direct instance queried with the same code serves as the reference: retcheck, systems and
    // servers must match, while answer may differ because each answer is new.
    httplib::Result same = Query(direct.port(), protocol::CheckCode(kToday - 1));
    ASSERT_TRUE(same);
    EXPECT_EQ(protocol::ElementoXml(body->body, "retcheck"), protocol::ElementoXml(same->body, "retcheck"));
    EXPECT_EQ(protocol::ElementoXml(body->body, "retcheck"),
              protocol::ExpectedCheckAnswer(protocol::CheckCode(kToday - 1), kToday - 1));
    const std::string answer = protocol::ElementoXml(body->body, "answer");
    EXPECT_FALSE(answer.empty());
    EXPECT_TRUE(protocol::SameDigest(protocol::ElementoXml(body->body, "answercheck"),
                                    protocol::AnswerCheck(answer)));
    EXPECT_EQ(Systems(body->body), Systems(same->body));
    EXPECT_EQ(Servers(body->body), Servers(same->body));
    EXPECT_EQ(Systems(body->body).size(), 2u);
  }

  // Two posts, two names.
  httplib::Result again = Query(first.port(), protocol::CheckCode(kToday));
  ASSERT_TRUE(again);
  EXPECT_NE(again->get_header_value("Content-Description"), name);
}

// Each altered or shortened name must get 404 with no response page; a valid name stays usable
// across midnight but not three days later.
TEST_F(ServiceIndirectTest, NamesNotGivenOutOrTooOldAreRefused) {
  RunningService service(Config(/*indirect=*/true), clock_, log_);
  httplib::Result posted = Query(service.port(), protocol::CheckCode(kToday));
  ASSERT_TRUE(posted);
  const std::string name = posted->get_header_value("Content-Description");
  ASSERT_EQ(name.size(), 23u);
  std::string changed_tag = name;
  // Index 22 is the last of the 23 characters; setting '1' when it is '0' and '0' otherwise always
  // changes it.
  changed_tag[22] = changed_tag[22] == '0' ? '1' : '0';
  std::string changed_random = name;
  // The same guaranteed change, at index 8 in the middle of the name.
  changed_random[8] = changed_random[8] == '0' ? '1' : '0';
  for (const std::string& bad : {changed_tag, changed_random, name.substr(0, 22),
                                 std::string("00000000000000000000000")}) {
    httplib::Result res = Get(service.port(), std::string(kResponsePath) + bad + ".tmp");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404) << bad;
    EXPECT_EQ(res->body.find("<response>"), std::string::npos) << bad;
  }
  // Across midnight the name still works; three days later it does not.
  clock_.Set(kToday + 1, platform::TimeValue(0, 0, 5));
  httplib::Result next_day = Get(service.port(), std::string(kResponsePath) + name + ".tmp");
  ASSERT_TRUE(next_day);
  EXPECT_EQ(next_day->status, 200);
  // The body served the next day still carries the check answer of the day the name was given, so
  // the name fixes its day.
  EXPECT_EQ(protocol::ElementoXml(next_day->body, "retcheck"), protocol::ExpectedCheckAnswer(protocol::CheckCode(kToday), kToday));
  clock_.Set(kToday + 3, platform::TimeValue(10, 0, 0));
  httplib::Result old = Get(service.port(), std::string(kResponsePath) + name + ".tmp");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->status, 404);
}

// With a code out of range, an indirect instance answers with the page itself and no
// Content-Description header, as a direct one does.
TEST_F(ServiceIndirectTest, RefusedCheckCodeIsAnsweredDirectly) {
  RunningService service(Config(/*indirect=*/true), clock_, log_);
  httplib::Result res = Query(service.port(), protocol::CheckCode(kToday + 5));
  ASSERT_TRUE(res);
  EXPECT_FALSE(res->has_header("Content-Description"));
  EXPECT_NE(res->body.find("<response>"), std::string::npos);
  EXPECT_EQ(protocol::ElementoXml(res->body, "retcheck"), "");
}

// One published version with a 1000-byte zip in a bin subfolder, for the tests that serve release
// files.
class ServiceMirrorTest : public ServiceTest {
 protected:
  void SetUp() override {
    Publish("merivault", "2.5.14");
    // Byte i is i*7 mod 256 (i = 40 gives 24), so neighbouring bytes always differ and a range
    // read from the wrong offset cannot match.
    for (int i = 0; i < 1000; ++i) zip_ += static_cast<char>(i * 7 % 256);
    zip_path_ = releases_ + "/merivault/2/5/14/bin/nfe.dll.zip";
    ASSERT_TRUE(MakePath(platform::ParentFolder(zip_path_)));
    ASSERT_TRUE(platform::WriteFile(zip_path_, zip_).ok());
  }
  std::string zip_;
  std::string zip_path_;
};

// Release files are served at /autoupdate/system/release/ followed by their path under the
// releases folder.
TEST_F(ServiceMirrorTest, ServesReleaseFilesWholeAndInRanges) {
  RunningService service(Config(), clock_, log_);
  const std::string base = "/autoupdate/system/release/merivault/2/5/14";
  httplib::Result list = Get(service.port(), base + "/imerivault.xml");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->status, 200);
  EXPECT_EQ(list->body, "<autoupdate></autoupdate>");

  httplib::Result whole = Get(service.port(), base + "/bin/nfe.dll.zip");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, zip_);

  struct Case {
    const char* range;
    std::size_t from, length;
  } cases[] = {{"bytes=100-199", 100, 100}, {"bytes=990-", 990, 10}, {"bytes=0-0", 0, 1}};
  for (const Case& c : cases) {
    httplib::Result part = Get(service.port(), base + "/bin/nfe.dll.zip", {{"Range", c.range}});
    ASSERT_TRUE(part) << c.range;
    EXPECT_EQ(part->status, 206) << c.range;
    EXPECT_EQ(part->body, zip_.substr(c.from, c.length)) << c.range;
  }

  httplib::Result missing = Get(service.port(), base + "/bin/outro.dll.zip");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  // Nothing outside the releases folder.
  ASSERT_TRUE(platform::WriteFile(folder_ / "segredo.txt", "x").ok());
  // A path that climbs out of the release prefix must not reach files in the temporary folder.
  httplib::Result outside = Get(service.port(), "/autoupdate/system/release/../../segredo.txt");
  ASSERT_TRUE(outside);
  EXPECT_NE(outside->status, 200);
}

TEST_F(ServiceMirrorTest, LogsOneLinePerRequest) {
  {
    RunningService service(Config(), clock_, log_);
    ASSERT_TRUE(Query(service.port(), protocol::CheckCode(kToday)));
    ASSERT_TRUE(Query(service.port(), "errado"));
    ASSERT_TRUE(Get(service.port(), "/autoupdate/system/release/merivault/2/5/14/bin/nfe.dll.zip",
                    {{"Range", "bytes=0-9"}}));
  }
  std::string log;
  ASSERT_TRUE(platform::ReadFile(folder_ / "service.log", &log).ok());
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(log.substr(at, end - at));
  }
  // A line is written once its answer has gone out, so lines of requests
  // that follow each other closely may come in either order.
  std::sort(lines.begin(), lines.end());
  // The fake clock never moves, so every line carries the same stamp followed by the client
  // address.
  const std::string when = "2026-12-11 10:00:00 127.0.0.1 ";
  const std::vector<std::string> expected = {
      when + "GET /autoupdate/system/release/merivault/2/5/14/bin/nfe.dll.zip 206 "
             "arquivo de 10 bytes, faixa bytes=0-9",
      when + "POST " + kQueryPath + " 200 lb=merivault vi=2.5.14 mn=0: lc recusado",
      when + "POST " + kQueryPath +
          " 200 lb=merivault vi=2.5.14 mn=0: resposta merivault 2.5.14; 2 servidores",
  };
  EXPECT_EQ(lines, expected) << log;
}

TEST_F(ServiceMirrorTest, LogSaysWhenAnAnswerIsTooLongForSkyfetch) {
  // Skyfetch reads 5000 characters of the page, status line and headers
  // included: a body of 4,600 bytes already loses its closing tag.
  ServiceConfig config = Config();
  config.mirrors.clear();
  for (int i = 0; i < 30; ++i) {
    config.mirrors.push_back({"http://espelho" + std::to_string(10 + i) + ".exemplo.com.br"});
  }
  std::string page;
  {
    RunningService service(config, clock_, log_);
    httplib::Result res = Query(service.port(), protocol::CheckCode(kToday));
    ASSERT_TRUE(res);
    page = res->body;
  }
  ASSERT_GT(page.size(), 4500u);
  ASSERT_LT(page.size(), 5000u);
  EXPECT_EQ(Servers(page).size(), 30u);  // given whole all the same
  std::string log;
  ASSERT_TRUE(platform::ReadFile(folder_ / "service.log", &log).ok());
  // The log line reports the page size against kBodyLimit along with the server count.
  EXPECT_NE(log.find("30 servidores (a resposta passa do que o Skyfetch lê: " +
                     std::to_string(page.size()) + " > " + std::to_string(kBodyLimit) + " bytes)"),
            std::string::npos)
      << log;
}

// The status line of the answer to a request written byte for byte.
std::string RawRequest(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // A failed connection returns a text that no expected status line can equal.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "no connection";
  }
  (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  // Reads until the first CRLF arrives or the peer closes, so only the status line has to come,
  // not the whole response.
  for (ssize_t got; answer.find("\r\n") == std::string::npos &&
                    (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // With no CRLF, find gives npos and substr returns everything received.
  return answer.substr(0, answer.find("\r\n"));
}

// Only a plain file and a link whose target stays inside the releases folder are served; links
// leaving it, dot-prefixed work folders and files, encoded NUL and control bytes, folders and
// encoded ../ segments all get 404.
TEST_F(ServiceMirrorTest, ServesOnlyRegularFilesInsideTheReleasesFolder) {
  const std::string base = "/autoupdate/system/release/merivault/2/5/14";
  ASSERT_TRUE(platform::WriteFile(folder_ / "segredo.txt", "segredo").ok());
  const std::string version = releases_ + "/merivault/2/5/14";
  // fora.zip points at a file outside the releases folder; dentro.zip points at the release's own
  // zip.
  ASSERT_EQ(::symlink((folder_ / "segredo.txt").c_str(), (version + "/fora.zip").c_str()), 0);
  ASSERT_EQ(::symlink(zip_path_.c_str(), (version + "/dentro.zip").c_str()), 0);
  // The work folder a killed publish left.
  ASSERT_TRUE(MakePath(releases_ + "/merivault/2/5/.15.4711_1a2b.tmp"));
  ASSERT_TRUE(platform::WriteFile(releases_ + "/merivault/2/5/.15.4711_1a2b.tmp/imerivault.xml",
                                  "<autoupdate></autoupdate>").ok());
  ASSERT_TRUE(platform::WriteFile(version + "/.oculto.zip", "x").ok());
  RunningService service(Config(), clock_, log_);
  const struct {
    std::string path;
    int status;
  } cases[] = {
      {base + "/bin/nfe.dll.zip", 200},
      {base + "/dentro.zip", 200},  // a link that stays inside
      {base + "/fora.zip", 404},    // a link that leaves
      {"/autoupdate/system/release/merivault/2/5/.15.4711_1a2b.tmp/imerivault.xml", 404},
      {base + "/.oculto.zip", 404},
      {base + "/imerivault.xml%00.zip", 404},
      {base + "/imerivault.xml%01", 404},
      {base + "/bin", 404},  // a folder
      {base + "/bin/", 404},
      {"/autoupdate/system/release/", 404},
      {base + "/bin/..%2f..%2f..%2f..%2f..%2f..%2fsegredo.txt", 404},
  };
  for (const auto& c : cases) {
    httplib::Result res = Get(service.port(), c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    // A refused answer must not carry the outside file's text.
    if (c.status != 200) {
      EXPECT_EQ(res->body.find("segredo"), std::string::npos) << c.path;
    }
  }
}

// At the root only these two exact names are served from the releases folder; any other name, even
// one that starts with the same text, gets 404.
TEST_F(ServiceMirrorTest, ServesSkyfetchsOwnArchiveAndItsSignatureAtTheRoot) {
  ASSERT_TRUE(platform::WriteFile(releases_ + "/skyfetch.zip", "o zip do skyfetch").ok());
  ASSERT_TRUE(platform::WriteFile(releases_ + "/skyfetch.zip.minisig", "a assinatura").ok());
  ASSERT_TRUE(platform::WriteFile(releases_ + "/outro.zip", "x").ok());
  RunningService service(Config(), clock_, log_);
  const struct {
    std::string path;
    int status;
    std::string body;
  } cases[] = {
      {"/skyfetch.zip", 200, "o zip do skyfetch"},
      {"/skyfetch.zip.minisig", 200, "a assinatura"},
      // Nothing else of the releases folder at the root.
      {"/outro.zip", 404, ""},
      {"/merivault/2/5/14/imerivault.xml", 404, ""},
      {"/skyfetch.zipx", 404, ""},
  };
  for (const auto& c : cases) {
    httplib::Result res = Get(service.port(), c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(res->body, c.body) << c.path;
    }
  }
}

TEST_F(ServiceMirrorTest, RangesOutsideTheFileOrSeveralAtOnceAreRefusedWithTheSize) {
  RunningService service(Config(), clock_, log_);
  const std::string path = "/autoupdate/system/release/merivault/2/5/14/bin/nfe.dll.zip";
  for (const char* range : {"bytes=999999999-", "bytes=1000-", "bytes=0-1000",
                            "bytes=0-,0-,0-,0-,0-,0-,0-,0-", "bytes=0-9,20-29"}) {
    httplib::Result res = Get(service.port(), path, {{"Range", range}});
    ASSERT_TRUE(res) << range;
    EXPECT_EQ(res->status, 416) << range;
    EXPECT_EQ(res->get_header_value("Content-Range"), "bytes */1000") << range;
    EXPECT_LT(res->body.size(), 1000u) << range;
  }
  // The last bytes, asked as a suffix, also when more are asked than there are.
  httplib::Result tail = Get(service.port(), path, {{"Range", "bytes=-10"}});
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->status, 206);
  EXPECT_EQ(tail->body, zip_.substr(990));
  httplib::Result all = Get(service.port(), path, {{"Range", "bytes=-5000"}});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->body, zip_);
}

// Two Content-Length headers with different values get 400, while the same request with one header
// gets 200, so the 400 comes from the duplicate alone.
TEST_F(ServiceMirrorTest, ARequestWithTwoLengthsIsRefused) {
  RunningService service(Config(), clock_, log_);
  const std::string body = "lb=merivault&lc=x&mn=0&vi=2.5.14";
  const std::string head = std::string("POST ") + kQueryPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\n";
  // The request is written byte for byte so that both Content-Length headers reach the server as
  // given.
  EXPECT_EQ(RawRequest(service.port(), head + "Content-Length: " + std::to_string(body.size()) +
                                           "\r\nContent-Length: 5\r\nConnection: close\r\n\r\n" +
                                           body),
            "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(RawRequest(service.port(), head + "Content-Length: " + std::to_string(body.size()) +
                                           "\r\nConnection: close\r\n\r\n" + body),
            "HTTP/1.1 200 OK");
}

}  // namespace
}  // namespace update_service::testing
