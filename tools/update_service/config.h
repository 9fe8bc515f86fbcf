// The update service's settings: an INI file and the command line, the
// command line winning.
#pragma once

#include <string>
#include <vector>

#include "platform/status.h"

namespace update_service {

// A download server announced in every answer, with the daily window in
// which Skyfetch may use it.
struct Mirror {
  std::string link;                // base address; release paths are appended to it
  std::string start = "00:00:00";  // hh:mm:ss
  std::string end = "23:59:59";    // hh:mm:ss
};

struct ServiceConfig {
  std::string releases_folder;           // label/version/release/build folders
  std::string bind_address = "127.0.0.1";
  int port = 8650;                       // 0: any free port
  std::vector<Mirror> mirrors;           // in the order they are announced
  bool indirect = false;                 // answer through /webapi/response/
  std::string log_file;                  // empty: standard error
  // HTTPS: the certificate (chain) and its private key, PEM; both empty
  // serves plain HTTP.
  std::string tls_cert;
  std::string tls_key;
};

struct CommandLine {
  ServiceConfig config;
  bool help = false;  // --help: show the help and do nothing else
};

// Reads the options (and the INI file that --config names, whose relative
// paths are taken from its own folder). kInvalidParameter with a text for
// people on a bad option or value; a missing releases folder is an error
// unless --help was asked for.
platform::StatusOr<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

// A mirror from "URL [START END]" (blanks or commas between); the times are
// hh:mm:ss. kInvalidParameter when the URL is missing or a time is bad.
platform::StatusOr<Mirror> ParseMirror(const std::string& spec);

}  // namespace update_service
