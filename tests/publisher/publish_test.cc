// Publishing a release: what the service then offers and serves, the
// archives and the component list Skyfetch reads, and the refusals.
#include "publisher/publisher.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/digest.h"
#include "platform/clock.h"
#include "platform/system_info.h"
#include "publish_fixture.h"
#include "text/case.h"
#include "update_service/releases.h"
#include "protocol/elemento_xml.h"
#include "protocol/verificacao.h"

namespace publisher::testing {
namespace {

using platform::JoinPath;
using protocol::ElementoXml;

TEST_F(PublishTest, TheServiceOffersTheNewVersionAndServesWhatSkyfetchFetches) {
  // Puts 2.5.14 in place first, so the query below must name only the newer version.
  Publish("merivault", "2.5.14");  // an older version already there
  platform::StatusOr<PublishedRelease> published = publisher::Publish(Request(), platform::DefaultFileSystem());
  ASSERT_TRUE(published.ok()) << published.status().ToString();
  EXPECT_EQ(published.value().folder, VersionFolder());

  update_service::testing::RunningService service(Config(), clock_, log_);
  httplib::Result answer = Query(service.port(), protocol::CheckCode(update_service::testing::kToday));
  ASSERT_TRUE(answer);
  EXPECT_EQ(Systems(answer->body), std::vector<std::string>{"merivault 2.5.15"});

  // The addresses as Skyfetch forms them from the list it downloads.
  const std::string release = std::string(update_service::kReleasePath) + "merivault/2/5/15";
  httplib::Result list = Get(service.port(), release + "/imerivault.xml");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->status, 200);
  const std::vector<std::string> blocks = protocol::XmlBlocks(list->body, "file");
  ASSERT_EQ(blocks.size(), MerivaultFiles().size());
  for (const std::string& block : blocks) {
    std::string address = protocol::ElementoXml(block, "destdir");
    // "{app}" is five characters; e.g. the destdir "{app}\help\pt" becomes the release path plus
    // "\help\pt", the loop below turns the backslashes to slashes, and the lowercased "Guia.PDF"
    // plus ".zip" gives ".../help/pt/guia.pdf.zip".
    address.replace(address.find("{app}"), 5, release);
    for (char& c : address) {
      if (c == '\\') c = '/';
    }
    address += "/" + text::Minusculas(protocol::ElementoXml(block, "name")) + ".zip";
    SCOPED_TRACE(address);
    httplib::Result zip = Get(service.port(), address);
    ASSERT_TRUE(zip);
    ASSERT_EQ(zip->status, 200);
    const std::string copy = folder_ / "baixado.zip";
    ASSERT_TRUE(platform::WriteFile(copy, zip->body).ok());
    const ArchiveContents contents = ReadArchive(copy);
    // The entry keeps the file's own case and the digest is of the unpacked bytes, while only the
    // archive's own name is lowercased.
    EXPECT_EQ(contents.name, protocol::ElementoXml(block, "name"));
    EXPECT_EQ(platform::Sha256Hex(contents.bytes), protocol::ElementoXml(block, "sha256"));
  }
}

TEST_F(PublishTest, EachArchiveHoldsOneEntryWithTheBytesModeAndTime) {
  ASSERT_TRUE(publisher::Publish(Request(), platform::DefaultFileSystem()).ok());
  // In MerivaultFiles order, so archives[i] belongs to files[i]; folders are kept and names
  // lowercased.
  const std::vector<std::string> archives = {"merivault.exe.zip", "libmerivault.so.zip",
                                             "help/manual.chm.zip", "help/pt/guia.pdf.zip"};
  const std::vector<SourceSpec> files = MerivaultFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const SourceSpec& f = files[i];
    SCOPED_TRACE(f.path);
    const ArchiveContents c = ReadArchive(JoinPath(VersionFolder(), archives[i]));
    ASSERT_TRUE(c.opened);
    EXPECT_EQ(c.entries, 1);
    EXPECT_EQ(c.name, platform::FileName(f.path));
    EXPECT_EQ(c.bytes, f.bytes);
    EXPECT_EQ(c.opsys, ZIP_OPSYS_UNIX);
    // For a Unix entry the high 16 bits of the external attributes hold st_mode, so shifting by 16
    // gives the file type and masking with 07777 the permissions, e.g. 0755 for the program.
    EXPECT_TRUE(S_ISREG(c.attributes >> 16));
    EXPECT_EQ((c.attributes >> 16) & 07777, f.mode);
    EXPECT_EQ(c.exact_time, f.modified);
    // The DOS time counts in steps of two seconds.
    EXPECT_LE(std::llabs(static_cast<long long>(c.dos_time) - f.modified), 1);
  }
}

