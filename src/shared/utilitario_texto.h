// Small text helpers of the utility object. Lengths count characters, not
// bytes: a character is a byte that is not a UTF-8 continuation byte, so
// texts in UTF-8 are never cut inside a letter and Windows-1252 bytes count
// one each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shared::texto {

// The text without trailing blanks.
std::string_view Clip(std::string_view text);
// The text without leading blanks, line feeds and carriage returns.
std::string_view TiraInicio(std::string_view text);
// The first max_chars characters of text.
std::string_view Corta(std::string_view text, std::size_t max_chars);
// Byte offset after the first chars characters (text.size() when shorter).
std::size_t BytesDe(std::string_view text, std::size_t chars);
// ASCII lower case; other bytes are kept.
std::string Minusculas(std::string_view text);

// text as one word of a sh command line, whatever characters it holds.
std::string AspasShell(std::string_view text);

inline bool EhSeparador(char c) { return c == '\\' || c == '/'; }
// Position of the last "\" or "/"; npos when there is none.
std::size_t UltimoSeparador(std::string_view path);

}  // namespace shared::texto
