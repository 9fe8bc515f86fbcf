// The one reading of UTF-8: which bytes form a well-formed character.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// The length (1 to 4) of the well-formed UTF-8 character at text[i], or 0
// when the bytes there are not one: a stray continuation byte, a sequence
// cut short, an overlong form, a surrogate or a value beyond U+10FFFF.
// i must be below text.size().
std::size_t Utf8CharacterLength(std::string_view text, std::size_t i);
// Whether the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace text
