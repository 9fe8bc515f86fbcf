// Bytes written as hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Two lower-case hexadecimal digits per byte, the high half first.
std::string HexLower(std::string_view bytes);

}  // namespace text
