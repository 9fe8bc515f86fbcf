// Everything the programs ask of the machine, in one object that a program's
// main makes and passes down: the file system (whose calls a test can make
// fail, or crash after), the clock (a test's runs long waits at once), the
// programs started, and the operating system's services. Nothing below main reaches the machine any
// other way for what these cover.
#pragma once

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/system_services.h"

namespace platform {

struct Env {
  FileSystem& files;
  Clock& clock;
  Processes& processes;
  SystemServices& system;
};

// The machine as it is, for a program's main.
class RealEnv {
 public:
  RealEnv() : env_{DefaultFileSystem(), clock_, processes_, system_} {}
  RealEnv(const RealEnv&) = delete;
  RealEnv& operator=(const RealEnv&) = delete;
  Env& env() { return env_; }

 private:
  SystemClock clock_;
  RealProcesses processes_;
  RealSystemServices system_;
  Env env_;
};

}  // namespace platform
