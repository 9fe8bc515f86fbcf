// One record of a table: a value for every field of its declaration, fixed
// fields first, then MEMO and BLOB fields, as the declaration lists them.
// Values are checked when they are set, so a record always holds what its
// fields can keep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tables/declaration.h"

namespace tables {

class Table;

class Record {
 public:
  Record() = default;  // bound to no declaration: every field is unknown
  explicit Record(const TableDecl& decl);  // decl must outlive the record

  const TableDecl* decl() const { return decl_; }

  // Blanks every text and zeroes every number (the cleared record buffer).
  void Clear();

  // Position of a field by its full name ("NFE:EMIT:CNPJ"); -1 when absent.
  int FieldIndex(std::string_view full_name) const;

  // Setters return false, leave the field unchanged and set error() when the
  // field is unknown or the value does not fit the field:
  // - STRING(n) and MEMO(n) keep the first n characters (never half a UTF-8
  //   character); a STRING keeps no trailing blanks;
  // - BYTE 0..255, LONG 32-bit signed, DATE >= 0, TIME 0..8640000: out of
  //   range is refused, never wrapped;
  // - DECIMAL(d,p) takes exact decimal text, at most d-p digits before and p
  //   after the point; never a binary double;
  // - REAL takes any number except NaN.
  [[nodiscard]] bool SetText(std::string_view field, std::string_view value);
  [[nodiscard]] bool SetInteger(std::string_view field, std::int64_t value);
  [[nodiscard]] bool SetReal(std::string_view field, double value);
  [[nodiscard]] bool SetTextAt(int index, std::string_view value);
  [[nodiscard]] bool SetIntegerAt(int index, std::int64_t value);
  [[nodiscard]] bool SetRealAt(int index, double value);
  // Sets a STRING, MEMO, DECIMAL or BLOB field to a value read back from a
  // table file's pages, reusing the field's buffer: the value must be one the
  // setters store (a STRING within its size and without trailing blanks, a
  // MEMO within its size, a DECIMAL in canonical form); any other is refused
  // (damage), leaving the field unchanged.
  [[nodiscard]] bool SetStoredTextAt(int index, std::string_view value);

  // Value as text: a STRING padded with blanks to its size, numbers in
  // decimal, DECIMAL in its canonical form ("-12.50"), MEMO and BLOB as kept.
  // Empty for an unknown field.
  std::string Text(std::string_view field) const;
  std::string TextAt(int index) const;
  // Text without trailing blanks.
  std::string Clipped(std::string_view field) const;
  // Whole number: BYTE, LONG, DATE, TIME as kept, REAL and DECIMAL truncated
  // toward zero, text parsed (0 when it is no number).
  std::int64_t Integer(std::string_view field) const;
  std::int64_t IntegerAt(int index) const;
  // Number: REAL as kept, others converted (DECIMAL approximated).
  double Real(std::string_view field) const;
  double RealAt(int index) const;

  // Why the last setter failed.
  const std::string& error() const { return error_; }

  bool operator==(const Record& other) const {
    return decl_ == other.decl_ && values_ == other.values_;
  }

 private:
  friend class Table;
  using Value = std::variant<std::int64_t, double, std::string>;

  bool Fail(std::string why);
  bool KnownIndex(int index) const;

  const TableDecl* decl_ = nullptr;
  std::vector<Value> values_;  // one per field: int64 for BYTE/LONG/DATE/TIME, double for
                               // REAL, text for STRING (no trailing blanks)/DECIMAL/MEMO/BLOB
  std::string error_;
};

}  // namespace tables
