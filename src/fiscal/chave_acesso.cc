/*
 * Reads single fields out of a fiscal access key by their fixed positions, and validates CNPJ, CPF
 * and the key's own check digit. CampoChaveAcesso clips the key, drops an optional "*xml-" prefix,
 * finds the lower-cased field name in kNomes and passes the matching Campo to Valor, together with
 * the model read from positions 21–22. Valor slices the key, with other positions for model "59".
 * Short keys give partial or blank fields rather than errors.
 */
#include "fiscal/chave_acesso.h"

#include <array>
#include <utility>

#include "platform/clock.h"
#include "text/case.h"
#include "text/clip.h"
#include "text/limpa_texto.h"

namespace fiscal {
namespace {

// The key's first five characters are lower-cased before the comparison, so the prefix matches in
// any letter case.
constexpr std::string_view kPrefixoXml = "*xml-";
// The name the stop message gives the function, as the family has always shown it.
constexpr std::string_view kFuncao = "CampoFromChaveAcesso()";
// Every value CampoChaveAcesso returns is cut to this length by text::Corta.
constexpr std::size_t kMaxValor = 100;

enum class Campo {
  kAno, kMes, kEmissao, kMesAno, kCnpj, kCnpjFormatado, kNumero, kTpEmis,
  kModelo, kSerie, kTipoDocumento, kUf, kCodigo,
};

// Field names as callers write them, already in lower case.
constexpr std::array<std::pair<std::string_view, Campo>, 25> kNomes{{
    {"ano", Campo::kAno},
    {"mes", Campo::kMes}, {"mês", Campo::kMes},
    {"emissao", Campo::kEmissao}, {"emissão", Campo::kEmissao},
    {"mes/ano", Campo::kMesAno}, {"mês/ano", Campo::kMesAno},
    {"cnpj", Campo::kCnpj}, {"cnpj_sem_formatacao", Campo::kCnpj},
    {"cnpj_formatado", Campo::kCnpjFormatado},
    {"nf", Campo::kNumero}, {"nnf", Campo::kNumero}, {"numero", Campo::kNumero},
    {"número", Campo::kNumero}, {"nro", Campo::kNumero},
    {"tpemis", Campo::kTpEmis},
    {"mod", Campo::kModelo}, {"modelo", Campo::kModelo},
    {"serie", Campo::kSerie}, {"série", Campo::kSerie},
    {"tipodocumento", Campo::kTipoDocumento}, {"tipo", Campo::kTipoDocumento},
    {"tipo documento", Campo::kTipoDocumento},
    {"uf", Campo::kUf},
    {"codigo", Campo::kCodigo},
}};

// Model code (key positions 21–22) to document kind; any other model gives a blank kind.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kTiposDocumento{{
    {"55", "NF-e"}, {"57", "CT-e"}, {"67", "CT-e OS"},
    {"58", "MDF-e"}, {"59", "CF-e"}, {"65", "NFC-e"},
}};

// IBGE state codes (cUF).
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> kUfs{{
    {"11", "RO"}, {"12", "AC"}, {"13", "AM"}, {"14", "RR"}, {"15", "PA"}, {"16", "AP"},
    {"17", "TO"}, {"21", "MA"}, {"22", "PI"}, {"23", "CE"}, {"24", "RN"}, {"25", "PB"},
    {"26", "PE"}, {"27", "AL"}, {"28", "SE"}, {"29", "BA"}, {"31", "MG"}, {"32", "ES"},
    {"33", "RJ"}, {"35", "SP"}, {"41", "PR"}, {"42", "SC"}, {"43", "RS"}, {"50", "MS"},
    {"51", "MT"}, {"52", "GO"}, {"53", "DF"},
}};

// Characters first..last (1-based, inclusive) of s; what exists of them.
std::string Posicoes(std::string_view s, std::size_t first, std::size_t last) {
  // first must be at least 1. substr stops at the end of s, so "1234" with 3..6 gives "34", and a
  // start past the end gives blank.
  if (first > s.size()) return {};
  return std::string(s.substr(first - 1, last - first + 1));
}

