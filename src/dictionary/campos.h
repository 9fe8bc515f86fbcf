// Short constructors for the fields of the declarations, so that each table
// reads as its layout: name, size and byte offset in the fixed record.
// Internal to the dictionary.
#pragma once

#include <string>

#include "tables/declaration.h"

namespace dictionary {

inline tables::FieldDecl String(std::string name, int size, int offset) {
  return {std::move(name), tables::FieldType::kString, size, 0, offset};
}

inline tables::FieldDecl Byte(std::string name, int offset) {
  return {std::move(name), tables::FieldType::kByte, 0, 0, offset};
}

inline tables::FieldDecl Long(std::string name, int offset) {
  return {std::move(name), tables::FieldType::kLong, 0, 0, offset};
}

inline tables::FieldDecl Real(std::string name, int offset) {
  return {std::move(name), tables::FieldType::kReal, 0, 0, offset};
}

inline tables::FieldDecl Decimal(std::string name, int digits, int places, int offset) {
  return {std::move(name), tables::FieldType::kDecimal, digits, places, offset};
}

inline tables::FieldDecl Date(std::string name, int offset) {
  return {std::move(name), tables::FieldType::kDate, 0, 0, offset};
}

inline tables::FieldDecl Time(std::string name, int offset) {
  return {std::move(name), tables::FieldType::kTime, 0, 0, offset};
}

// MEMO and BLOB fields live beside the record: no offset.
inline tables::FieldDecl Memo(std::string name, int size) {
  return {std::move(name), tables::FieldType::kMemo, size, 0, -1};
}

inline tables::FieldDecl Blob(std::string name) {
  return {std::move(name), tables::FieldType::kBlob, 0, 0, -1};
}

}  // namespace dictionary
