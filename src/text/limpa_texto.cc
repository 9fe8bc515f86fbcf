#include "text/limpa_texto.h"

#include "text/clip.h"


namespace text {
namespace {

// Character at position i of the first text is replaced by the character at
// the same position of the second.
constexpr std::string_view kDe = "áàâãäéêíîóõôúûüÁÀÂÃÄÉÊÍÎÓÕÔÚÛÜçÇº&";
constexpr std::string_view kPara = "aaaaaeeiiooouuuAAAAAEEIIOOOUUUcC.e";
constexpr std::string_view kEspeciais = "%#<>{}=+*$!";
constexpr std::string_view kParenteses = "()";

// Index (in characters) of c in the first cleaning text, or -1.
int PosicaoNaTabela(std::string_view c) {
  int indice = 0;
  for (std::size_t i = 0; i < kDe.size(); ++indice) {
    const std::size_t n = CharacterLength(kDe, i);
    if (kDe.substr(i, n) == c) return indice;
    i += n;
  }
  return -1;
}

}  // namespace

std::string LimpaTexto(std::string_view texto, bool remove_especiais, bool remove_parenteses) {
  std::string out;
  out.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    const std::size_t n = CharacterLength(texto, i);
    const std::string_view c = texto.substr(i, n);
    i += n;
    if (const int pos = PosicaoNaTabela(c); pos >= 0) {
      out += kPara[static_cast<std::size_t>(pos)];
      continue;
    }
    if (n == 1 && remove_especiais && kEspeciais.find(c[0]) != std::string_view::npos) continue;
    if (n == 1 && remove_parenteses && kParenteses.find(c[0]) != std::string_view::npos) continue;
    out += c;
  }
  out.resize(Clip(out).size());
  return out;
}

std::string SoNumeros(std::string_view texto) {
  std::string out;
  for (char c : texto) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

}  // namespace text