TEST_F(PublishTest, TheListDescribesEveryFileAsSkyfetchReadsIt) {
  ASSERT_TRUE(publisher::Publish(Request(), platform::DefaultFileSystem()).ok());
  std::string list;
  ASSERT_TRUE(platform::ReadFile(JoinPath(VersionFolder(), "imerivault.xml"), &list).ok());
  EXPECT_NE(list.find("<autoupdate>"), std::string::npos);
  EXPECT_NE(list.find("</autoupdate>"), std::string::npos);
  EXPECT_EQ(protocol::ElementoXml(list, "appversion"), "2.5.15");

  // Each time is the fixture's base moment plus the file's offset in seconds: manual.chm's +1
  // gives 13:45:7 and Guia.PDF's +3 gives 13:45:9.
  struct Expected {
    const char* name;
    const char* destdir;
    std::int32_t time;
  } expected[] = {
      // In the listing's order, which ignores letter case.
      {"manual.chm", "{app}\\help", platform::TimeValue(13, 45, 7)},
      {"Guia.PDF", "{app}\\help\\pt", platform::TimeValue(13, 45, 9)},
      {"libmerivault.so", "{app}", platform::TimeValue(13, 45, 8)},
      {"merivault.exe", "{app}", platform::TimeValue(13, 45, 6)},
  };
  std::map<std::string, std::string> bytes;
  // Keyed by file name alone, which works because the four names differ.
  for (const SourceSpec& f : MerivaultFiles()) bytes[platform::FileName(f.path)] = f.bytes;
  const std::vector<std::string> blocks = protocol::XmlBlocks(list, "file");
  ASSERT_EQ(blocks.size(), std::size(expected));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::string& b = blocks[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(protocol::ElementoXml(b, "name"), expected[i].name);
    EXPECT_EQ(protocol::ElementoXml(b, "destdir"), expected[i].destdir);
    EXPECT_EQ(protocol::ElementoXml(b, "version"), "2.5.15");
    // All four files share one date because their times lie seconds apart.
    EXPECT_EQ(protocol::NumeroXml(protocol::ElementoXml(b, "date")), 82528);  // 11 December 2026
    EXPECT_EQ(protocol::NumeroXml(protocol::ElementoXml(b, "time")), expected[i].time);
    EXPECT_EQ(protocol::NumeroXml(protocol::ElementoXml(b, "size")),
              static_cast<long>(bytes[expected[i].name].size()));
    EXPECT_EQ(protocol::ElementoXml(b, "sha256"), platform::Sha256Hex(bytes[expected[i].name]));
    // Skyfetch reads at most 1500 characters of a block.
    EXPECT_LE(b.size(), 1500u);
  }
}

