// Message digests as the family writes them: lower-case hexadecimal.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// MD5 of the bytes (32 digits).
std::string Md5Hex(std::string_view bytes);
// SHA-256 of the bytes (64 digits).
std::string Sha256Hex(std::string_view bytes);
// SHA-256 of a file's contents, read in blocks (a file of any size takes
// little memory); "" when the file cannot be read to its end.
std::string FileSha256Hex(std::string_view path);
// PBKDF2 with HMAC-SHA1 (RFC 8018): key_bytes bytes derived from password
// and salt in rounds iterations; "" when it cannot be computed.
std::string Pbkdf2HmacSha1(std::string_view password, std::string_view salt, int rounds,
                           int key_bytes);

}  // namespace platform
