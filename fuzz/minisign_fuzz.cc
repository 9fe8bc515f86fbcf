// What a mirror or a configuration gives as a signature file or a public
// key: read as one or refused, never more; a signature read checks against
// any data without fault, and a key read is one a signature can name.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "platform/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ms = platform::minisign;
  const std::string text(fuzz::Text(data, size));
  const auto key = ms::ReadPublicKey(text);
  if (key.ok()) {
    FUZZ_CHECK(key->key_id.size() == 8 && key->key.size() == 32);
    const auto again = ms::ReadPublicKey(ms::PublicKeyLine(*key));
    FUZZ_CHECK(again.ok() && again->key == key->key && again->key_id == key->key_id);
  }
  const auto signature = ms::ReadSignature(text);
  if (signature.ok()) {
    FUZZ_CHECK(signature->key_id.size() == 8 && signature->signature.size() == 64 &&
               signature->global_signature.size() == 64);
    std::vector<ms::PublicKey> trusted;
    if (key.ok()) trusted.push_back(*key);
    trusted.push_back(ms::PublicKey{signature->key_id, std::string(32, '\x01')});
    FUZZ_CHECK(ms::Verify(*signature, text, trusted) != ms::Verdict::kValid);
  }
  return 0;
}
