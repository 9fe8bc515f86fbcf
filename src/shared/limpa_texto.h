// Text helpers for names that become folder and file names: the cleaning of
// accented and special characters, digits only, and letter case of UTF-8
// text. Texts are UTF-8; the cleaning works on characters, not bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shared {

// Replaces accented letters and a few symbols by plain ones ("ç" -> "c",
// "º" -> ".", "&" -> "e"); with remove_especiais drops % # < > { } = + * $ !,
// with remove_parenteses drops ( and ). Trailing blanks are removed.
std::string LimpaTexto(std::string_view texto, bool remove_especiais, bool remove_parenteses);

// The characters 0-9 of texto, in their order.
std::string SoNumeros(std::string_view texto);

// Lower / upper case of ASCII letters and of the Latin-1 letters (À-Þ, à-þ),
// which are the letters the family's texts use.
std::string Minusculas(std::string_view texto);
std::string Maiusculas(std::string_view texto);

// texto without blanks (spaces, tabs) at either end / at the end.
std::string_view Apara(std::string_view texto);
std::string_view AparaFim(std::string_view texto);

// The first max_caracteres characters of a UTF-8 text (never cuts a
// character in half).
std::string CortaCaracteres(std::string_view texto, std::size_t max_caracteres);

}  // namespace shared
