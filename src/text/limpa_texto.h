// The cleaning of names that become folder and file names: accented and
// special characters replaced or dropped, digits only. Texts are UTF-8; the
// cleaning works on characters, not bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Replaces accented letters and a few symbols by plain ones ("ç" -> "c",
// "º" -> ".", "&" -> "e"); with remove_especiais drops % # < > { } = + * $ !,
// with remove_parenteses drops ( and ). Trailing blanks are removed.
std::string LimpaTexto(std::string_view texto, bool remove_especiais, bool remove_parenteses);

// The characters 0-9 of texto, in their order.
std::string SoNumeros(std::string_view texto);

}  // namespace text