// A version folder that exists in any form, with or without a list, must be refused with
// kAlreadyExists and leave the releases folder byte for byte as it was.
TEST_F(PublishTest, AVersionAlreadyThereIsNeverOverwritten) {
  struct Case {
    const char* what;
    std::function<void()> before;
  } cases[] = {
      {"published before", [this] { ASSERT_TRUE(publisher::Publish(Request(), platform::DefaultFileSystem()).ok()); }},
      {"a folder left by hand, without a list",
       [this] {
         ASSERT_TRUE(MakePath(VersionFolder()));
         ASSERT_TRUE(platform::WriteFile(JoinPath(VersionFolder(), "leia.txt"), "x").ok());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a releases folder of its own, named by its index in cases, so the first
    // case's release does not decide the second.
    releases_ = folder_ / ("releases-" + std::to_string(&c - cases));
    ASSERT_TRUE(MakePath(releases_));
    // The sources are rewritten because the previous iteration changed merivault.exe.
    for (const SourceSpec& f : MerivaultFiles()) Write(f);
    c.before();
    const auto before = Snapshot(releases_);
    // A non-empty snapshot proves the case really left something to protect.
    ASSERT_FALSE(before.empty());
    // Other contents this time: nothing of them may land.
    Write({"merivault.exe", "nova versao", 0755, kMoment + 60});
    platform::StatusOr<PublishedRelease> again = publisher::Publish(Request(), platform::DefaultFileSystem());
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.status().code(), platform::kAlreadyExists);
    EXPECT_NE(again.status().text().find("já publicada: merivault 2.5.15"), std::string::npos)
        << again.status().text();
    EXPECT_EQ(Snapshot(releases_), before);
  }
}

TEST_F(PublishTest, NothingIsOfferedBeforeTheWholeVersionIsInPlace) {
  Publish("merivault", "2.5.14");
  int seen = 0;
  // The callback runs once per component while publishing; at every call the service still sees
  // 2.5.14 as latest and the 2/5/15 folder does not exist yet, so the version appears only once
  // all its components are done.
  ASSERT_TRUE(publisher::Publish(Request(), platform::DefaultFileSystem(), [&](const PublishedComponent&) {
                ++seen;
                const auto latest = update_service::LatestVersions(releases_);
                ASSERT_EQ(latest.size(), 1u);
                EXPECT_EQ(latest[0].compilacao, 14);
                EXPECT_FALSE(platform::PathExists(VersionFolder()));
              }).ok());
  EXPECT_EQ(seen, static_cast<int>(MerivaultFiles().size()));
  const auto latest = update_service::LatestVersions(releases_);
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(latest[0].compilacao, 15);
}

// Work folders are named ".<last number>.<pid>_<hex>.tmp" under the version's parent; the dead one
// must go, while the one whose pid is still running keeps its contents.
TEST_F(PublishTest, TheWorkFolderOfAKilledPublishGoesWithTheNextOne) {
  // A process that is gone, and one that runs (the first process never ends).
  const pid_t child = ::fork();
  // _Exit leaves at once, without running the test framework's exit handlers in the child.
  if (child == 0) std::_Exit(0);
  ASSERT_GT(child, 0);
  // Once reaped, the child's pid belongs to no running process.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string parent = releases_ + "/merivault/2/5";
  const std::string dead = parent + "/.15." + std::to_string(child) + "_1a2b3c4d.tmp";
  const std::string alive = parent + "/.16.1_5e6f7a8b.tmp";
  for (const std::string& work : {dead, alive}) {
    ASSERT_TRUE(MakeExactPath(work + "/bin"));
    ASSERT_TRUE(platform::WriteFile(work + "/bin/nfe.dll.zip", std::string(1000, 'z')).ok());
  }

  ASSERT_TRUE(publisher::Publish(Request(), platform::DefaultFileSystem()).ok());
  EXPECT_FALSE(platform::PathExists(dead));
  EXPECT_TRUE(platform::PathExists(alive + "/bin/nfe.dll.zip"));
}

// The fault hits from the first progress callback, while merivault.exe has still to be archived;
// the error must name that file, and the releases folder must stay empty.
TEST_F(PublishTest, AFailureHalfWayLeavesTheReleasesFolderAsItWas) {
  const std::string last = JoinPath(source_, "merivault.exe");  // archived last
  struct Case {
    const char* what;
    std::function<void()> fault;
    int code;
  } cases[] = {
      {"file removed", [&] { ASSERT_TRUE(platform::RemoveFile(last, platform::DefaultFileSystem()).ok()); }, platform::kFileNotFound},
      {"file rewritten",
       [&] { ASSERT_TRUE(platform::WriteFile(last, "outro conteudo mais longo").ok()); },
       platform::kInvalidData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the sources, since the previous case removed or changed merivault.exe.
    for (const SourceSpec& f : MerivaultFiles()) Write(f);
    // faulted makes the fault run once, on the first callback only.
    bool faulted = false;
    platform::StatusOr<PublishedRelease> published =
        publisher::Publish(Request(), platform::DefaultFileSystem(), [&](const PublishedComponent&) {
          if (!faulted) c.fault();
          faulted = true;
        });
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(published.status().code(), c.code) << published.status().ToString();
    EXPECT_NE(published.status().text().find("merivault.exe"), std::string::npos)
        << published.status().text();
    EXPECT_TRUE(Snapshot(releases_).empty());
  }
}

// A source that cannot be published is refused before anything is written.
TEST_F(PublishTest, SourcesThatCannotBePublished) {
  // file and link return lambdas, so each case is built now and made later in its own fresh source
  // folder.
  auto file = [this](const std::string& path) {
    return [this, path] { Write({path, "conteudo", 0644, kMoment}); };
  };
  auto link = [this](const std::string& target, const std::string& name) {
    return [this, target, name] {
      ASSERT_EQ(::symlink(target.c_str(), (source_ + "/" + name).c_str()), 0);
    };
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* said;  // part of the text
  } cases[] = {
      {"nothing", [] {}, "a pasta de origem não tem nenhum arquivo"},
      {"only empty folders", [this] { ASSERT_TRUE(MakeExactPath(source_ + "/a/b")); },
       "a pasta de origem não tem nenhum arquivo"},
      {"a blank (name)", file("leia me.txt"), "caracteres): leia me.txt"},
      {"an accent", file("ação.txt"), "caracteres): ação.txt"},
      {"a folder with a blank", file("sub pasta/x.dll"), "caracteres): sub pasta"},
      {"a device name", file("dados/con.txt"), "caracteres): dados/con.txt"},
      {"a device name without extension", file("LPT1"), "caracteres): LPT1"},
      {"a final dot", file("x."), "caracteres): x."},
      {"a backslash", file("a\\b.dll"), "caracteres): a\\b.dll"},
      {"only the case differs", [&] { file("Lib.dll")(); file("lib.dll")(); }, "Lib.dll e lib.dll"},
      {"folders whose case differs", [&] { file("Help/a.chm")(); file("help/b.chm")(); },
       "Help e help"},
      {"a file and its archive's name", [&] { file("x.dll")(); file("x.dll.zip")(); },
       "x.dll e x.dll.zip"},
      {"the list's name", file("IMeriVault.xml"), "imerivault.xml e IMeriVault.xml"},
      {"the download flag", file("download.flg"), "download.flg e download.flg"},
      {"a file and a folder of one name", [&] { file("help")(); file("Help/x.chm")(); },
       "Help e help"},
      {"a pipe", [this] { ASSERT_EQ(::mkfifo((source_ + "/fila").c_str(), 0600), 0); },
       "nem uma pasta: fila"},
      {"a link to a folder", [&] { file("a/x.dll")(); link("a", "pasta-ligada")(); },
       "nem uma pasta: pasta-ligada"},
      {"a dangling link", link("nada", "ligacao-perdida"), "nem uma pasta: ligacao-perdida"},
      // A link to a file outside the source would publish whatever it reaches.
      {"a link out of the source", link("/etc/passwd", "senhas"), "fora da pasta de origem: senhas"},
      {"a link climbing out", [&] { file("a/x.dll")(); link("../../segredo.txt", "a/ref")(); },
       "fora da pasta de origem: a/ref"},
  };
  // From fonte-N/a, "../../segredo.txt" reaches this file in folder_, so the climbing link has a
  // real target outside the source.
  ASSERT_TRUE(platform::WriteFile(folder_ / "segredo.txt", "segredo").ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new, empty source folder named by its index; releases_ is shared and
    // must stay empty through all of them.
    source_ = folder_ / ("fonte-" + std::to_string(&c - cases));
    ASSERT_TRUE(MakeExactPath(source_));
    c.make();
    platform::StatusOr<PublishedRelease> published = publisher::Publish(Request(), platform::DefaultFileSystem());
    ASSERT_FALSE(published.ok());
    EXPECT_NE(published.status().text().find(c.said), std::string::npos)
        << published.status().text();
    EXPECT_TRUE(Snapshot(releases_).empty());
  }
}

TEST_F(PublishTest, NamesThatArePublished) {
  // A link to a file is published as the file; the list's name is free
  // below the root; the allowed punctuation passes.
  Write({"docs/imerivault.xml", "<lista/>", 0644, kMoment});
  Write({"Leia(1)~@_-.txt", "leia", 0644, kMoment});
  // The relative target resolves inside the source folder, so the link is published as that file
  // under its own name.
  ASSERT_EQ(::symlink("libmerivault.so", (source_ + "/libmv.so").c_str()), 0);
  platform::StatusOr<PublishedRelease> published = publisher::Publish(Request(), platform::DefaultFileSystem());
  ASSERT_TRUE(published.ok()) << published.status().ToString();
  EXPECT_EQ(ReadArchive(JoinPath(VersionFolder(), "docs/imerivault.xml.zip")).bytes, "<lista/>");
  // Parentheses, tilde, at sign, underscore, hyphen and dot pass; only the letters are lowercased
  // in the archive's name.
  EXPECT_EQ(ReadArchive(JoinPath(VersionFolder(), "leia(1)~@_-.txt.zip")).bytes, "leia");
  EXPECT_EQ(ReadArchive(JoinPath(VersionFolder(), "libmv.so.zip")).bytes,
            MerivaultFiles()[1].bytes);
}

// Each case changes one field of a valid request; the refusal must carry the expected code, name
// the offending value and write nothing.
TEST_F(PublishTest, RequestsThatAreRefused) {
  struct Case {
    const char* what;
    std::function<void(PublishRequest*)> change;
    int code;
    const char* named;
  } cases[] = {
      {"label", [](PublishRequest* r) { r->label = "Merivault"; }, platform::kInvalidParameter,
       "Merivault"},
      {"version", [](PublishRequest* r) { r->version = "2.5.015"; }, platform::kInvalidParameter,
       "2.5.015"},
      {"list name", [](PublishRequest* r) { r->list_name = "a/b.xml"; }, platform::kInvalidParameter,
       "a/b.xml"},
      {"source", [this](PublishRequest* r) { r->source_folder = folder_ / "nada"; },
       platform::kPathNotFound, "nada"},
      {"releases", [this](PublishRequest* r) { r->releases_folder = folder_ / "nenhuma"; },
       platform::kPathNotFound, "nenhuma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PublishRequest r = Request();
    c.change(&r);
    platform::StatusOr<PublishedRelease> published = publisher::Publish(r, platform::DefaultFileSystem());
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(published.status().code(), c.code);
    EXPECT_NE(published.status().text().find(c.named), std::string::npos)
        << published.status().text();
    EXPECT_TRUE(Snapshot(releases_).empty());
  }
}

}  // namespace
}  // namespace publisher::testing
