#include "platform/system_services.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace platform {
namespace {

TEST(SystemServicesTest, ReplaceableThroughTheInterface) {
  testing::RecordingServices recording;
  recording.reboot_result = Status(kAccessDenied, "not allowed");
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
