#include "platform/system_services.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Callers hold a SystemServices; tests give them this one instead of the real.
class RecordingServices : public SystemServices {
 public:
  Status StartService(std::string_view name) override {
    calls.push_back("start " + std::string(name));
    return Status::Ok();
  }
  Status Reboot() override {
    calls.push_back("reboot");
    return Status(kAccessDenied, "not allowed");
  }
  std::vector<std::string> calls;
};

TEST(SystemServicesTest, ReplaceableThroughTheInterface) {
  RecordingServices recording;
  SystemServices& services = recording;
  EXPECT_TRUE(services.StartService("merimon").ok());
  EXPECT_EQ(services.Reboot().code(), kAccessDenied);
  EXPECT_EQ(recording.calls, (std::vector<std::string>{"start merimon", "reboot"}));
}

// Names that systemctl would read as options or as nothing are refused
// before anything runs.
TEST(SystemServicesTest, RealServicesRefuseNamesThatAreNotNames) {
  RealSystemServices real;
  for (const char* name : {"", "--force", "-H"}) {
    EXPECT_EQ(real.StartService(name).code(), kInvalidParameter) << name;
  }
}

}  // namespace
}  // namespace platform
