/*
 * Wraps the case-folding and decimal comparisons from field_value in SQLite's collation callback
 * signature and registers them on a connection under the names kTextNocaseCollation and
 * kDecimalCollation.
 */
#include "tables/collations.h"

#include <sqlite3.h>

#include <string_view>

#include "tables/field_value.h"
#include "tables/schema.h"

namespace tables {
namespace {

// SQLite passes each operand as a byte length and a pointer to unterminated UTF-8; the view covers
// exactly that many bytes.
std::string_view View(int length, const void* data) {
  return std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(length));
}

int CompareTextNocase(void*, int a_length, const void* a, int b_length, const void* b) {
  return CompareWithoutCase(View(a_length, a), View(b_length, b));
}

int CompareDecimalValues(void*, int a_length, const void* a, int b_length, const void* b) {
  return CompareDecimals(View(a_length, a), View(b_length, b));
}

}  // namespace

int RegisterCollations(sqlite3* db) {
  // When the first registration fails its code is returned and the second is not attempted.
  int rc = sqlite3_create_collation(db, kTextNocaseCollation, SQLITE_UTF8, nullptr,
                                    &CompareTextNocase);
  if (rc != SQLITE_OK) return rc;
  return sqlite3_create_collation(db, kDecimalCollation, SQLITE_UTF8, nullptr,
                                  &CompareDecimalValues);
}

}  // namespace tables
