// A releases folder and update services on free loopback ports, run on
// threads of the test, with a client that posts the version query as
// Skyfetch does and reads the answer with Skyfetch's element reader.
#pragma once

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "support/fake_clock.h"
#include "support/temp_folder.h"
#include "update_service/config.h"
#include "update_service/request_log.h"
#include "update_service/service.h"
#include "protocol/elemento_xml.h"

namespace update_service::testing {

inline constexpr std::int32_t kToday = 82528;  // 11 December 2026

// One service running on its own thread until the object goes.
class RunningService {
 public:
  RunningService(ServiceConfig config, platform::Clock& clock, RequestLog& log)
      : service_(std::move(config), clock, log) {
    platform::StatusOr<int> port = service_.Bind();
    if (!port.ok()) {
      ADD_FAILURE() << port.status().ToString();
      return;
    }
    port_ = port.value();
    thread_ = std::thread([this] { run_ = service_.Run(); });
    for (int i = 0; i < 500 && !service_.running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~RunningService() {
    if (!thread_.joinable()) return;
    service_.Stop();
    thread_.join();
  }
  int port() const { return port_; }
  const platform::Status& run_status() const { return run_; }

 private:
  UpdateService service_;
  int port_ = 0;
  platform::Status run_;
  std::thread thread_;
};

class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() : clock_(kToday, platform::TimeValue(10, 0, 0)), log_(folder_ / "service.log", clock_) {
    releases_ = folder_ / "releases";
    EXPECT_TRUE(platform::MakeDirectory(releases_).ok());
  }

  // The build folder of a version "v.r.b" of a label, with its component
  // list file unless told otherwise.
  void Publish(const std::string& label, const std::string& version, bool with_list = true) {
    std::string folder = platform::JoinPath(releases_, label);
    std::string rest = version;
    for (std::size_t dot; (dot = rest.find('.')) != std::string::npos; rest = rest.substr(dot + 1)) {
      folder = platform::JoinPath(folder, rest.substr(0, dot));
    }
    folder = platform::JoinPath(folder, rest);
    ASSERT_TRUE(MakePath(folder));
    if (with_list) {
      ASSERT_TRUE(platform::WriteFile(platform::JoinPath(folder, "i" + label + ".xml"),
                                      "<autoupdate></autoupdate>")
                      .ok());
    }
  }

  ServiceConfig Config(bool indirect = false) {
    ServiceConfig config;
    config.releases_folder = releases_;
    config.port = 0;
    config.indirect = indirect;
    config.mirrors = {{"http://espelho.exemplo.com.br", "06:00:00", "22:30:00"},
                      {"http://127.0.0.1:8650", "00:00:00", "23:59:59"}};
    return config;
  }

  // The version query as Skyfetch posts it.
  static httplib::Result Query(int port, const std::string& lc, const std::string& lb = "merivault") {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    httplib::Headers headers = {{"Pragma", "No-Cache"}, {"Cache-Control", "No-Cache"}};
    return client.Post(kQueryPath, headers, "lb=" + lb + "&lc=" + lc + "&mn=0&vi=2.5.14",
                       "application/x-www-form-urlencoded");
  }

  static httplib::Result Get(int port, const std::string& path, httplib::Headers headers = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client.Get(path.c_str(), headers);
  }

  // "label v.r.b" of every sistema of a page.
  static std::vector<std::string> Systems(const std::string& page) {
    std::vector<std::string> systems;
    for (const std::string& b : protocol::XmlBlocks(page, "sistema")) {
      using protocol::ElementoXml;
      systems.push_back(protocol::ElementoXml(b, "label") + " " + protocol::ElementoXml(b, "versao") + "." +
                        protocol::ElementoXml(b, "release") + "." + protocol::ElementoXml(b, "compilacao"));
    }
    return systems;
  }

  // "address start end" of every servidor of a page.
  static std::vector<std::string> Servers(const std::string& page) {
    std::vector<std::string> servers;
    for (const std::string& b : protocol::XmlBlocks(page, "servidor")) {
      using protocol::ElementoXml;
      servers.push_back(protocol::ElementoXml(b, "enderecohttp") + " " + protocol::ElementoXml(b, "horainicial") + " " +
                        protocol::ElementoXml(b, "horafinal"));
    }
    return servers;
  }

  static bool MakePath(const std::string& folder) {
    if (platform::IsDirectory(folder)) return true;
    if (!MakePath(platform::ParentFolder(folder))) return false;
    return platform::MakeDirectory(folder).ok();
  }

  platform::testing::TempFolder folder_;
  platform::FakeClock clock_;
  RequestLog log_;
  std::string releases_;
};

}  // namespace update_service::testing
