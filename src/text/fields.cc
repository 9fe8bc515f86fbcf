/*
 * Reads, writes and replaces parts of "|"-separated texts. Campo walks the fields from the left.
 * DefineCampo rebuilds the whole text through Campo with one field swapped. Substitui replaces
 * plain substrings.
 */
#include "text/fields.h"

#include <algorithm>

#include "text/clip.h"

namespace text {
namespace {

// A text is read as if at least this many fields followed it, each field
// cut to kTamanhoCampo characters and what follows a field to kTamanhoResto.
constexpr int kCamposGarantidos = 30;
constexpr std::size_t kTamanhoCampo = 250;
constexpr std::size_t kTamanhoResto = 999;

}  // namespace

std::string Campo(std::string_view text, int n, std::string_view def) {
  std::string trabalho(text::Clip(text));
  // The padding bars let a short text yield empty fields: "a" with n=3 walks "a", "" and "".
  trabalho.append(kCamposGarantidos, '|');
  std::string campo;
  for (int i = 1; i <= n; ++i) {
    std::size_t barra = trabalho.find('|');
    std::string_view atual = barra == std::string::npos
                                 ? std::string_view(trabalho)
                                 : std::string_view(trabalho).substr(0, barra);
    if (i == n) campo = std::string(text::Corta(atual, kTamanhoCampo));
    if (barra == std::string::npos) {
      trabalho.clear();
    } else {
      std::string_view depois = std::string_view(trabalho).substr(barra + 1);
      // Each step keeps at most 999 characters of what follows, with trailing spaces dropped;
      // fields lying past that cut read as empty.
      trabalho = std::string(text::Corta(text::Clip(depois), kTamanhoResto));
    }
  }
  // A field made only of blanks counts as missing and takes def.
  if (text::Clip(campo).empty()) campo = std::string(def);
  return std::string(text::Clip(campo));
}

void DefineCampo(std::string& text, int n, std::string_view value) {
  const std::string original = text;
  std::string_view cortado = text::Clip(original);
  // Fields are counted as bars plus one in the clipped text. For example, "a|b" gives 2, so with
  // n=4 the total is 4 and the result is "a|b||x".
  int campos = 1;
  for (char c : cortado) {
    if (c == '|') ++campos;
  }
  const int total = std::max(campos, n);
  std::string novo;
  for (int i = 1; i <= total; ++i) {
    if (i > 1) novo += '|';
    novo += i == n ? std::string(text::Clip(value)) : Campo(original, i);
  }
  while (!novo.empty() && novo.back() == '|') novo.pop_back();
  text = std::string(text::Clip(novo));
}

std::string Substitui(std::string_view text, std::string_view old_text,
                                  std::string_view new_text) {
  // An empty old_text would match at every position without advancing, so the text is returned
  // unchanged.
  if (old_text.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t inicio = 0;
  for (;;) {
    std::size_t pos = text.find(old_text, inicio);
    if (pos == std::string_view::npos) break;
    out.append(text.substr(inicio, pos - inicio));
    out.append(new_text);
    // The search resumes after the replaced match, so new_text is never searched again: replacing
    // "a" by "aa" in "aa" gives "aaaa".
    inicio = pos + old_text.size();
  }
  out.append(text.substr(inicio));
  return out;
}

}  // namespace text
