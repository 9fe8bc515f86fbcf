#include "tables/cipher_settings.h"

#include "platform/digest.h"
#include "tables/schema.h"
#include "text/hex.h"

namespace tables {

std::string CipherKeySql(const std::string& password) {
  return "PRAGMA cipher = 'sqlcipher'; PRAGMA legacy = 3; PRAGMA legacy_page_size = " +
         std::to_string(kPageSize) + "; PRAGMA kdf_iter = " + std::to_string(kKeyDerivationRounds) +
         "; PRAGMA key = " + QuoteText(password) + ";";
}

std::string RawKeyFor(const std::string& password, const std::string& salt) {
  // The version-3 format derives a 32-byte key with PBKDF2-HMAC-SHA1.
  constexpr int kKeyBytes = 32;
  // A salt of any other length cannot be the file's salt, so the empty result is returned without
  // deriving anything.
  if (salt.size() != static_cast<std::size_t>(kSaltBytes)) return "";
  const std::string key =
      platform::Pbkdf2HmacSha1(password, salt, kKeyDerivationRounds, kKeyBytes);
  if (key.empty()) return "";
  // The literal holds the key's hex digits followed by the salt's: 32 key bytes and 16 salt bytes
  // make 64 + 32 = 96 lowercase digits inside x'...'.
  return "x'" + text::HexLower(key) + text::HexLower(salt) + "'";
}

}  // namespace tables
