/*
 * Turns the command line and optional INI files into a ServiceConfig. ParseCommandLine makes two
 * passes: the first reads each --config file, in order, into the same config; the second applies
 * every option, so the command line overrides the INI. Checks on the releases folder and TLS files
 * come last and are skipped for --help. ParseMirror is shared by the INI's [mirrors] entries and
 * --mirror.
 */
#include "update_service/config.h"

#include <cstdlib>
#include <optional>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "text/clip.h"
#include "update_service/textos.h"

namespace update_service {

namespace {

using platform::Status;
using platform::StatusOr;

Status Invalid(const std::string& what) { return Status(platform::kInvalidParameter, what); }

// hh:mm:ss with two digits each, a time that exists.
bool ValidTime(const std::string& t) {
  // "12:34:56" passes; "1:2:3" fails on length.
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
  for (int i : {0, 1, 3, 4, 6, 7}) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  const int h = std::atoi(t.substr(0, 2).c_str());
  const int m = std::atoi(t.substr(3, 2).c_str());
  const int s = std::atoi(t.substr(6, 2).c_str());
  // Only digits reach atoi, so no part is negative; "24:00:00" is refused.
  return h <= 23 && m <= 59 && s <= 59;
}

std::optional<int> ParsePort(const std::string& value) {
  // At most five digits, so atoi cannot overflow; "65536" is then refused below. "0" passes and
  // means any free port.
  if (value.empty() || value.size() > 5) return std::nullopt;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const int port = std::atoi(value.c_str());
  if (port > 65535) return std::nullopt;
  return port;
}

// Any other text, empty or "on" included, reads as false.
bool ParseFlag(const std::string& value) { return value == "1" || value == "yes" || value == "true"; }

std::string RelativeTo(const std::string& folder, const std::string& path) {
  // Relative paths are taken from the INI's own folder, so the file means the same from any
  // working directory.
  if (path.empty() || path[0] == '/') return path;
  return platform::JoinPath(folder, path);
}

Status ReadIni(const std::string& path, ServiceConfig* config) {
  if (!platform::IsRegularFile(path)) return Invalid(std::string(textos::kConfigNaoExiste) + path);
  Status check = platform::IniCheck(path);
  if (!check.ok()) return Invalid(check.text() + " - " + path);
  const std::string folder = platform::ParentFolder(path);
  const std::string releases = platform::IniRead(path, "service", "releases");
  // Only non-empty keys overwrite, leaving ServiceConfig's defaults in place otherwise.
  if (!releases.empty()) config->releases_folder = RelativeTo(folder, releases);
  const std::string bind = platform::IniRead(path, "service", "bind");
  if (!bind.empty()) config->bind_address = bind;
  const std::string port = platform::IniRead(path, "service", "port");
  if (!port.empty()) {
    const std::optional<int> p = ParsePort(port);
    if (!p) return Invalid(std::string(textos::kPortaInvalida) + port);
    config->port = *p;
  }
  // Always assigned, with "0" when the key is absent, so a later --config file without the key
  // sets indirect back to false.
  config->indirect = ParseFlag(platform::IniRead(path, "service", "indirect", "0"));
  for (const auto& [key, field] : {std::pair{"tls_cert", &config->tls_cert},
                                    std::pair{"tls_key", &config->tls_key}}) {
    const std::string value = platform::IniRead(path, "service", key);
    if (!value.empty()) *field = RelativeTo(folder, value);
  }
  const std::string log = platform::IniRead(path, "service", "log");
  if (!log.empty()) config->log_file = RelativeTo(folder, log);
  // Mirrors are appended, so several --config files add up their lists; the first bad entry stops
  // the read.
  for (const std::string& key : platform::IniKeys(path, "mirrors")) {
    StatusOr<Mirror> mirror = ParseMirror(platform::IniRead(path, "mirrors", key));
    if (!mirror.ok()) return mirror.status();
    config->mirrors.push_back(mirror.value());
  }
  return Status::Ok();
}

}  // namespace

StatusOr<Mirror> ParseMirror(const std::string& spec) {
  std::vector<std::string> parts;
  std::string part;
  // The appended blank flushes the last part. Runs of separators give no empty parts: "u
  // 08:00:00,18:00:00" gives three parts.
  for (char c : spec + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  Mirror mirror;
  // An empty spec, or a URL with only a start time, is refused.
  if (parts.size() != 1 && parts.size() != 3) return Invalid(textos::kServidorInvalido + spec);
  mirror.link = parts[0];
  if (parts.size() == 3) {
    mirror.start = parts[1];
    mirror.end = parts[2];
  }
  // With the URL alone, the defaults 00:00:00 and 23:59:59 are checked and pass.
  if (!ValidTime(mirror.start) || !ValidTime(mirror.end)) {
    return Invalid(textos::kServidorInvalido + spec);
  }
  // Skyfetch uses a server only while start <= now <= end, so a window
  // across midnight would silently never be used.
  if (mirror.start > mirror.end) return Invalid(textos::kJanelaInvalida + spec);
  return mirror;
}

StatusOr<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // The INI file first, wherever --config stands, so that every other
  // option wins over it.
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if (args[i] == "--config") {
      if (i + 1 >= args.size()) return Invalid(std::string(textos::kFaltaValor) + "--config");
      value = args[i + 1];
    } else if (args[i].rfind("--config=", 0) == 0) {
      // 9 is the length of "--config=".
      value = args[i].substr(9);
    } else {
      continue;
    }
    // A failing file ends the parse at once; later files overwrite the single-valued keys of
    // earlier ones.
    Status read = ReadIni(value, &line.config);
    if (!read.ok()) return read;
  }
  bool mirrors_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    const std::size_t eq = name.find('=');
    // Only "--" options split on "="; "-h=x" stays whole and is refused as unknown.
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    // Advances i past a separate value, so that value is not read again as an option.
    auto value = [&](std::string* out) -> Status {
      if (inline_value) {
        *out = *inline_value;
      } else if (i + 1 < args.size()) {
        *out = args[++i];
      } else {
        return Invalid(textos::kFaltaValor + name);
      }
      return Status::Ok();
    };
    std::string v;
    if (name == "--help" || name == "-h") {
      line.help = true;
    } else if (name == "--indirect") {
      line.config.indirect = true;
    } else if (name == "--direct") {
      line.config.indirect = false;
    } else if (name == "--config") {
      // The file was read in the first pass; this only consumes its value.
      if (Status s = value(&v); !s.ok()) return s;
    } else if (name == "--releases") {
      if (Status s = value(&v); !s.ok()) return s;
      // Command-line paths are kept as given, not taken from any INI folder.
      line.config.releases_folder = v;
    } else if (name == "--bind") {
      if (Status s = value(&v); !s.ok()) return s;
      line.config.bind_address = v;
    } else if (name == "--log") {
      if (Status s = value(&v); !s.ok()) return s;
      line.config.log_file = v;
    } else if (name == "--tls-cert") {
      if (Status s = value(&v); !s.ok()) return s;
      line.config.tls_cert = v;
    } else if (name == "--tls-key") {
      if (Status s = value(&v); !s.ok()) return s;
      line.config.tls_key = v;
    } else if (name == "--port") {
      if (Status s = value(&v); !s.ok()) return s;
      const std::optional<int> p = ParsePort(v);
      if (!p) return Invalid(textos::kPortaInvalida + v);
      line.config.port = *p;
    } else if (name == "--mirror") {
      if (Status s = value(&v); !s.ok()) return s;
      StatusOr<Mirror> mirror = ParseMirror(v);
      if (!mirror.ok()) return mirror.status();
      // The first --mirror drops the INI's mirrors, so the command line replaces the list rather
      // than extending it.
      if (!mirrors_given) line.config.mirrors.clear();
      mirrors_given = true;
      line.config.mirrors.push_back(mirror.value());
    } else {
      // Positional arguments land here too.
      return Invalid(textos::kOpcaoDesconhecida + args[i]);
    }
  }
  // Returned before the folder checks, so --help works without a releases folder; bad options or
  // INI files still fail first.
  if (line.help) return line;
  if (line.config.releases_folder.empty()) return Invalid(textos::kSemReleases);
  if (!platform::IsDirectory(line.config.releases_folder)) {
    return Invalid(textos::kReleasesNaoExiste + line.config.releases_folder);
  }
  // Exactly one of the two set is an error.
  if (line.config.tls_cert.empty() != line.config.tls_key.empty()) {
    return Invalid(textos::kTlsIncompleto);
  }
  // Existence only: the PEM contents are not checked here.
  for (const std::string& file : {line.config.tls_cert, line.config.tls_key}) {
    if (!file.empty() && !platform::IsRegularFile(file)) {
      return Invalid(textos::kTlsArquivoNaoExiste + file);
    }
  }
  return line;
}

}  // namespace update_service
