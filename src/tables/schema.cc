/*
 * Turns a table declaration into the SQL text that lays it out in SQLite and that the engine reads
 * and writes it with. Every column name comes from ColumnName and is quoted with QuoteIdentifier.
 * Key statements share KeyComponentSql for collations and KeyPresenceSql for OPT keys, so that
 * their ordering and conditions match the indexes CreateIndexSql builds. Parameters are numbered
 * the same way throughout: record values in field order, key components in key order, and a
 * position after them.
 */
#include "tables/schema.h"

#include <set>

#include "tables/field_value.h"
#include "text/case.h"

namespace tables {
namespace {

// Type names used in the layout signature; "?" is returned only for a value outside the listed
// enumerators, since the switch has no default.
std::string_view TypeName(FieldType type) {
  switch (type) {
    case FieldType::kString: return "STRING";
    case FieldType::kByte: return "BYTE";
    case FieldType::kLong: return "LONG";
    case FieldType::kReal: return "REAL";
    case FieldType::kDecimal: return "DECIMAL";
    case FieldType::kDate: return "DATE";
    case FieldType::kTime: return "TIME";
    case FieldType::kMemo: return "MEMO";
    case FieldType::kBlob: return "BLOB";
  }
  return "?";
}

// Column type and the value of a cleared field.
std::string ColumnDefinition(const FieldDecl& field) {
  // Byte, long, date and time fields all fall to INTEGER; a decimal is stored as text whose
  // default is zero written with the field's places.
  switch (field.type) {
    case FieldType::kString:
    case FieldType::kMemo: return "TEXT NOT NULL DEFAULT ''";
    case FieldType::kBlob: return "BLOB NOT NULL DEFAULT x''";
    case FieldType::kDecimal: return "TEXT NOT NULL DEFAULT " + QuoteText(DecimalZero(field.places));
    case FieldType::kReal: return "REAL NOT NULL DEFAULT 0";
    default: return "INTEGER NOT NULL DEFAULT 0";
  }
}

// Value of a blank or zero component, as SQL.
std::string BlankValueSql(const FieldDecl& field) {
  // Memo and blob fields also fall to "0" here, but CheckDeclaration rejects them as key
  // components, so OPT keys never reach that case.
  switch (field.type) {
    case FieldType::kString: return "''";
    case FieldType::kDecimal: return QuoteText(DecimalZero(field.places));
    default: return "0";
  }
}

}  // namespace

// Doubling an embedded quote keeps the identifier whole: a"b becomes "a""b".
std::string QuoteIdentifier(std::string_view identifier) {
  std::string quoted = "\"";
  for (char c : identifier) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::string QuoteText(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// The "LABEL:" prefix is matched without regard to case, and only when something follows it. For
// label NFE, the field "nfe:emit:cnpj" gives "emit_cnpj", keeping the rest's own case.
std::string ColumnName(const TableDecl& decl, const FieldDecl& field) {
  std::string_view name = field.name;
  const std::string prefix = decl.label + ":";
  if (name.size() > prefix.size() && text::Maiusculas(name.substr(0, prefix.size())) == text::Maiusculas(prefix)) {
    name.remove_prefix(prefix.size());
  }
  std::string column(name);
  for (char& c : column) {
    if (c == ':') c = '_';
  }
  return column;
}

bool CheckDeclaration(const TableDecl& decl, std::string* why) {
  // The set starts with the rowid column, so a field whose column would be "_rec" is rejected.
  // Names are compared uppercased because SQLite matches identifiers without case; "A:B" and "a_b"
  // collide, for example.
  std::set<std::string> columns = {text::Maiusculas(kRowidColumn)};
  for (const FieldDecl& field : decl.fields) {
    if (!columns.insert(text::Maiusculas(ColumnName(decl, field))).second) {
      *why = "field " + field.name + " gives the column " + ColumnName(decl, field) +
             " a second time";
      return false;
    }
  }
  std::set<std::string> key_names;
  for (const KeyDecl& key : decl.keys) {
    if (!key_names.insert(text::Maiusculas(key.name)).second) {
      *why = "key " + key.name + " is declared twice";
      return false;
    }
    if (key.components.empty()) {
      *why = "key " + key.name + " has no components";
      return false;
    }
    for (const std::string& component : key.components) {
      const FieldDecl* field = decl.FindField(component);
      if (field == nullptr) {
        *why = "key " + key.name + " names the missing field " + component;
        return false;
      }
      // Key components must be fields with a blank value in BlankValueSql and an index-friendly
      // column, so memo and blob fields are excluded.
      if (field->type == FieldType::kMemo || field->type == FieldType::kBlob) {
        *why = "key " + key.name + " names the memo field " + component;
        return false;
      }
    }
  }
  return true;
}

// Field names keep their own case here, so declarations differing only in a name's case give
// different signatures. Attributes follow "|" in a fixed order: a DUP NOCASE key BYNAME over NAME
// gives "K BYNAME NAME | DUP NOCASE".
std::string LayoutSignature(const TableDecl& decl) {
  std::string signature;
  for (const FieldDecl& field : decl.fields) {
    signature += "F " + field.name + " " + std::string(TypeName(field.type)) + " " +
                 std::to_string(field.size) + " " + std::to_string(field.places) + "\n";
  }
  for (const KeyDecl& key : decl.keys) {
    signature += "K " + key.name;
    for (const std::string& component : key.components) signature += " " + component;
    signature += std::string(" |") + (key.dup ? " DUP" : "") + (key.nocase ? " NOCASE" : "") +
                 (key.opt ? " OPT" : "") + (key.primary ? " PRIMARY" : "") + "\n";
  }
  return signature;
}

std::string CreateRecordsSql(const TableDecl& decl) {
  // "_rec" INTEGER PRIMARY KEY makes the column SQLite's rowid itself, so file order is rowid
  // order.
  std::string sql = "CREATE TABLE " + QuoteIdentifier(kRecordsTable) + " (" +
                    QuoteIdentifier(kRowidColumn) + " INTEGER PRIMARY KEY";
  for (const FieldDecl& field : decl.fields) {
    sql += ", " + QuoteIdentifier(ColumnName(decl, field)) + " " + ColumnDefinition(field);
  }
  return sql + ")";
}

std::string CreateLayoutSql() {
  return "CREATE TABLE " + QuoteIdentifier(kLayoutTable) +
         " (label TEXT NOT NULL, record_bytes INTEGER NOT NULL, signature TEXT NOT NULL,"
         " format INTEGER NOT NULL)";
}

// Decimals always compare by value, whatever the key's attributes; strings ignore case only in a
// NOCASE key, and other types use the default collation.
std::string KeyComponentSql(const TableDecl& decl, const KeyDecl& key, const FieldDecl& field) {
  std::string sql = QuoteIdentifier(ColumnName(decl, field));
  if (field.type == FieldType::kDecimal) {
    sql += " COLLATE " + std::string(kDecimalCollation);
  } else if (field.type == FieldType::kString && key.nocase) {
    sql += " COLLATE " + std::string(kTextNocaseCollation);
  }
  return sql;
}

std::string KeyPresenceSql(const TableDecl& decl, const KeyDecl& key) {
  // Callers test for the empty result to know that a key is not OPT. A record is held unless every
  // component is blank: over NAME and CODE this gives NOT ("NAME" = '' AND "CODE" = 0).
  if (!key.opt) return std::string();
  std::string all_blank;
  for (const std::string& component : key.components) {
    const FieldDecl* field = decl.FindField(component);
    if (field == nullptr) continue;
    if (!all_blank.empty()) all_blank += " AND ";
    all_blank += QuoteIdentifier(ColumnName(decl, *field)) + " = " + BlankValueSql(*field);
  }
  return "NOT (" + all_blank + ")";
}

std::string CreateIndexSql(const TableDecl& decl, const KeyDecl& key) {
  // A key without DUP gets a unique index, and an OPT key a partial one holding only records that
  // pass KeyPresenceSql.
  std::string sql = std::string("CREATE ") + (key.dup ? "" : "UNIQUE ") + "INDEX " +
                    QuoteIdentifier(key.name) + " ON " + QuoteIdentifier(kRecordsTable) + " (";
  bool first = true;
  for (const std::string& component : key.components) {
    const FieldDecl* field = decl.FindField(component);
    if (field == nullptr) continue;
    if (!first) sql += ", ";
    first = false;
    sql += KeyComponentSql(decl, key, *field);
  }
  sql += ")";
  if (key.opt) sql += " WHERE " + KeyPresenceSql(decl, key);
  return sql;
}

std::string SelectList(const TableDecl& decl) {
  // Readers take column 0 as the rowid and column i+1 as field i.
  std::string list = QuoteIdentifier(kRowidColumn);
  for (const FieldDecl& field : decl.fields) list += ", " + QuoteIdentifier(ColumnName(decl, field));
  return list;
}

namespace {

// Key components with their collations, then the rowid: the order of a key.
std::string KeyOrderTerms(const TableDecl& decl, const KeyDecl& key) {
  std::string terms;
  for (const std::string& component : key.components) {
    const FieldDecl* field = decl.FindField(component);
    if (field == nullptr) continue;
    terms += KeyComponentSql(decl, key, *field) + ", ";
  }
  return terms + QuoteIdentifier(kRowidColumn);
}

}  // namespace

// Each call yields one row; to step on, the caller binds ?1 to the rowid last read.
std::string NextInFileOrderSql(const TableDecl& decl, bool after_position) {
  const std::string rowid = QuoteIdentifier(kRowidColumn);
  std::string sql = "SELECT " + SelectList(decl) + " FROM " + QuoteIdentifier(kRecordsTable);
  if (after_position) sql += " WHERE " + rowid + " > ?1";
  return sql + " ORDER BY " + rowid + " LIMIT 1";
}

std::string FileOrderScanSql(const TableDecl& decl) {
  const std::string rowid = QuoteIdentifier(kRowidColumn);
  return "SELECT " + SelectList(decl) + " FROM " + QuoteIdentifier(kRecordsTable) + " WHERE " +
         rowid + " > ?1 ORDER BY " + rowid;
}

// The rowid, as the last ordering term, breaks ties between equal key values, so records with
// duplicate keys are neither skipped nor read twice. For a two-component key the position reads
// ("A", "B", "_rec") > (?1, ?2, ?3).
std::string NextInKeyOrderSql(const TableDecl& decl, const KeyDecl& key, bool after_position) {
  const std::string terms = KeyOrderTerms(decl, key);
  std::string where = KeyPresenceSql(decl, key);
  if (after_position) {
    std::string parameters;
    // Runs k+1 times: one parameter per component, then the rowid.
    for (std::size_t i = 1; i <= key.components.size() + 1; ++i) {
      parameters += (i > 1 ? ", ?" : "?") + std::to_string(i);
    }
    if (!where.empty()) where += " AND ";
    // The first component's bound lets SQLite seek in the index instead of
    // scanning it from the start at every read.
    const FieldDecl* first = decl.FindField(key.components.front());
    if (first != nullptr) where += KeyComponentSql(decl, key, *first) + " >= ?1 AND ";
    where += "(" + terms + ") > (" + parameters + ")";
  }
  std::string sql = "SELECT " + SelectList(decl) + " FROM " + QuoteIdentifier(kRecordsTable);
  if (!where.empty()) sql += " WHERE " + where;
  return sql + " ORDER BY " + terms + " LIMIT 1";
}

std::string KeyValuesSql(const TableDecl& decl, const KeyDecl& key) {
  std::string columns = QuoteIdentifier(kRowidColumn);
  for (const std::string& component : key.components) {
    const FieldDecl* field = decl.FindField(component);
    if (field != nullptr) columns += ", " + QuoteIdentifier(ColumnName(decl, *field));
  }
  // The same condition as the OPT key's partial index, so that it is used.
  const std::string presence = KeyPresenceSql(decl, key);
  return "SELECT " + columns + " FROM " + QuoteIdentifier(kRecordsTable) +
         (presence.empty() ? "" : " WHERE " + presence) + " ORDER BY " +
         KeyOrderTerms(decl, key);
}

// Each component is compared with its collation, so a NOCASE key finds a record whatever the case
// of ?1..?k. The OPT condition is added so that blank values find nothing, as in the key itself.
std::string GetByKeySql(const TableDecl& decl, const KeyDecl& key) {
  std::string where;
  int parameter = 1;
  for (const std::string& component : key.components) {
    const FieldDecl* field = decl.FindField(component);
    if (field == nullptr) continue;
    if (!where.empty()) where += " AND ";
    where += KeyComponentSql(decl, key, *field) + " = ?" + std::to_string(parameter++);
  }
  const std::string presence = KeyPresenceSql(decl, key);
  if (!presence.empty()) where += " AND " + presence;
  // Equal values stand in rowid order within the key: the key's own order
  // finds the first of them without sorting.
  return "SELECT " + SelectList(decl) + " FROM " + QuoteIdentifier(kRecordsTable) + " WHERE " +
         where + " ORDER BY " + KeyOrderTerms(decl, key) + " LIMIT 1";
}

// "_rec" is left out, so SQLite assigns the new record's rowid. With three fields the values are
// ?1, ?2, ?3.
std::string InsertSql(const TableDecl& decl) {
  std::string columns;
  std::string parameters;
  for (std::size_t i = 0; i < decl.fields.size(); ++i) {
    if (i > 0) {
      columns += ", ";
      parameters += ", ";
    }
    columns += QuoteIdentifier(ColumnName(decl, decl.fields[i]));
    parameters += "?" + std::to_string(i + 1);
  }
  return "INSERT INTO " + QuoteIdentifier(kRecordsTable) + " (" + columns + ") VALUES (" +
         parameters + ")";
}

// The rowid is the parameter after the fields: with three fields, WHERE "_rec" = ?4.
std::string UpdateSql(const TableDecl& decl) {
  std::string assignments;
  for (std::size_t i = 0; i < decl.fields.size(); ++i) {
    if (i > 0) assignments += ", ";
    assignments += QuoteIdentifier(ColumnName(decl, decl.fields[i])) + " = ?" + std::to_string(i + 1);
  }
  return "UPDATE " + QuoteIdentifier(kRecordsTable) + " SET " + assignments + " WHERE " +
         QuoteIdentifier(kRowidColumn) + " = ?" + std::to_string(decl.fields.size() + 1);
}

}  // namespace tables
