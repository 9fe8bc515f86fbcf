// Signatures in the format of the minisign tool (Ed25519): public keys,
// signature files and secret keys read and written, signatures made and
// checked. The maker signs with minisign or with the publisher; Skyfetch
// checks with the public keys it trusts.
//
// A public key is a base64 line beginning "RW" (algorithm "Ed", an 8-byte
// key id, the 32-byte key). A signature file holds four lines: an untrusted
// comment, the signature (algorithm "ED" over the BLAKE2b-512 of the data,
// or "Ed" over the data itself; the signer's key id; 64 bytes), a trusted
// comment, and the global signature over the signature and the trusted
// comment, which binds the comment to the data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform::minisign {

// Bytes a signature file may hold: four short lines.
inline constexpr std::size_t kMaxSignatureFileBytes = 4096;
// Bytes a secret key file may hold.
inline constexpr std::size_t kMaxSecretKeyFileBytes = 4096;

struct PublicKey {
  std::string key_id;  // 8 bytes
  std::string key;     // 32 bytes
};

// A public key: its base64 line, or a public key file's text (the first
// line that is not a comment). kInvalidData for anything else.
StatusOr<PublicKey> ReadPublicKey(std::string_view text);
// The key id as minisign shows it: 16 upper-case hexadecimal digits.
std::string KeyIdText(std::string_view key_id);

struct Signature {
  bool prehashed = true;  // "ED": the data's BLAKE2b-512 was signed
  std::string key_id;     // 8 bytes
  std::string signature;  // 64 bytes
  std::string trusted_comment;   // the text after "trusted comment: "
  std::string global_signature;  // 64 bytes
};

// A signature file's text; kInvalidData, with what is wrong, for anything
// that is not one (too long, lines missing, bad base64, wrong lengths, an
// unknown algorithm).
StatusOr<Signature> ReadSignature(std::string_view text);

enum class Verdict {
  kValid,
  kUnknownKey,           // no trusted key has the signature's key id
  kBadSignature,         // the data is not what was signed
  kBadTrustedComment,    // the trusted comment is not what was signed
};
const char* VerdictText(Verdict verdict);

// Checks signature over data with the trusted key of the same id.
Verdict Verify(const Signature& signature, std::string_view data,
               const std::vector<PublicKey>& trusted);

struct SecretKey {
  std::string key_id;  // 8 bytes
  std::string key;     // 64 bytes (seed and public key, as libsodium keeps them)
};

// A secret key file's text; an encrypted key (scrypt) is opened with
// password. kInvalidData for a file that is not one, kInvalidPassword for a
// wrong password.
StatusOr<SecretKey> ReadSecretKey(std::string_view text, std::string_view password);

// The public key of a secret key.
PublicKey PublicKeyOf(const SecretKey& key);
// A public key as its one base64 line ("RW...").
std::string PublicKeyLine(const PublicKey& key);
// A new key pair with a random key id, as minisign -G makes.
SecretKey GenerateKey();

// A signature file's text over data, prehashed ("ED"), with the trusted
// comment given (one line).
StatusOr<std::string> Sign(const SecretKey& key, std::string_view data,
                           std::string_view trusted_comment);

}  // namespace platform::minisign
