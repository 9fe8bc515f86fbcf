#include "text/clip.h"

#include "text/utf8.h"

namespace text {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view Clip(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view Apara(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TiraInicio(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() &&
         (text[begin] == ' ' || text[begin] == '\n' || text[begin] == '\r')) {
    ++begin;
  }
  return text.substr(begin);
}

// A stray byte (one that does not start a well-formed sequence) passes as one
// character, so a text in another encoding is still cut byte by byte.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const std::size_t length = Utf8CharacterLength(text, i);
  return length == 0 ? 1 : length;
}

// Counts the bytes that are not UTF-8 continuation bytes, so that a cut
// never falls inside a letter of a UTF-8 text.
std::size_t BytesDe(std::string_view text, std::size_t chars) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (!continuation) {
      if (count == chars) return i;
      ++count;
    }
  }
  return text.size();
}

std::string_view Corta(std::string_view text, std::size_t max_chars) {
  return text.substr(0, BytesDe(text, max_chars));
}

std::string Quoted(std::string_view text, std::size_t max_chars) {
  const std::string_view cut = Corta(text, max_chars);
  std::string quoted = "\"" + std::string(cut);
  if (cut.size() < text.size()) quoted += "…";
  return quoted + "\"";
}

}  // namespace text
