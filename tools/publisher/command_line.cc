/*
 * Turns the argument list into a CommandLine. Each known option writes its value straight into a
 * field of the request or of the line, through a small name-to-field table. Only after all the
 * arguments are read are the required fields checked, and that check is skipped when help was
 * asked for.
 */
#include "publisher/command_line.h"

#include <optional>

#include "publisher/textos.h"

namespace publisher {

platform::StatusOr<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  using platform::Status;
  CommandLine line;
  PublishRequest& r = line.request;
  struct Option {
    const char* name;
    std::string* value;
  } const options[] = {{"--source", &r.source_folder}, {"--releases", &r.releases_folder},
                       {"--label", &r.label},          {"--version", &r.version},
                       {"--list", &r.list_name},       {"--sign", &line.sign_key_file}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    const std::size_t eq = name.find('=');
    // Only arguments starting with "--" are split at '=', so "--label=a=b" gives the value "a=b".
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == "--help" || name == "-h") {
      line.help = true;
      continue;
    }
    const Option* option = nullptr;
    for (const Option& o : options) {
      if (name == o.name) option = &o;
    }
    // The whole original argument, including any "=value", goes into the message.
    if (!option) return Status(platform::kInvalidParameter, textos::kOpcaoDesconhecida + args[i]);
    if (inline_value) {
      *option->value = *inline_value;
    } else if (i + 1 < args.size()) {
      *option->value = args[++i];
    } else {
      return Status(platform::kInvalidParameter, textos::kFaltaValor + name);
    }
  }
  if (line.help) return line;
  for (const Option& o : options) {
    // --list and --sign may stay empty; each of the other four must have a value.
    if (o.value != &r.list_name && o.value != &line.sign_key_file && o.value->empty()) {
      return Status(platform::kInvalidParameter, std::string(textos::kFaltaOpcao) + o.name);
    }
  }
  return line;
}

}  // namespace publisher
