#include "updater/elemento_xml.h"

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

}  // namespace updater
