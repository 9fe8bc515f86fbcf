// The publisher's command line.
#pragma once

#include <string>
#include <vector>

#include "platform/status.h"
#include "publisher/publisher.h"

namespace publisher {

struct CommandLine {
  PublishRequest request;
  bool help = false;  // --help: show the help and do nothing else
  std::string sign_key_file;  // --sign: the minisign secret key file; "" not signed
};

// Reads "--name value" or "--name=value" options. kInvalidParameter with a
// text for people on an unknown option, a missing value, or a missing
// --source, --releases, --label or --version (unless --help was asked for).
platform::StatusOr<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

}  // namespace publisher
