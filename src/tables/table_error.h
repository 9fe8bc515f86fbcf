// Errors of the table engine: the number the family's programs test for, the
// text of that number, the engine's own text with the details and the file
// concerned. Numbers follow the table driver the family was written against.
#pragma once

#include <string>

namespace tables {

enum ErrorNumber : int {
  kNoError = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,           // also: another program holds the file in a conflicting mode
  kRecordNotAvailable = 33,    // end of the records, or no current record
  kRecordNotFound = 35,        // get by key found nothing
  kInvalidDataFile = 36,       // wrong owner password, or not a table file
  kFileNotOpen = 37,
  kFileExists = 80,            // creating a file that must not exist yet
  kDuplicateKey = 40,          // adding or building keys creates a duplicate key
  kKeysNotBuilt = 46,          // a unique key of the file is not built: rebuild it first
  kInvalidRecordDeclaration = 47,  // the file's layout differs from the declaration
  kFileAlreadyOpen = 52,
  kInvalidParameter = 87,      // unknown key or instruction, bad argument
  kFileSystemError = 90,       // details in the driver text; "data corruption" for damage
};

struct TableError {
  int number = kNoError;    // 0 when the last operation succeeded
  std::string text;         // text of the number ("Invalid Data File")
  std::string driver_text;  // the engine's own details; contains "data corruption" for damage
  std::string file;         // the file the error concerns

  bool ok() const { return number == kNoError; }
};

// Text of an error number; "Error <n>" for numbers without a text.
std::string ErrorText(int number);

// An error with the text of its number.
TableError MakeError(int number, std::string driver_text, std::string file);

}  // namespace tables
