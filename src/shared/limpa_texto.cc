#include "shared/limpa_texto.h"


namespace shared {
namespace {

// Character at position i of the first text is replaced by the character at
// the same position of the second.
constexpr std::string_view kDe = "áàâãäéêíîóõôúûüÁÀÂÃÄÉÊÍÎÓÕÔÚÛÜçÇº&";
constexpr std::string_view kPara = "aaaaaeeiiooouuuAAAAAEEIIOOOUUUcC.e";
constexpr std::string_view kEspeciais = "%#<>{}=+*$!";
constexpr std::string_view kParenteses = "()";

// Length of the UTF-8 sequence that starts at s[i]; 1 for a byte that does
// not start a well-formed sequence, so stray bytes pass through one by one.
std::size_t TamanhoCaractere(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = 1;
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b >= 0xE0 && b <= 0xEF) n = 3;
  else if (b >= 0xF0 && b <= 0xF4) n = 4;
  if (n == 1 || i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// Index (in characters) of c in the first cleaning text, or -1.
int PosicaoNaTabela(std::string_view c) {
  int indice = 0;
  for (std::size_t i = 0; i < kDe.size(); ++indice) {
    const std::size_t n = TamanhoCaractere(kDe, i);
    if (kDe.substr(i, n) == c) return indice;
    i += n;
  }
  return -1;
}

bool EhBranco(char c) { return c == ' ' || c == '\t'; }

// Shifts the case of ASCII and two-byte Latin-1 letters (U+00C0-U+00FE).
std::string MudaCaixa(std::string_view texto, bool para_maiusculas) {
  std::string out(texto);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t n = TamanhoCaractere(out, i);
    auto& b = reinterpret_cast<unsigned char&>(out[i]);
    if (n == 1) {
      if (para_maiusculas && b >= 'a' && b <= 'z') b -= 32;
      if (!para_maiusculas && b >= 'A' && b <= 'Z') b += 32;
    } else if (n == 2 && b == 0xC3) {
      auto& b2 = reinterpret_cast<unsigned char&>(out[i + 1]);
      // U+00D7 and U+00F7 are the signs × and ÷; U+00DF (ß) and U+00FF (ÿ)
      // have no single-character partner in Latin-1.
      if (para_maiusculas && b2 >= 0xA0 && b2 <= 0xBE && b2 != 0xB7) b2 -= 0x20;
      if (!para_maiusculas && b2 >= 0x80 && b2 <= 0x9E && b2 != 0x97) b2 += 0x20;
    }
    i += n;
  }
  return out;
}

}  // namespace

std::string LimpaTexto(std::string_view texto, bool remove_especiais, bool remove_parenteses) {
  std::string out;
  out.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    const std::size_t n = TamanhoCaractere(texto, i);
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
  out.resize(AparaFim(out).size());
  return out;
}

std::string SoNumeros(std::string_view texto) {
  std::string out;
  for (char c : texto) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

std::string Minusculas(std::string_view texto) { return MudaCaixa(texto, false); }
std::string Maiusculas(std::string_view texto) { return MudaCaixa(texto, true); }

std::string_view Apara(std::string_view texto) {
  while (!texto.empty() && EhBranco(texto.front())) texto.remove_prefix(1);
  return AparaFim(texto);
}

std::string_view AparaFim(std::string_view texto) {
  while (!texto.empty() && EhBranco(texto.back())) texto.remove_suffix(1);
  return texto;
}

std::string CortaCaracteres(std::string_view texto, std::size_t max_caracteres) {
  std::size_t i = 0;
  for (std::size_t contados = 0; i < texto.size() && contados < max_caracteres; ++contados) {
    i += TamanhoCaractere(texto, i);
  }
  return std::string(texto.substr(0, i));
}

}  // namespace shared
