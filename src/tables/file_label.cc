/*
 * Reads a table file's stored label with the given password; only when that fails with
 * kInvalidDataFile and a password was given does it retry with none, and it reports the first
 * try's error.
 */
#include "tables/file_label.h"

#include "tables/table.h"

namespace tables {

bool ReadFileLabel(const std::string& path, const std::string& password, std::string* label,
                   TableError* error) {
  TableError with_password;
  if (Table::ReadStoredLabel(path, password, label, &with_password)) return true;
  TableError without;
  if (with_password.number == kInvalidDataFile && !password.empty() &&
      Table::ReadStoredLabel(path, "", label, &without)) {
    return true;
  }
  *error = with_password;
  return false;
}

}  // namespace tables
