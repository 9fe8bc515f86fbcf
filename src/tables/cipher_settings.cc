#include "tables/cipher_settings.h"

#include "tables/schema.h"

namespace tables {

std::string CipherKeySql(const std::string& password) {
  return "PRAGMA cipher = 'sqlcipher'; PRAGMA legacy = 3; PRAGMA legacy_page_size = " +
         std::to_string(kPageSize) + "; PRAGMA kdf_iter = " + std::to_string(kKeyDerivationRounds) +
         "; PRAGMA key = " + QuoteText(password) + ";";
}

}  // namespace tables
