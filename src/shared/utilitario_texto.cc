/*
 * Byte-level helpers for the utility object's texts: trimming, cutting by character count, ASCII
 * lower case, finding the last path separator and quoting for sh.
 */
#include "shared/utilitario_texto.h"

namespace shared::texto {

std::string_view Clip(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::string_view TiraInicio(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() &&
         (text[begin] == ' ' || text[begin] == '\n' || text[begin] == '\r')) {
    ++begin;
  }
  return text.substr(begin);
}

std::size_t BytesDe(std::string_view text, std::size_t chars) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (!continuation) {
      // Returns the offset of the lead byte that would start character chars+1, so continuation
      // bytes stay with their letter. For "aé" (61 C3 A9) and chars 1 it returns 1.
      if (count == chars) return i;
      ++count;
    }
  }
  return text.size();
}

std::string_view Corta(std::string_view text, std::size_t max_chars) {
  return text.substr(0, BytesDe(text, max_chars));
}

std::string Minusculas(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::size_t UltimoSeparador(std::string_view path) {
  return path.find_last_of("\\/");
}

// Single quotes stop sh from expanding anything. An embedded quote closes the quoting, adds an
// escaped quote and reopens it, so "it's" becomes 'it'\''s'.
std::string AspasShell(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

}  // namespace shared::texto
