// Letter case as the Windows machines ignore it in file, section and key
// names: ASCII letters and the accented Latin-1 letters of Portuguese
// (UTF-8 "Ç" and "ç" are one letter).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text with every letter folded to lower case; other bytes unchanged.
std::string FoldCase(std::string_view text);
// Equal without regard to letter case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace platform
