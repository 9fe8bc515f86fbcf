// The family's owner passwords of its record tables. They are assembled at run
// time so that neither appears whole in the program's constant text; every
// program of the family builds the same values.
#pragma once

#include <string>

namespace tables {

// The password every protected table is created and opened with.
std::string CurrentOwnerPassword();

// The password an older release protected its tables with (files written then
// are converted to the current one).
std::string EarlierOwnerPassword();

}  // namespace tables
