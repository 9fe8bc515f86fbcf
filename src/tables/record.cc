/*
 * Implements Record, a vector of variant values indexed like the declaration's fields: int64 for
 * BYTE, LONG, DATE and TIME, double for REAL, and text otherwise, as Clear sets them up. Setters
 * by name resolve the index with FieldIndex and pass on to the *At setters. SetTextAt parses text
 * by field type and hands numbers to SetIntegerAt or SetRealAt, while SetIntegerAt sends
 * non-numeric fields back to SetTextAt as decimal text. Getters convert from whichever alternative
 * is held, and every refusal goes through Fail into error_.
 */
#include "tables/record.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "tables/field_value.h"
#include "text/clip.h"

namespace tables {
namespace {

// 24 × 3600 × 100 = 8640000 hundredths. IntegerRange uses it as an inclusive upper bound, so
// 8640000 itself is accepted.
constexpr std::int64_t kLastTime = 8640000;  // 23:59:59.99 as hundredths plus 1

bool IsIntegerType(FieldType type) {
  return type == FieldType::kByte || type == FieldType::kLong || type == FieldType::kDate ||
         type == FieldType::kTime;
}

// Range of an integer field; false for other types.
void IntegerRange(FieldType type, std::int64_t* low, std::int64_t* high) {
  switch (type) {
    case FieldType::kByte: *low = 0; *high = 255; return;
    case FieldType::kLong:
      *low = std::numeric_limits<std::int32_t>::min();
      *high = std::numeric_limits<std::int32_t>::max();
      return;
    case FieldType::kDate: *low = 0; *high = std::numeric_limits<std::int32_t>::max(); return;
    case FieldType::kTime: *low = 0; *high = kLastTime; return;
    // Reached only for non-integer types, which SetIntegerAt never passes here.
    default: *low = 0; *high = 0; return;
  }
}

// std::to_chars without a format gives the shortest text that reads back to the same double, e.g.
// 0.1 as "0.1".
std::string RealText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

// values_ is sized before Clear, which walks values_ and not the declaration.
Record::Record(const TableDecl& decl) : decl_(&decl) {
  values_.resize(decl.fields.size());
  Clear();
}

void Record::Clear() {
  if (decl_ == nullptr) return;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const FieldDecl& field = decl_->fields[i];
    if (IsIntegerType(field.type)) {
      values_[i] = std::int64_t{0};
    } else if (field.type == FieldType::kReal) {
      values_[i] = 0.0;
    } else if (field.type == FieldType::kDecimal) {
      values_[i] = DecimalZero(field.places);
    } else {
      values_[i] = std::string();
    }
  }
  error_.clear();
}

// Exact byte match in declaration order; with a repeated name the first field wins.
int Record::FieldIndex(std::string_view full_name) const {
  if (decl_ == nullptr) return -1;
  for (std::size_t i = 0; i < decl_->fields.size(); ++i) {
    if (decl_->fields[i].name == full_name) return static_cast<int>(i);
  }
  return -1;
}

// error_ stays set through later successful setters; only Clear empties it.
bool Record::Fail(std::string why) {
  error_ = std::move(why);
  return false;
}

bool Record::KnownIndex(int index) const {
  return decl_ != nullptr && index >= 0 && index < static_cast<int>(values_.size());
}

bool Record::SetText(std::string_view field, std::string_view value) {
  const int index = FieldIndex(field);
  if (index < 0) return Fail("no field " + std::string(field));
  return SetTextAt(index, value);
}

bool Record::SetInteger(std::string_view field, std::int64_t value) {
  const int index = FieldIndex(field);
  if (index < 0) return Fail("no field " + std::string(field));
  return SetIntegerAt(index, value);
}

bool Record::SetReal(std::string_view field, double value) {
  const int index = FieldIndex(field);
  if (index < 0) return Fail("no field " + std::string(field));
  return SetRealAt(index, value);
}

bool Record::SetTextAt(int index, std::string_view value) {
  if (!KnownIndex(index)) return Fail("no field number " + std::to_string(index));
  const FieldDecl& field = decl_->fields[index];
  switch (field.type) {
    case FieldType::kString:
      values_[index] = std::string(text::Clip(text::Corta(value, static_cast<std::size_t>(field.size))));
      return true;
    case FieldType::kMemo:
      values_[index] = std::string(field.size > 0 ? text::Corta(value, static_cast<std::size_t>(field.size)) : value);
      return true;
    case FieldType::kBlob:
      values_[index] = std::string(value);
      return true;
    case FieldType::kDecimal: {
      std::string canonical;
      std::string why;
      if (!ParseDecimal(value, field.size, field.places, &canonical, &why)) {
        return Fail(field.name + ": " + why);
      }
      values_[index] = std::move(canonical);
      return true;
    }
    case FieldType::kReal: {
      std::string_view trimmed = text::Clip(value);
      while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
      if (trimmed.empty()) return SetRealAt(index, 0.0);
      double number = 0;
      const char* end = trimmed.data() + trimmed.size();
      auto [ptr, ec] = std::from_chars(trimmed.data(), end, number);
      if (ec != std::errc() || ptr != end) {
        return Fail(field.name + ": " + text::Quoted(value) + " is not a number");
      }
      return SetRealAt(index, number);
    }
    default: {
      std::int64_t number = 0;
      // Blank text gives 0. A parsed number still meets SetIntegerAt's range, so "300" for a BYTE
      // parses and is then refused.
      if (text::Clip(value).empty()) return SetIntegerAt(index, 0);
      if (!ParseInteger(value, &number)) {
        return Fail(field.name + ": " + text::Quoted(value) + " is not a whole number");
      }
      return SetIntegerAt(index, number);
    }
  }
}

bool Record::SetStoredTextAt(int index, std::string_view value) {
  if (!KnownIndex(index)) return Fail("no field number " + std::to_string(index));
  const FieldDecl& field = decl_->fields[index];
  // No more bytes than the size allows characters: within the size, without
  // counting them.
  const auto within_size = [&] {
    const auto size = static_cast<std::size_t>(field.size);
    return value.size() <= size || text::Corta(value, size).size() == value.size();
  };
  bool stored = false;
  switch (field.type) {
    case FieldType::kString:
      stored = within_size() && text::Clip(value).size() == value.size();
      break;
    case FieldType::kMemo:
      stored = field.size <= 0 || within_size();
      break;
    case FieldType::kBlob:
      stored = true;
      break;
    case FieldType::kDecimal: {
      std::string canonical;
      std::string why;
      // Only canonical text is taken: for DECIMAL(5,2) "12.50" is stored but "12.5" is refused,
      // though it parses. BYTE, LONG, DATE, TIME and REAL fields fall to default and are always
      // refused.
      stored = ParseDecimal(value, field.size, field.places, &canonical, &why) &&
               canonical == value;
      break;
    }
    default:
      break;
  }
  if (!stored) return Fail(field.name + ": not a value the field stores");
  // Assigning into the existing string keeps its capacity when the field already holds text.
  if (auto* text = std::get_if<std::string>(&values_[index])) {
    text->assign(value.data(), value.size());
  } else {
    values_[index] = std::string(value);
  }
  return true;
}

bool Record::SetIntegerAt(int index, std::int64_t value) {
  if (!KnownIndex(index)) return Fail("no field number " + std::to_string(index));
  const FieldDecl& field = decl_->fields[index];
  if (IsIntegerType(field.type)) {
    std::int64_t low = 0;
    std::int64_t high = 0;
    IntegerRange(field.type, &low, &high);
    // Refused, never clamped or wrapped: 256 for a BYTE fails with "outside 0..255".
    if (value < low || value > high) {
      return Fail(field.name + ": " + std::to_string(value) + " is outside " + std::to_string(low) +
                  ".." + std::to_string(high));
    }
    values_[index] = value;
    return true;
  }
  if (field.type == FieldType::kReal) {
    values_[index] = static_cast<double>(value);
    return true;
  }
  // Other fields get the number's decimal text, so 7 into DECIMAL(5,2) becomes "7.00", and
  // SetTextAt applies the digit and size limits.
  return SetTextAt(index, std::to_string(value));
}

bool Record::SetRealAt(int index, double value) {
  if (!KnownIndex(index)) return Fail("no field number " + std::to_string(index));
  const FieldDecl& field = decl_->fields[index];
  // NaN is refused for every field type before the type is looked at.
  if (std::isnan(value)) return Fail(field.name + ": not a number");
  if (field.type == FieldType::kReal) {
    values_[index] = value;
    return true;
  }
  if (IsIntegerType(field.type)) {
    // Doubles hold every integer up to 2^53 (about 9.007e15) exactly, so within 9e15 the cast
    // below loses nothing. 2.5 is refused here, and 300.0 for a BYTE then fails the range check.
    if (value != std::trunc(value) || std::fabs(value) > 9.0e15) {
      return Fail(field.name + ": " + RealText(value) + " is not a whole number");
    }
    return SetIntegerAt(index, static_cast<std::int64_t>(value));
  }
  // A binary double would not keep a decimal or text exactly; callers pass text.
  return Fail(field.name + ": takes text, not a binary number");
}

std::string Record::Text(std::string_view field) const { return TextAt(FieldIndex(field)); }

std::string Record::TextAt(int index) const {
  if (!KnownIndex(index)) return std::string();
  const FieldDecl& field = decl_->fields[index];
  const Value& value = values_[index];
  // Dispatch follows the held alternative, not the field type. Only a STRING is padded back out,
  // since it is stored without trailing blanks.
  if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  if (const auto* real = std::get_if<double>(&value)) return RealText(*real);
  const std::string& text = std::get<std::string>(value);
  if (field.type == FieldType::kString) return PadCharacters(text, field.size);
  return text;
}

std::string Record::Clipped(std::string_view field) const {
  return std::string(text::Clip(Text(field)));
}

std::int64_t Record::Integer(std::string_view field) const { return IntegerAt(FieldIndex(field)); }

std::int64_t Record::IntegerAt(int index) const {
  if (!KnownIndex(index)) return 0;
  const Value& value = values_[index];
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  if (const auto* real = std::get_if<double>(&value)) {
    // The negated test also turns NaN into 0. 9.2e18 stays below the int64 maximum (about
    // 9.22e18), so the truncating cast cannot overflow.
    if (!(std::fabs(*real) < 9.2e18)) return 0;
    return static_cast<std::int64_t>(*real);
  }
  std::string text = std::get<std::string>(value);
  // Text is cut at the point, truncating toward zero: "-12.50" becomes "-12". Text that is no
  // number gives 0.
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.resize(point);
  std::int64_t number = 0;
  return ParseInteger(text, &number) ? number : 0;
}

double Record::Real(std::string_view field) const { return RealAt(FieldIndex(field)); }

double Record::RealAt(int index) const {
  if (!KnownIndex(index)) return 0;
  const Value& value = values_[index];
  if (const auto* number = std::get_if<std::int64_t>(&value)) return static_cast<double>(*number);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  const std::string& text = std::get<std::string>(value);
  double number = 0;
  const char* begin = text.data();
  while (begin < text.data() + text.size() && *begin == ' ') ++begin;
  auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), number);
  return ec == std::errc() ? number : 0;
}

}  // namespace tables
