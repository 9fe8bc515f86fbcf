// Command files on Linux: sh scripts.
#include "platform/command_file.h"

#include "platform/process.h"

namespace platform {

const char* const kCommandFileExtension = ".sh";

std::string CommandFileText(std::string_view command, std::string_view output,
                            std::string_view result, std::string_view success,
                            std::string_view error) {
  // The command runs in a subshell, so that an "exit" inside it still
  // leaves a verdict.
  std::string script = "#!/bin/sh\n(\n";
  script += command;
  script += "\n) >" + ShellWord(output) + "\n";
  script += "if [ $? -eq 0 ]; then\n";
  script += "  echo " + ShellWord(success) + " >" + ShellWord(result) + "\n";
  script += "else\n";
  script += "  echo " + ShellWord(error) + " >" + ShellWord(result) + "\n";
  script += "fi\n";
  return script;
}

std::string CommandInterpreter() { return "/bin/sh"; }

std::string CommandInterpreterLine(std::string_view path) { return QuoteArgument(path); }

std::string CommandWord(std::string_view text) { return ShellWord(text); }

std::string MakeFolderCommand(std::string_view path) {
  return "mkdir -- " + ShellWord(path);
}

}  // namespace platform
