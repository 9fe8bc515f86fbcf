// Texts of the table tool that name a table error.
#pragma once

#include <string>

#include "tables/table_error.h"

namespace tpsfix {

// "erro 47 (Invalid Record Declaration): <engine details> - <file>": what a
// message shows of a failed table operation.
std::string DescreveErro(const tables::TableError& erro);

}  // namespace tpsfix
