// skyfetch-publish: publishes a release into the update service's releases
// folder. See --help.
#include <iostream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/file_system.h"
#include "platform/minisign.h"
#include "platform/system_info.h"
#include "publisher/command_line.h"
#include "publisher/publisher.h"
#include "publisher/textos.h"
#include "update_service/releases.h"

int main(int argc, char** argv) {
  using namespace publisher;
  // argv[0], the program name, is left out.
  const std::vector<std::string> args(argv + 1, argv + argc);
  platform::StatusOr<CommandLine> line = ParseCommandLine(args);
  if (!line.ok()) {
    std::cerr << textos::kPrefixo << line.status().text() << "\n";
    // Exit code 2 marks a command-line error; failures after parsing return 1.
    return 2;
  }
  if (line.value().help) {
    std::cout << textos::kAjuda;
    return 0;
  }
  platform::RealEnv machine;
  PublishRequest& request = line.value().request;
  // The key file is checked to be a regular file no larger than a secret-key file can be before it
  // is read, so a device or a huge file is never read whole.
  if (const std::string& file = line.value().sign_key_file; !file.empty()) {
    std::string text;
    platform::FileInfo info;
    platform::Status read = platform::GetFileInfo(file, &info);
    if (read.ok() && !info.is_regular) {
      read = platform::Status(platform::kInvalidData, "not a regular file");
    } else if (read.ok() && info.size > platform::minisign::kMaxSecretKeyFileBytes) {
      read = platform::Status(platform::kFileTooLarge, "not a secret key file (too large)");
    }
    if (read.ok()) read = platform::ReadFile(file, &text);
    platform::StatusOr<platform::minisign::SecretKey> key =
        read.ok() ? platform::minisign::ReadSecretKey(text, platform::GetEnv("SKYFETCH_SIGN_PASSWORD"))
                  : platform::StatusOr<platform::minisign::SecretKey>(read);
    if (!key.ok()) {
      std::cerr << textos::kPrefixo << textos::kChaveIlegivel << file << ": "
                << key.status().text() << "\n";
      return 1;
    }
    request.signing_key = key.value();
  }
  // Only a warning: publishing goes ahead under a list name that differs from the one derived from
  // the label.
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
