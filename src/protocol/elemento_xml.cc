/*
 * Reads small XML texts by plain substring search and keeps no state: one element's text, a
 * bounded number taken from such a text, and the repeated blocks of a page.
 */
#include "protocol/elemento_xml.h"

#include <cctype>
#include <utility>

#include "text/clip.h"

namespace protocol {

std::string ElementoXml(std::string_view text, std::string_view tag) {
  const std::string_view name = text::Clip(tag);
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const std::size_t start = text.find(open);
  if (start == std::string_view::npos) return "";
  const std::size_t begin = start + open.size();
  // The close tag is searched only after the open one, so "<a> x </a>" with tag "a" gives begin 3,
  // end 6 and the text " x", keeping its leading blanks.
  const std::size_t end = text.find(close, begin);
  if (end == std::string_view::npos) return "";
  return std::string(text::Clip(text.substr(begin, end - begin)));
}

long NumeroXml(std::string_view text) {
  text = text::Apara(text);
  // Nine digits at most keep the value below 10^9, which fits even a 32-bit long; "0042" gives 42,
  // "4a" gives 0.
  if (text.empty() || text.size() > 9) return 0;
  long value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::vector<std::string> XmlBlocks(const std::string& page, const std::string& tag) {
  std::vector<std::string> blocks;
  const std::string open = "<" + tag + ">";
  const std::string close = "</" + tag + ">";
  for (std::size_t at = 0;;) {
    const std::size_t start = page.find(open, at);
    if (start == std::string::npos) break;
    const std::size_t end = page.find(close, start + open.size());
    if (end == std::string::npos) break;
    std::string block = page.substr(start + open.size(), end - start - open.size());
    // An empty block ends the walk, so no block after "<tag></tag>" is returned.
    if (block.empty()) break;
    blocks.push_back(std::move(block));
    at = end + close.size();
  }
  return blocks;
}

}  // namespace protocol
