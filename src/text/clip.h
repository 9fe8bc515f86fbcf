// Trimming and cutting of texts. Lengths count characters, not bytes: a
// character is a byte that is not a UTF-8 continuation byte, so texts in
// UTF-8 are never cut inside a letter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The text without trailing spaces: the padding of a fixed-width field.
std::string_view Clip(std::string_view text);
// The text without blanks (spaces, tabs, line ends) at either end: what
// people typed or a line read from a file.
std::string_view Apara(std::string_view text);
// The text without leading blanks, line feeds and carriage returns.
std::string_view TiraInicio(std::string_view text);
// The first max_chars characters of text.
std::string_view Corta(std::string_view text, std::size_t max_chars);
// Byte offset after the first chars characters (text.size() when shorter).
std::size_t BytesDe(std::string_view text, std::size_t chars);
// Input from outside as a message quotes it: in double quotes, its first
// max_chars characters followed by "…" when it is longer, so that a huge
// input (a whole line of a file, a typed value) never makes a huge message.
std::string Quoted(std::string_view text, std::size_t max_chars = 80);
// Length in bytes of the well-formed UTF-8 sequence that starts at text[i];
// 1 for a byte that starts none, so stray bytes pass one by one.
std::size_t CharacterLength(std::string_view text, std::size_t i);

}  // namespace text
