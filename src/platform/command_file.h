// Command files: one command line, written to a file that the system's
// command interpreter runs, its standard output sent to one file and its
// verdict (a success or an error text, by the command's exit code) to
// another. On Windows a batch file run by cmd.exe, on Linux a sh script.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The command file's extension: ".bat" on Windows, ".sh" on Linux.
extern const char* const kCommandFileExtension;

// The text of a command file that runs command with its standard output in
// the file output (its standard error is not kept), then writes success into
// the file result when the command's exit code is 0, error otherwise.
std::string CommandFileText(std::string_view command, std::string_view output,
                            std::string_view result, std::string_view success,
                            std::string_view error);

// The interpreter that runs a command file, and its command line for the
// file at path, started with the file's folder as its working folder.
std::string CommandInterpreter();
std::string CommandInterpreterLine(std::string_view path);

// text as one word of a command line in a command file, whatever characters
// it holds (a path with blanks, quotes or the interpreter's own signs).
std::string CommandWord(std::string_view text);

// The command that makes the folder path, in a folder that exists.
std::string MakeFolderCommand(std::string_view path);

}  // namespace platform
