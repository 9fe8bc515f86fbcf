/*
 * Reads a value out of XML-like text by plain string search, with no parsing: the trimmed text
 * between the first "<tag>" and the next "</tag>" after it, and a number written only in decimal
 * digits.
 */
#include "updater/elemento_xml.h"

#include <cctype>

#include "text/clip.h"

namespace updater {

std::string ElementoXml(std::string_view text, std::string_view tag) {
  const std::string_view name = text::Clip(tag);
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const std::size_t start = text.find(open);
  if (start == std::string_view::npos) return "";
  const std::size_t begin = start + open.size();
  const std::size_t end = text.find(close, begin);
  if (end == std::string_view::npos) return "";
  return std::string(text::Clip(text.substr(begin, end - begin)));
}

long NumeroXml(std::string_view text) {
  text = text::Apara(text);
  // Anything that is not 1 to 9 digits gives 0, the same as "0": " 042 " gives 42, while "12a" or
  // "1234567890" gives 0. Nine digits stay below 10^9, so value cannot overflow a long.
  if (text.empty() || text.size() > 9) return 0;
  long value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace updater
