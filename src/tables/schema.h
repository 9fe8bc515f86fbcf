// How a declaration is laid out in an SQLite file: one row per record in the
// table "records" (the rowid "_rec" is the file order), one column per field,
// one index per key, and a one-row table "layout" that records the
// declaration the file was made from.
#pragma once

#include <string>
#include <string_view>

#include "tables/declaration.h"

namespace tables {

inline constexpr char kRecordsTable[] = "records";
inline constexpr char kLayoutTable[] = "layout";
inline constexpr char kRowidColumn[] = "_rec";
// Collations every connection registers (see collations.h).
inline constexpr char kTextNocaseCollation[] = "text_nocase";
inline constexpr char kDecimalCollation[] = "decimal_value";
// Version of this mapping, stored with the layout.
inline constexpr int kLayoutFormat = 1;

// "identifier" with embedded quotes doubled.
std::string QuoteIdentifier(std::string_view identifier);
// 'text' with embedded quotes doubled.
std::string QuoteText(std::string_view text);

// Column of a field: the name without its "LABEL:" prefix, ':' replaced by
// '_' ("NFE:EMIT:CNPJ" -> EMIT_CNPJ), unquoted.
std::string ColumnName(const TableDecl& decl, const FieldDecl& field);

// False (and *why) when the declaration cannot be laid out: two fields with
// one column, a key over a missing field or a MEMO/BLOB field, a key without
// components, two keys with one name.
bool CheckDeclaration(const TableDecl& decl, std::string* why);

// Text that identifies the layout: every field with type, size and places,
// every key with components and attributes. Two declarations that store
// records alike have the same signature.
std::string LayoutSignature(const TableDecl& decl);

std::string CreateRecordsSql(const TableDecl& decl);
std::string CreateLayoutSql();
// Index of a key: unique unless DUP, text components of a NOCASE key without
// case, decimals by value, OPT keys partial.
std::string CreateIndexSql(const TableDecl& decl, const KeyDecl& key);

// "_rec", then every column, in field order: what a record is read with.
std::string SelectList(const TableDecl& decl);

// Expression of a key component with its collation ("NAME" COLLATE ...).
std::string KeyComponentSql(const TableDecl& decl, const KeyDecl& key, const FieldDecl& field);
// Condition an OPT key puts on the records it holds; empty for other keys.
std::string KeyPresenceSql(const TableDecl& decl, const KeyDecl& key);

// Statements of the engine. Parameters are numbered: record values ?1..?n in
// field order, key components ?1..?k in key order, positions after them.

// Next record in file order; after_rowid: the position "_rec > ?1" applies.
std::string NextInFileOrderSql(const TableDecl& decl, bool after_position);
// Every record in file order after the rowid ?1: one statement stepped
// through (only where nobody else may write meanwhile).
std::string FileOrderScanSql(const TableDecl& decl);
// Next record in key order; with a position, the key values ?1..?k and the
// rowid ?k+1 of the last record read.
std::string NextInKeyOrderSql(const TableDecl& decl, const KeyDecl& key, bool after_position);
// "_rec" and the key's components of every record the key holds, in key
// order: with the key's index built, read from the index alone.
std::string KeyValuesSql(const TableDecl& decl, const KeyDecl& key);
// First record (in file order) whose key components equal ?1..?k.
std::string GetByKeySql(const TableDecl& decl, const KeyDecl& key);
std::string InsertSql(const TableDecl& decl);
// All fields ?1..?n of the record whose rowid is ?n+1.
std::string UpdateSql(const TableDecl& decl);

}  // namespace tables
