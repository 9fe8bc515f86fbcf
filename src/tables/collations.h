// Collations that the keys of every table file use. A connection must
// register them before it touches an index.
#pragma once

struct sqlite3;

namespace tables {

// Registers "text_nocase" (letters compare without case, accented Latin
// letters too, which SQLite's NOCASE does not fold) and "decimal_value"
// (decimal texts compare by value). Returns an SQLite result code.
int RegisterCollations(sqlite3* db);

}  // namespace tables
