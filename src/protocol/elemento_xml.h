// The one way the update's small XML texts (service answers, component list
// files) are read: by plain text search, as the service and the download
// servers write them. No entity decoding, no attributes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace protocol {

// The text between the first "<tag>" and the "</tag>" after it, without
// trailing blanks; empty when either is missing. The tag is taken without
// its trailing blanks.
std::string ElementoXml(std::string_view text, std::string_view tag);

// The number an element's text holds: decimal digits, blanks around them
// allowed; 0 for anything else (the family's readers take a text that is
// not a number as 0).
long NumeroXml(std::string_view text);

// The repeated blocks of a page (every "<sistema>...</sistema>"): the texts
// between "<tag>" and "</tag>" from the start of page, each search going on
// after the previous block; the walk stops at the first empty or unfinished
// block.
std::vector<std::string> XmlBlocks(const std::string& page, const std::string& tag);

}  // namespace protocol
