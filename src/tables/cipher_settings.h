// How a protected table file is encrypted: SQLCipher's version-3 format with
// the family's page size and key derivation rounds. Files written by earlier
// releases (on SQLCipher itself) and files written now must open both ways,
// so these settings are part of the file format and never change.
#pragma once

#include <string>

namespace tables {

// Bytes per page of every table file, protected or not.
inline constexpr int kPageSize = 4096;

// Key derivation rounds. The owner password ships inside every program, so
// rounds protect nothing here; SQLCipher's default 64000 costs 60 ms per open,
// and tables are opened per operation.
inline constexpr int kKeyDerivationRounds = 4000;

// The statements that select the cipher and key a new connection with
// `password`; they must run before the connection's first other statement.
// The cipher's settings come before the key, which applies them.
std::string CipherKeySql(const std::string& password);

// Bytes of the salt at the start of a protected file, from which and the
// password the file's key is derived.
inline constexpr int kSaltBytes = 16;

// The key of a protected file whose salt is `salt`, given in place of the
// password: the cipher then uses that key and, for a new file, that salt, so
// that pages written into it read as pages of the other file. "" when the
// key cannot be derived.
std::string RawKeyFor(const std::string& password, const std::string& salt);

}  // namespace tables
