// Command files on Windows: batch files run by the command interpreter
// (cmd.exe), nine lines ending in CR LF, the last without one.
#include "platform/command_file.h"

#include <cstdlib>

#include "platform/path.h"

namespace platform {

namespace {

// Windows' own separators: the interpreter's commands take "/" for a switch.
std::string WindowsSeparators(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

}  // namespace

const char* const kCommandFileExtension = ".bat";

std::string CommandWord(std::string_view text) {
  // Inside double quotes the interpreter's signs (& | < > ^ ( )) are plain
  // text; only "%" still expands in a batch file, and "%%" stands for it.
  // A double quote cannot be in a Windows name, so it is left out.
  std::string word = "\"";
  for (const char c : text) {
    if (c == '"') continue;
    word += c;
    if (c == '%') word += '%';
  }
  return word + "\"";
}

std::string CommandFileText(std::string_view command, std::string_view output,
                            std::string_view result, std::string_view success,
                            std::string_view error) {
  const std::string saida = CommandWord(WindowsSeparators(output));
  const std::string resultado = CommandWord(WindowsSeparators(result));
  // The redirection follows the command at once, except after a lone digit
  // ("exit 3"), which the interpreter would take for the number of the
  // stream to redirect: the command's own last word would be lost, and its
  // exit code with it.
  const bool digito_solto =
      !command.empty() && command.back() >= '0' && command.back() <= '9' &&
      (command.size() == 1 || command[command.size() - 2] == ' ' ||
       command[command.size() - 2] == '\t');
  std::string batch = "@Echo OFF\r\n";
  batch += std::string(command) + (digito_solto ? " >" : ">") + saida + "\r\n";
  batch += "IF ERRORLEVEL 1 GOTO Erro\r\n";
  batch += "Echo " + std::string(success) + ">" + resultado + "\r\n";
  batch += "GOTO Fim\r\n";
  batch += ":Erro\r\n";
  batch += "Echo " + std::string(error) + ">" + resultado + "\r\n";
  batch += "Goto Fim\r\n";
  batch += ":Fim";
  return batch;
}

std::string CommandInterpreter() {
  const char* comspec = std::getenv("ComSpec");
  return comspec != nullptr && *comspec != '\0' ? comspec : "cmd.exe";
}

std::string CommandInterpreterLine(std::string_view path) {
  // By its name alone, from its own folder: on the interpreter's command
  // line a "%" of a folder's name could not be kept from expanding. /S: the
  // interpreter takes away the outer quotes only, so that the quoted name
  // inside stays whole; /D: no AutoRun.
  return "/D /S /C \"" + CommandWord(".\\" + FileName(path)) + "\"";
}

std::string MakeFolderCommand(std::string_view path) {
  return "mkdir " + CommandWord(WindowsSeparators(path));
}

}  // namespace platform
