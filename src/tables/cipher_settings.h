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

}  // namespace tables
