// skyfetch-service: the update service and download mirror. See --help.
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/stop_signals.h"
#include "update_service/config.h"
#include "update_service/request_log.h"
#include "update_service/service.h"
#include "update_service/textos.h"

int main(int argc, char** argv) {
  using namespace update_service;
  const std::vector<std::string> args(argv + 1, argv + argc);
  platform::StatusOr<CommandLine> line = ParseCommandLine(args);
  if (!line.ok()) {
    std::cerr << textos::kPrefixo << line.status().text() << "\n";
    return 2;
  }
  if (line.value().help) {
    std::cout << textos::kAjuda;
    return 0;
  }
  // SIGTERM and Ctrl+C are taken by the watcher thread below; held back
  // before any thread starts, so that every thread inherits it.
  platform::HoldStopRequests();

  platform::SystemClock clock;
  const ServiceConfig& config = line.value().config;
  RequestLog log(config.log_file, clock);
  UpdateService service(config, clock, log);
  platform::StatusOr<int> port = service.Bind();
  if (!port.ok()) {
    std::cerr << textos::kPrefixo << port.status().text() << "\n";
    return 1;
  }
  log.Write(std::string(textos::kEscutando) + config.bind_address + ":" +
            std::to_string(port.value()));

  std::atomic<bool> finished{false};
  std::thread watcher([&] {
    while (!finished) {
      if (!platform::WaitForStopRequest(100)) continue;
      log.Write(textos::kParando);
      // Stop does nothing before the server listens: repeat until Run ends.
      while (!finished) {
        service.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
  });
  const platform::Status run = service.Run();
  finished = true;
  watcher.join();
  if (!run.ok()) {
    std::cerr << textos::kPrefixo << run.text() << "\n";
    return 1;
  }
  log.Write(textos::kParado);
  return 0;
}
