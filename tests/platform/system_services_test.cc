#include "platform/system_services.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include "support/win32_api.h"
#include <winsvc.h>
// The service manager's StartService is not called here; the platform's is.
#undef StartService
#endif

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

#ifdef _WIN32
// The state of a service as the service manager tells it; 0 when unknown.
DWORD ServiceState(SC_HANDLE service) {
  SERVICE_STATUS status{};
  return ::QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

// Windows starts a service through its own SC.EXE: a service that exists
// runs afterwards, one that does not is an error that names the command.
TEST(SystemServicesTest, ServicesStartThroughScExe) {
  const SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  ASSERT_NE(manager, nullptr);
  // The print spooler, which every Windows has; stopped first, so that the
  // start below is the one that makes it run.
  const SC_HANDLE spooler =
      ::OpenServiceW(manager, L"Spooler", SERVICE_QUERY_STATUS | SERVICE_STOP);
  if (spooler == nullptr) {
    ::CloseServiceHandle(manager);
    GTEST_SKIP() << "no right to control the print spooler here";
  }
  SERVICE_STATUS status{};
  (void)::ControlService(spooler, SERVICE_CONTROL_STOP, &status);  // stopped already is as good
  for (int wait = 0; wait < 100 && ServiceState(spooler) != SERVICE_STOPPED; ++wait) ::Sleep(100);
  ASSERT_EQ(ServiceState(spooler), static_cast<DWORD>(SERVICE_STOPPED));

  RealSystemServices real;
  const Status started = real.StartService("Spooler");
  EXPECT_TRUE(started.ok()) << started.ToString();
  for (int wait = 0; wait < 100 && ServiceState(spooler) == SERVICE_START_PENDING; ++wait) ::Sleep(100);
  EXPECT_EQ(ServiceState(spooler), static_cast<DWORD>(SERVICE_RUNNING));

  const Status missing = real.StartService("ServicoQueNaoExiste");
  EXPECT_EQ(missing.code(), kGeneralFailure);
  EXPECT_NE(missing.text().find("SC.EXE start ServicoQueNaoExiste ended with code"), std::string::npos)
      << missing.text();
  ::CloseServiceHandle(spooler);
  ::CloseServiceHandle(manager);
}
#endif

}  // namespace
}  // namespace platform
