// Letter case as the family's texts and the Windows machines use it: ASCII
// letters and the accented Latin-1 letters of Portuguese (UTF-8 "Ç" and "ç"
// are one letter). Other bytes are kept as they are. File, section and key
// names, log names and command-line names all compare by this one rule.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::string Minusculas(std::string_view texto);
std::string Maiusculas(std::string_view texto);
// Equal without regard to letter case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace text