bool SoDigitos(std::string_view s) {
  // True only when dropping non-digits removes nothing; an empty text never counts as digits.
  return !s.empty() && text::SoNumeros(s).size() == s.size();
}

// Modulo-11 check digit of digits with the given weights, left to right; a
// remainder below 2 gives 0.
int DigitoModulo11(std::string_view digits, const int* weights) {
  int sum = 0;
  // weights needs at least as many entries as digits has characters.
  for (std::size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * weights[i];
  const int resto = sum % 11;
  // Example: a sum of 100 leaves 1 and gives 0; a sum of 105 leaves 6 and gives 5.
  return resto < 2 ? 0 : 11 - resto;
}

std::string Numero(std::string_view s) {
  if (!SoDigitos(s)) return {};
  // Drops leading zeros, so "001" gives "1" and "000" gives "0". Non-digit or empty input gives
  // blank.
  const std::size_t first = s.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(s.substr(first));
}

std::string Valor(std::string_view chave, std::string_view modelo, Campo campo) {
  // Model 59 keys hold number and code at other positions, and their series and tpEmis are fixed
  // values, not read from the key.
  const bool cfe = modelo == "59";
  switch (campo) {
    case Campo::kAno: {
      const std::string aa = Posicoes(chave, 3, 4);
      // The two-digit year "24" becomes "2024"; a key shorter than 3 characters gives blank.
      return aa.empty() ? std::string() : "20" + aa;
    }
    case Campo::kMes:
      return Posicoes(chave, 5, 6);
    case Campo::kEmissao: {
      const std::string aamm = Posicoes(chave, 3, 6);
      if (aamm.size() != 4 || !SoDigitos(aamm)) return {};
      // The day number of the first of that month. std::stoi only ever sees the four digits
      // checked above, and a zero result is returned as blank.
      const int dia = platform::DayNumber(2000 + std::stoi(aamm.substr(0, 2)),
                                          std::stoi(aamm.substr(2, 2)), 1);
      return dia == 0 ? std::string() : std::to_string(dia);
    }
    case Campo::kMesAno:
      return Valor(chave, modelo, Campo::kMes) + "/" + Valor(chave, modelo, Campo::kAno);
    case Campo::kCnpj: {
      std::string cnpj = Posicoes(chave, 7, 20);
      // Issuers without a CNPJ carry "000" + CPF in the same positions.
      if (cnpj.starts_with("000") && !CnpjValido(cnpj)) {
        // Keeps the last 11 digits as the CPF, so "00012345678901" gives "12345678901".
        cnpj = cnpj.size() > 11 ? cnpj.substr(cnpj.size() - 11) : cnpj;
      }
      return cnpj;
    }
    case Campo::kCnpjFormatado:
      return FormataCnpjCpf(Valor(chave, modelo, Campo::kCnpj));
    case Campo::kNumero:
      return cfe ? Posicoes(chave, 32, 37) : Posicoes(chave, 26, 34);
    case Campo::kTpEmis:
      return cfe ? "1" : Posicoes(chave, 35, 35);
    case Campo::kModelo:
      return std::string(modelo);
    case Campo::kSerie:
      return cfe ? "0" : Numero(Posicoes(chave, 23, 25));
    case Campo::kTipoDocumento:
      for (const auto& [mod, tipo] : kTiposDocumento) {
        if (mod == modelo) return std::string(tipo);
      }
      return {};
    case Campo::kUf:
      // An unknown or missing state code gives two blanks, from SiglaUf.
      return SiglaUf(Posicoes(chave, 1, 2));
    case Campo::kCodigo:
      return cfe ? Posicoes(chave, 38, 43) : Posicoes(chave, 36, 43);
  }
  return {};
}

}  // namespace

