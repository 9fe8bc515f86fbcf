// A table declaration: the record layout, keys, memo fields and protection of
// one kind of table file. Declarations are plain data (see src/dictionary);
// the engine creates and checks files from them.
#pragma once

#include <string>
#include <vector>

namespace tables {

enum class FieldType {
  kString,   // STRING(size): text of up to size characters, blank padded
  kByte,     // BYTE: 0..255
  kLong,     // LONG: signed 32-bit
  kReal,     // REAL: IEEE double
  kDecimal,  // DECIMAL(size, places): exact, size digits, places after the point
  kDate,     // DATE: day number, 0 = none
  kTime,     // TIME: time value, 0 = none
  kMemo,     // MEMO(size): text beside the record
  kBlob,     // BLOB: bytes beside the record
};

struct FieldDecl {
  std::string name;      // full name, "NFE:EMIT:CNPJ"
  FieldType type = FieldType::kString;
  int size = 0;          // STRING and MEMO characters, DECIMAL digits; 0 otherwise
  int places = 0;        // DECIMAL digits after the point
  int offset = -1;       // byte offset in the fixed record; -1 for MEMO and BLOB
};

// Width in bytes of a field in the fixed record (0 for MEMO and BLOB).
int FieldWidth(const FieldDecl& field);

struct KeyDecl {
  std::string name;                     // "NFE:PK_CHAVEACESSO"
  std::vector<std::string> components;  // full field names, in key order
  bool dup = false;                     // several records may share a value
  bool nocase = false;                  // text compares without letter case
  bool opt = false;                     // records with all-blank/zero components left out
  bool primary = false;
  bool auto_numbered = false;           // last component numbered by the programs
  std::string description;              // "p/Chave de Acesso"
};

// Where the family keeps a table's file.
enum class TableLocation {
  kDataFolder,
  kYearFolder,
  kMonthFolder,
  kBaseFolder,     // base folder + "Dados" (the database locator)
  kOtherPrograms,  // placed by the family's other programs
  kFixedName,      // opened under a fixed name
};

struct DefaultValue {
  std::string field;  // full field name
  std::string value;  // as text: "0", "Nota Fiscal Eletrônica"
};

// Valid values of a field: a list of values with their display texts, or a
// range (range_low..range_high with its text).
struct ValidValues {
  std::string field;
  std::string label;                // the field label shown with them
  std::vector<std::string> values;  // in the declared order
  std::vector<std::string> texts;   // display text of each value
  std::string range_low;            // set for a range instead of a list
  std::string range_high;
  std::string range_text;           // "1 .. 999"
};

struct TableDecl {
  std::string label;           // "NFE"
  std::string catalogue_name;  // "NFe.tps"; empty when not in the catalogue
  std::string file_name;       // name the family opens it as ("ChaveInf.tps" for CHAVE)
  TableLocation location = TableLocation::kDataFolder;
  int record_bytes = 0;        // sum of the fixed fields' widths
  bool password = true;        // protected by the owner password
  std::string description;     // what the table holds
  std::vector<FieldDecl> fields;  // fixed record fields in order, then MEMO/BLOB fields
  std::vector<KeyDecl> keys;
  std::vector<DefaultValue> defaults;
  std::vector<ValidValues> valid_values;

  const FieldDecl* FindField(const std::string& full_name) const;  // nullptr when absent
  const KeyDecl* PrimaryKey() const;                                // nullptr when none
  // The password a file of this table is opened and created with: the one
  // given for a protected table, none for a plain one whatever was given.
  std::string PasswordFor(const std::string& given) const { return password ? given : ""; }
};

}  // namespace tables
