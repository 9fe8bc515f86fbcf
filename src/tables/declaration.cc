/*
 * Gives the width of each field type in the fixed record and looks up a declaration's fields and
 * primary key by a linear search in declaration order.
 */
#include "tables/declaration.h"

namespace tables {

int FieldWidth(const FieldDecl& field) {
  switch (field.type) {
    case FieldType::kString: return field.size;
    case FieldType::kByte: return 1;
    case FieldType::kLong: return 4;
    case FieldType::kReal: return 8;
    // An odd digit count rounds up: DECIMAL(7) takes (7 + 1) / 2 = 4 bytes, the same as
    // DECIMAL(8).
    case FieldType::kDecimal: return (field.size + 1) / 2;  // packed: two digits a byte
    case FieldType::kDate: return 4;
    case FieldType::kTime: return 4;
    case FieldType::kMemo: return 0;
    case FieldType::kBlob: return 0;
  }
  // Reached only for a value outside the listed enumerators, which then takes no bytes.
  return 0;
}

const FieldDecl* TableDecl::FindField(const std::string& full_name) const {
  for (const FieldDecl& field : fields) {
    // The match is exact and case-sensitive, and when names repeat the first one wins.
    if (field.name == full_name) return &field;
  }
  return nullptr;
}

const KeyDecl* TableDecl::PrimaryKey() const {
  for (const KeyDecl& key : keys) {
    // The first key marked primary is returned, even if several are marked.
    if (key.primary) return &key;
  }
  return nullptr;
}

}  // namespace tables
