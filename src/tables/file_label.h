// Which table a file holds, told by the file itself.
#pragma once

#include <string>

#include "tables/table_error.h"

namespace tables {

// The label a table file stores, read with password and, when that is
// refused as a wrong password, without one (the tables without protection).
// False with *error, the error of the try with password, when neither opens.
[[nodiscard]] bool ReadFileLabel(const std::string& path, const std::string& password,
                                 std::string* label, TableError* error);

}  // namespace tables
