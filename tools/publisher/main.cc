// skyfetch-publish: publishes a release into the update service's releases
// folder. See --help.
#include <iostream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "publisher/command_line.h"
#include "publisher/publisher.h"
#include "publisher/textos.h"
#include "update_service/releases.h"

int main(int argc, char** argv) {
  using namespace publisher;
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
  platform::RealEnv machine;
  const PublishRequest& request = line.value().request;
  if (!ServiceCountsList(request)) {
    std::cerr << textos::kPrefixo << textos::kAvisoLista
              << update_service::ComponentListName(request.label) << "\n";
  }
  platform::StatusOr<PublishedRelease> published =
      Publish(request, machine.env().files, [](const PublishedComponent& c) {
        std::cout << "  " << c.source_path << " -> " << c.archive_path << " (" << c.entry.size
                  << textos::kBytes << ")\n";
      });
  if (!published.ok()) {
    std::cerr << textos::kPrefixo << published.status().text() << "\n";
    return 1;
  }
  std::cout << textos::kPublicada << request.label << " " << request.version << textos::kEm
            << published.value().folder << " (" << published.value().components.size()
            << textos::kArquivos << ")\n";
  return 0;
}
