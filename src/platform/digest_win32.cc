// The digests through Windows' own cryptography (BCrypt), which every
// Windows has: no OpenSSL to build and ship beside the programs.
#include "platform/digest.h"

#include "platform/win32_detail.h"
// BCrypt after windows.h.
#include <bcrypt.h>

#include <vector>

#include "platform/file_system.h"
#include "platform/input_file.h"
#include "text/hex.h"

namespace platform {

namespace {

constexpr std::size_t kFileChunk = 64 * 1024;

// One hash computation: an algorithm provider and a hash object of it.
class Hash {
 public:
  // algorithm: BCRYPT_MD5_ALGORITHM, BCRYPT_SHA256_ALGORITHM, ...
  explicit Hash(const wchar_t* algorithm) {
    // If the provider cannot be opened, hash_ stays null, so ok() reports the failure and the
    // destructor frees nothing.
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&provider_, algorithm, nullptr, 0))) {
      provider_ = nullptr;
      return;
    }
    if (!BCRYPT_SUCCESS(::BCryptCreateHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0))) {
      hash_ = nullptr;
    }
  }
  // Frees only the handles that were obtained, so an object whose construction failed halfway is
  // still released.
  ~Hash() {
    if (hash_) ::BCryptDestroyHash(hash_);
    if (provider_) ::BCryptCloseAlgorithmProvider(provider_, 0);
  }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;

  // Only hash_ is checked, because hash_ is non-null only when provider_ is too.
  bool ok() const { return hash_ != nullptr; }
  bool Add(const void* data, std::size_t size) {
    // BCryptHashData takes at most 4 GiB at a time.
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
      // Data goes in pieces of 1 GiB: 2.5 GiB is passed as 1, 1 and 0.5 GiB. A size of 0 adds
      // nothing and succeeds.
      const ULONG piece = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
      if (!BCRYPT_SUCCESS(::BCryptHashData(hash_, const_cast<PUCHAR>(bytes), piece, 0))) {
        return false;
      }
      bytes += piece;
      size -= piece;
    }
    return true;
  }
  // The digest in lower-case hexadecimal; "" on failure.
  std::string FinishHex() {
    DWORD length = 0;
    ULONG got = 0;
    // The digest size comes from the hash object: 16 bytes for MD5 and 32 for SHA-256, which
    // become 32 or 64 hex digits. Finishing ends the hash, so every Add must come before this
    // call.
    if (!BCRYPT_SUCCESS(::BCryptGetProperty(hash_, BCRYPT_HASH_LENGTH,
                                            reinterpret_cast<PUCHAR>(&length), sizeof length,
                                            &got, 0))) {
      return "";
    }
    std::string digest(length, '\0');
    if (!BCRYPT_SUCCESS(
            ::BCryptFinishHash(hash_, reinterpret_cast<PUCHAR>(digest.data()), length, 0))) {
      return "";
    }
    return text::HexLower(digest);
  }

 private:
  // Both handles belong to this object, which cannot be copied, so each is freed once.
  BCRYPT_ALG_HANDLE provider_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

std::string DigestHex(std::string_view bytes, const wchar_t* algorithm) {
  Hash hash(algorithm);
  // Empty input still yields the digest of zero bytes.
  if (!hash.ok() || !hash.Add(bytes.data(), bytes.size())) return "";
  return hash.FinishHex();
}

}  // namespace

std::string Md5Hex(std::string_view bytes) { return DigestHex(bytes, BCRYPT_MD5_ALGORITHM); }
std::string Sha256Hex(std::string_view bytes) { return DigestHex(bytes, BCRYPT_SHA256_ALGORITHM); }

std::string FileSha256Hex(std::string_view path) {
  InputFile in;
  if (!in.Open(ResolvePath(path)).ok()) return "";
  Hash hash(BCRYPT_SHA256_ALGORITHM);
  if (!hash.ok()) return "";
  std::vector<char> buffer(kFileChunk);
  for (;;) {
    // A negative count is taken as a read error, and zero as the end of the file, where the digest
    // is finished.
    const std::int64_t got = in.Read(buffer.data(), buffer.size());
    if (got < 0) return "";
    if (got == 0) return hash.FinishHex();
    if (!hash.Add(buffer.data(), static_cast<std::size_t>(got))) return "";
  }
}

std::string Pbkdf2HmacSha1(std::string_view password, std::string_view salt, int rounds,
                           int key_bytes) {
  if (rounds <= 0 || key_bytes <= 0) return "";
  BCRYPT_ALG_HANDLE provider = nullptr;
  // PBKDF2 needs an HMAC-capable provider, hence the HMAC flag on SHA-1.
  if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA1_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
    return "";
  }
  std::string key(static_cast<std::size_t>(key_bytes), '\0');
  const NTSTATUS result = ::BCryptDeriveKeyPBKDF2(
      provider, reinterpret_cast<PUCHAR>(const_cast<char*>(password.data())),
      static_cast<ULONG>(password.size()), reinterpret_cast<PUCHAR>(const_cast<char*>(salt.data())),
      static_cast<ULONG>(salt.size()), static_cast<ULONGLONG>(rounds),
      reinterpret_cast<PUCHAR>(key.data()), static_cast<ULONG>(key_bytes), 0);
  ::BCryptCloseAlgorithmProvider(provider, 0);
  // The provider is closed before the result is checked, so it is freed on both paths; the key is
  // raw bytes.
  return BCRYPT_SUCCESS(result) ? key : "";
}

}  // namespace platform
