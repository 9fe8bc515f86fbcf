/*
 * Turns error numbers into their fixed texts and builds TableError values from a number, the
 * engine's details and the file. MakeError always takes its text from ErrorText, so an error's
 * text always matches its number.
 */
#include "tables/table_error.h"

#include <utility>

namespace tables {

std::string ErrorText(int number) {
  switch (number) {
    case kNoError: return "";
    case kFileNotFound: return "File Not Found";
    case kPathNotFound: return "Path Not Found";
    case kAccessDenied: return "Access Denied";
    case kRecordNotAvailable: return "Record Not Available";
    case kRecordNotFound: return "Record Not Found";
    case kInvalidDataFile: return "Invalid Data File";
    case kFileNotOpen: return "File Not Open";
    case kFileExists: return "File Already Exists";
    case kDuplicateKey: return "Creates Duplicate Key";
    case kKeysNotBuilt: return "Key Files Must Be Rebuilt";
    case kInvalidRecordDeclaration: return "Invalid Record Declaration";
    case kFileAlreadyOpen: return "File Already Open";
    case kInvalidParameter: return "Invalid Parameter";
    case kFileSystemError: return "File System Error";
  }
  // A number with no case of its own gets a generic text, so 7 gives "Error 7"; kNoError gives "",
  // so a success carries no text.
  return "Error " + std::to_string(number);
}

TableError MakeError(int number, std::string driver_text, std::string file) {
  TableError error;
  error.number = number;
  error.text = ErrorText(number);
  error.driver_text = std::move(driver_text);
  error.file = std::move(file);
  return error;
}

}  // namespace tables
