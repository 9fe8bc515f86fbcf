/*
 * Computes MD5 and SHA-256 digests in lower-case hexadecimal, and PBKDF2-HMAC-SHA1 keys, through
 * OpenSSL's EVP interface. The digests of bytes share one one-shot helper, while the file digest
 * feeds a SHA-256 context block by block. Any failed step gives "".
 */
#include "platform/digest.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "text/hex.h"

namespace platform {
namespace {

constexpr std::size_t kFileChunk = 64 * 1024;

std::string DigestHex(std::string_view bytes, const EVP_MD* kind) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, kind, nullptr) != 1) return "";
  return text::HexLower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace

std::string Md5Hex(std::string_view bytes) { return DigestHex(bytes, EVP_md5()); }

std::string Sha256Hex(std::string_view bytes) { return DigestHex(bytes, EVP_sha256()); }

std::string FileSha256Hex(std::string_view path) {
  std::ifstream in(ResolvePath(path), std::ios::binary);
  if (!in) return "";
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                   &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return "";
  std::vector<char> buffer(kFileChunk);
  // read sets failbit on a short last block, yet gcount still holds that block's bytes, so they
  // are hashed before the loop ends; bad() then tells a read error apart from the end of the file.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.gcount() > 0 &&
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount())) != 1) {
      return "";
    }
  }
  if (in.bad()) return "";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
  return text::HexLower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string Pbkdf2HmacSha1(std::string_view password, std::string_view salt, int rounds,
                           int key_bytes) {
  if (rounds <= 0 || key_bytes <= 0) return "";
  std::string key(static_cast<std::size_t>(key_bytes), '\0');
  if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()),
                             static_cast<int>(salt.size()), rounds, key_bytes,
                             reinterpret_cast<unsigned char*>(key.data())) != 1) {
    return "";
  }
  // The derived bytes are returned raw, not in hexadecimal.
  return key;
}

}  // namespace platform
