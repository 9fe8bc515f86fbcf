/*
 * Reads and writes minisign public keys, secret keys and signature files with libsodium. All
 * binary fields are carried in std::string. Lines, Trim and KeyLine find the key or signature
 * lines. DecodeBase64 turns them into bytes, which are then split at fixed offsets into an
 * algorithm tag, the 8-byte key id and the key or signature. The reading, checking, signing and
 * key-making functions first call SodiumReady. Verify and Sign share Blake2b and the detached
 * Ed25519 helpers: the data signature covers the BLAKE2b-512 digest when prehashed, and the global
 * signature covers the signature bytes followed by the trusted comment.
 */
#include "platform/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

#include "text/hex.h"

namespace platform::minisign {
namespace {

constexpr std::size_t kKeyIdBytes = 8;
// Two tag bytes, the key id, then 32 key bytes; 42 bytes encode to 56 base64 characters.
constexpr std::size_t kPublicKeyBytes = 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES;  // 42
// Two tag bytes, the key id and a 64-byte Ed25519 signature.
constexpr std::size_t kSignatureBytes = 2 + kKeyIdBytes + crypto_sign_BYTES;          // 74
// "Ed" "Sc"|"\0\0" "B2", salt 32, opslimit 8, memlimit 8, then key id 8,
// secret key 64 and checksum 32 (encrypted together).
constexpr std::size_t kSaltBytes = 32;
// Key id 8, libsodium secret key 64 and BLAKE2b-256 checksum 32 give 104, the part that scrypt's
// stream is XORed over.
constexpr std::size_t kSecretPartBytes = kKeyIdBytes + crypto_sign_SECRETKEYBYTES + 32;  // 104
// The offsets follow from this: tags at 0, 2 and 4, salt at 6, opslimit at 38, memlimit at 46 and
// the secret part at 54, ending at 158.
constexpr std::size_t kSecretKeyBytes = 6 + kSaltBytes + 16 + kSecretPartBytes;          // 158
// What reading a key file may spend on scrypt: minisign's own are 2^25
// operations and 1 GiB.
constexpr std::uint64_t kMaxOpsLimit = 1ULL << 32;
// Both caps are applied before scrypt runs, so no key file can make ReadSecretKey spend more than
// 2^32 operations or 2 GiB.
constexpr std::uint64_t kMaxMemLimit = 2ULL << 30;
constexpr char kTrustedPrefix[] = "trusted comment: ";
constexpr char kUntrustedPrefix[] = "untrusted comment: ";

// The function-local static runs sodium_init once, even when several threads call; it returns 1
// when libsodium was already started and -1 on failure, so any value of 0 or more is success.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

Status Invalid(std::string what) { return Status(kInvalidData, std::move(what)); }

// The bytes of a base64 line (standard alphabet, with padding); false when
// it is not one.
bool DecodeBase64(std::string_view line, std::string* bytes) {
  // Decoded base64 is never longer than its text, so line.size() bytes is room enough; the resize
  // below trims the buffer to what was decoded.
  bytes->assign(line.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // No characters are ignored, and end must reach the end of the line, so spaces or trailing junk
  // inside the line make it fail instead of being skipped.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes->data()), bytes->size(),
                        line.data(), line.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != line.data() + line.size()) {
    return false;
  }
  bytes->resize(length);
  return true;
}

std::string EncodeBase64(std::string_view bytes) {
  // ENCODED_LEN counts the terminating NUL too (42 bytes give 56 characters plus one), and strlen
  // cuts that NUL off.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The lines of text, without their ends ("\r\n" too).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final newline adds no empty entry, because the loop stops once text is empty; blank lines in
  // between stay, so "a\n\nb" gives "a", "", "b".
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The base64 line of a key file: its first line that is no comment.
std::string_view KeyLine(std::string_view text) {
  for (const std::string_view line : Lines(text)) {
    const std::string_view trimmed = Trim(line);
    // Blank lines and untrusted comments are skipped; any other line, a trusted comment among
    // them, is returned as it is for the caller to decode.
    if (!trimmed.empty() && trimmed.rfind(kUntrustedPrefix, 0) != 0) return trimmed;
  }
  return {};
}

std::uint64_t LittleEndian64(std::string_view bytes) {
  std::uint64_t value = 0;
  // Byte 0 is the lowest, so the bytes 00 01 00 00 00 00 00 00 give 256.
  for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Unkeyed BLAKE2b of the length asked for: 64 bytes (crypto_generichash_BYTES_MAX) for prehashed
// data, 32 for a secret key's checksum.
std::string Blake2b(std::string_view data, std::size_t bytes) {
  std::string digest(bytes, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), bytes,
                     reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
  return digest;
}

bool VerifyDetached(std::string_view signature, std::string_view data, std::string_view key) {
  // True only when signature is a valid Ed25519 signature of data under key; signature and key are
  // read at libsodium's fixed lengths of 64 and 32 bytes.
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(data.data()),
                                     data.size(),
                                     reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

std::string SignDetached(std::string_view data, std::string_view key) {
  std::string signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       reinterpret_cast<const unsigned char*>(key.data()));
  return signature;
}

}  // namespace

StatusOr<PublicKey> ReadPublicKey(std::string_view text) {
  if (!SodiumReady()) return Status(kGeneralFailure, "libsodium could not start");
  // A public key file is held to the 4096-byte signature-file cap before any parsing.
  if (text.size() > kMaxSignatureFileBytes) return Invalid("a public key is one short line");
  std::string bytes;
  const std::string_view line = KeyLine(text);
  if (!DecodeBase64(line, &bytes) || bytes.size() != kPublicKeyBytes) {
    return Invalid("not a minisign public key");
  }
  // Only the tag "Ed" is accepted; bytes 2 to 9 are the id and 10 to 41 the key.
  if (bytes.compare(0, 2, "Ed") != 0) return Invalid("a public key of another algorithm");
  return PublicKey{bytes.substr(2, kKeyIdBytes), bytes.substr(2 + kKeyIdBytes)};
}

std::string KeyIdText(std::string_view key_id) {
  // minisign shows the id as a little-endian number.
  std::string reversed(key_id.rbegin(), key_id.rend());
  std::string hex = text::HexLower(reversed);
  std::transform(hex.begin(), hex.end(), hex.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return hex;
}

StatusOr<Signature> ReadSignature(std::string_view text) {
  if (!SodiumReady()) return Status(kGeneralFailure, "libsodium could not start");
  if (text.size() > kMaxSignatureFileBytes) return Invalid("the signature file is too long");
  const std::vector<std::string_view> lines = Lines(text);
  // Four lines are required; any further lines are allowed only when blank, so a trailing newline
  // passes.
  if (lines.size() < 4) return Invalid("the signature file has fewer than four lines");
  if (lines[0].rfind(kUntrustedPrefix, 0) != 0) {
    return Invalid("the signature file does not begin with an untrusted comment");
  }
  Signature signature;
  std::string bytes;
  // The base64 lines are trimmed, but the trusted comment is not, because it is signed byte for
  // byte and trailing spaces stay part of it.
  if (!DecodeBase64(Trim(lines[1]), &bytes) || bytes.size() != kSignatureBytes) {
    return Invalid("the signature line is not a signature");
  }
  // The tag decides what Verify checks: "ED" marks a signature over the BLAKE2b-512 digest, "Ed"
  // one over the data itself.
  if (bytes.compare(0, 2, "ED") == 0) {
    signature.prehashed = true;
  } else if (bytes.compare(0, 2, "Ed") == 0) {
    signature.prehashed = false;
  } else {
    return Invalid("a signature of another algorithm");
  }
  signature.key_id = bytes.substr(2, kKeyIdBytes);
  signature.signature = bytes.substr(2 + kKeyIdBytes);
  if (lines[2].rfind(kTrustedPrefix, 0) != 0) {
    return Invalid("the third line is not a trusted comment");
  }
  signature.trusted_comment = std::string(lines[2].substr(std::strlen(kTrustedPrefix)));
  if (!DecodeBase64(Trim(lines[3]), &bytes) || bytes.size() != crypto_sign_BYTES) {
    return Invalid("the trusted comment's signature is not a signature");
  }
  // bytes was refilled by the decode above, so this is the 64-byte global signature.
  signature.global_signature = bytes;
  for (std::size_t i = 4; i < lines.size(); ++i) {
    if (!Trim(lines[i]).empty()) return Invalid("the signature file has more than four lines");
  }
  return signature;
}

const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::kValid:
      return "assinatura válida";
    case Verdict::kUnknownKey:
      return "assinada por uma chave que não é confiável";
    case Verdict::kBadSignature:
      return "a assinatura não confere com o arquivo";
    case Verdict::kBadTrustedComment:
      return "o comentário confiável não confere com a assinatura";
  }
  return "";
}

Verdict Verify(const Signature& signature, std::string_view data,
               const std::vector<PublicKey>& trusted) {
  // Without libsodium nothing can be checked, so the signature counts as bad, never as valid.
  if (!SodiumReady()) return Verdict::kBadSignature;
  // The first trusted key with a matching 8-byte id is used; a second key with the same id is
  // never tried.
  const auto key = std::find_if(trusted.begin(), trusted.end(), [&](const PublicKey& k) {
    return k.key_id == signature.key_id;
  });
  if (key == trusted.end()) return Verdict::kUnknownKey;
  // A prehashed signature covers the data's 64-byte BLAKE2b; otherwise the whole data is checked
  // directly.
  const std::string digest = signature.prehashed ? Blake2b(data, crypto_generichash_BYTES_MAX) : "";
  if (!VerifyDetached(signature.signature, signature.prehashed ? digest : data, key->key)) {
    return Verdict::kBadSignature;
  }
  // The data signature is checked first, so kBadTrustedComment means the data matched but the
  // comment did not. The global signature covers the 64 signature bytes followed by the comment
  // text.
  if (!VerifyDetached(signature.global_signature, signature.signature + signature.trusted_comment,
                      key->key)) {
    return Verdict::kBadTrustedComment;
  }
  return Verdict::kValid;
}

StatusOr<SecretKey> ReadSecretKey(std::string_view text, std::string_view password) {
  if (!SodiumReady()) return Status(kGeneralFailure, "libsodium could not start");
  if (text.size() > kMaxSecretKeyFileBytes) return Invalid("the secret key file is too long");
  std::string bytes;
  const std::string_view line = KeyLine(text);
  // Besides the 158-byte length, the tags must be "Ed" for the signature and "B2" for the
  // checksum; the kdf tag at bytes 2 to 3 is judged below.
  if (!DecodeBase64(line, &bytes) || bytes.size() != kSecretKeyBytes ||
      bytes.compare(0, 2, "Ed") != 0 || bytes.compare(4, 2, "B2") != 0) {
    return Invalid("not a minisign secret key");
  }
  const std::string kdf = bytes.substr(2, 2);
  const std::string salt = bytes.substr(6, kSaltBytes);
  const std::uint64_t opslimit = LittleEndian64(std::string_view(bytes).substr(6 + kSaltBytes, 8));
  const std::uint64_t memlimit =
      LittleEndian64(std::string_view(bytes).substr(6 + kSaltBytes + 8, 8));
  // The 104 bytes of key id, key and checksum; they are still encrypted when kdf is "Sc".
  std::string secret = bytes.substr(6 + kSaltBytes + 16);
  const bool encrypted = kdf == "Sc";
  if (encrypted) {
    if (opslimit > kMaxOpsLimit || memlimit > kMaxMemLimit) {
      return Invalid("the secret key asks for more work than allowed to open it");
    }
    // scrypt, with the file's salt and limits, makes a 104-byte stream, and XORing it over the
    // secret part decrypts id, key and checksum together. A wrong password gives other bytes,
    // which only the checksum below catches.
    std::string stream(kSecretPartBytes, '\0');
    if (crypto_pwhash_scryptsalsa208sha256(
            reinterpret_cast<unsigned char*>(stream.data()), stream.size(), password.data(),
            password.size(), reinterpret_cast<const unsigned char*>(salt.data()),
            static_cast<unsigned long long>(opslimit), static_cast<std::size_t>(memlimit)) != 0) {
      // A failure of scrypt is reported as kNotEnoughMemory, not as a wrong password.
      return Status(kNotEnoughMemory, "the secret key's password could not be applied");
    }
    for (std::size_t i = 0; i < secret.size(); ++i) secret[i] ^= stream[i];
    sodium_memzero(stream.data(), stream.size());
  } else if (kdf != std::string(2, '\0')) {
    return Invalid("a secret key protected in an unknown way");
  }
  SecretKey key{secret.substr(0, kKeyIdBytes),
                secret.substr(kKeyIdBytes, crypto_sign_SECRETKEYBYTES)};
  const std::string stored = secret.substr(kKeyIdBytes + crypto_sign_SECRETKEYBYTES);
  // The checksum is BLAKE2b-256 over "Ed", the key id and the 64-byte key; a wrong password
  // changes all of these, so the match fails.
  const std::string checksum = Blake2b("Ed" + key.key_id + key.key, 32);
  sodium_memzero(secret.data(), secret.size());
  // A key without a password may be written without its checksum.
  const bool unchecked = !encrypted && stored == std::string(32, '\0');
  // The same mismatch means a wrong password for an encrypted key, and damage for a plain one.
  if (!unchecked && stored != checksum) {
    return encrypted ? Status(kInvalidPassword, "wrong password for the secret key")
                     : Invalid("the secret key is damaged");
  }
  return key;
}

PublicKey PublicKeyOf(const SecretKey& key) {
  // libsodium's 64-byte secret key is the 32-byte seed followed by the public key, so the public
  // half is its last 32 bytes; the key id is shared.
  return PublicKey{key.key_id, key.key.substr(crypto_sign_SEEDBYTES)};
}

std::string PublicKeyLine(const PublicKey& key) {
  // "Ed", the 8-byte id and the 32-byte key make 42 bytes, whose base64 starts with "RW".
  return EncodeBase64("Ed" + key.key_id + key.key);
}

SecretKey GenerateKey() {
  (void)SodiumReady();
  SecretKey key;
  key.key_id.assign(kKeyIdBytes, '\0');
  // The key id is 8 random bytes. The libsodium secret key already holds the public key, so the
  // separate public_key buffer is dropped.
  randombytes_buf(key.key_id.data(), key.key_id.size());
  std::string public_key(crypto_sign_PUBLICKEYBYTES, '\0');
  key.key.assign(crypto_sign_SECRETKEYBYTES, '\0');
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(public_key.data()),
                      reinterpret_cast<unsigned char*>(key.key.data()));
  return key;
}

StatusOr<std::string> Sign(const SecretKey& key, std::string_view data,
                           std::string_view trusted_comment) {
  if (!SodiumReady()) return Status(kGeneralFailure, "libsodium could not start");
  // A line break would spread the trusted comment over several lines, and ReadSignature, which
  // expects it on the third line, would no longer read the file.
  if (trusted_comment.find_first_of("\r\n") != std::string_view::npos) {
    return Status(kInvalidParameter, "a trusted comment is one line");
  }
  const std::string signature =
      SignDetached(Blake2b(data, crypto_generichash_BYTES_MAX), key.key);
  // The global signature covers the 64 signature bytes followed by the comment, matching what
  // Verify checks.
  const std::string global = SignDetached(signature + std::string(trusted_comment), key.key);
  // Four lines, each ending in a newline: a fixed untrusted comment, the tag, key id and signature
  // in base64, the trusted comment, and the global signature.
  return std::string(kUntrustedPrefix) + "signature from minisign secret key\n" +
         EncodeBase64("ED" + key.key_id + signature) + "\n" + kTrustedPrefix +
         std::string(trusted_comment) + "\n" + EncodeBase64(global) + "\n";
}

}  // namespace platform::minisign
