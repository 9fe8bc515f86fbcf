// skyfetch-service: the update service and download mirror. See --help.
#include <signal.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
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
  // The stop signals are taken by a watcher thread with sigtimedwait, not by
  // a handler: stopping the server is not async-signal-safe. Blocked before
  // any thread starts, so every thread inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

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
    const timespec tick{0, 100 * 1000 * 1000};
    while (!finished) {
      if (sigtimedwait(&stop_signals, nullptr, &tick) <= 0) continue;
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