std::string MensagemCampoNaoEsperado(std::string_view campo) {
  return "Campo \"" + std::string(campo) + "\" não esperado em \"" + std::string(kFuncao) + "\"";
}

CampoChave CampoChaveAcesso(std::string_view campo, std::string_view chave) {
  CampoChave resultado;
  chave = text::Clip(chave);
  // A blank key returns before the field name is looked up, so an unknown name is not reported in
  // that case.
  if (text::Apara(chave).empty()) return resultado;
  if (text::Minusculas(chave.substr(0, kPrefixoXml.size())) == kPrefixoXml) {
    chave = text::Clip(chave.substr(kPrefixoXml.size()));
  }
  const std::string nome = text::Minusculas(text::Apara(campo));
  for (const auto& [texto, id] : kNomes) {
    if (texto == nome) {
      // The model is read from the key after the prefix is removed. Each value is capped at
      // kMaxValor characters.
      resultado.valor = std::string(text::Corta(Valor(chave, Posicoes(chave, 21, 22), id), kMaxValor));
      return resultado;
    }
  }
  // The message quotes campo as the caller passed it, without trimming or lower-casing.
  resultado.erro = MensagemCampoNaoEsperado(campo);
  return resultado;
}

std::string FormataCnpjCpf(std::string_view texto) {
  const std::string d = text::SoNumeros(texto);
  switch (d.size()) {
    case 8:
      return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3);
    case 11:
      return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
    case 14:
      return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" +
             d.substr(8, 4) + "-" + d.substr(12, 2);
    default:
      return d;
  }
}

bool CnpjValido(std::string_view texto) {
  static constexpr int kPesos1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int kPesos2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  const std::string d = text::SoNumeros(texto);
  // An empty text counts as valid, so a blank field is not flagged. Any digit count other than 14
  // fails.
  if (d.empty()) return true;
  // 13 or 15 digits are not a CNPJ: comparing digits 13 and 14 alone would
  // accept a number with an extra digit.
  if (d.size() != 14) return false;
  // Both check digits are needed: the 13th digit is checked over the first 12, and the 14th over
  // the first 13.
  return DigitoModulo11(std::string_view(d).substr(0, 12), kPesos1) == d[12] - '0' &&
         DigitoModulo11(std::string_view(d).substr(0, 13), kPesos2) == d[13] - '0';
}

bool CpfValido(std::string_view texto) {
  static constexpr int kPesos1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int kPesos2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  const std::string d = text::SoNumeros(texto);
  if (d.size() != 11) return false;
  return DigitoModulo11(std::string_view(d).substr(0, 9), kPesos1) == d[9] - '0' &&
         DigitoModulo11(std::string_view(d).substr(0, 10), kPesos2) == d[10] - '0';
}

std::string SiglaUf(std::string_view codigo) {
  for (const auto& [cuf, sigla] : kUfs) {
    if (cuf == codigo) return std::string(sigla);
  }
  return "  ";
}

std::optional<int> DigitoChaveAcesso(std::string_view chave) {
  // For a 44-character key the last character is skipped; only the first 43 digits are weighed.
  if (chave.size() != 43 && chave.size() != 44) return std::nullopt;
  const std::string_view corpo = chave.substr(0, 43);
  if (!SoDigitos(corpo)) return std::nullopt;
  int sum = 0;
  int peso = 2;
  // Walks from the right with weights 2,3,…,9 and then back to 2, so the 43rd digit is weighted 2
  // and the 36th is weighted 9.
  for (std::size_t i = corpo.size(); i-- > 0;) {
    sum += (corpo[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = sum % 11;
  return resto < 2 ? 0 : 11 - resto;
}

bool ChaveAcessoValida(std::string_view chave) {
  if (chave.size() != 44 || !SoDigitos(chave)) return false;
  // The length and digit checks above mean DigitoChaveAcesso always returns a value here.
  return DigitoChaveAcesso(chave) == chave[43] - '0';
}

}  // namespace fiscal
