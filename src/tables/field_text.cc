/*
 * Converts each field of a Record to and from its CSV text, choosing the conversion by the field's
 * declared type. Reading validates the whole text before calling the Record's setter, and reports
 * the setter's own error when it refuses the value. Dates go through the platform's day numbers,
 * and times are read as hundredths plus one, so 0 stays none. The header and each record line list
 * the fields in declaration order, so their columns line up.
 */
#include "tables/field_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "tables/csv.h"
#include "tables/field_value.h"
#include "text/clip.h"
#include "text/hex.h"
#include "text/utf8.h"

namespace tables {
namespace {


std::string DoisDigitos(int n) {
  char texto[8];
  std::snprintf(texto, sizeof texto, "%02d", n);
  return texto;
}

// A non-positive day number means no date and gives an empty text.
std::string TextoData(std::int64_t dia) {
  if (dia <= 0) return std::string();
  return platform::FormatDateIso(static_cast<std::int32_t>(dia));
}

std::string TextoHora(std::int64_t valor) {
  if (valor <= 0) return std::string();
  // The value is one more than the hundredths since midnight: 4500101 gives 4500100 hundredths,
  // shown as 12:30:01.
  const std::int64_t centesimos = valor - 1;
  std::string texto = DoisDigitos(static_cast<int>(centesimos / 360000)) + ":" +
                      DoisDigitos(static_cast<int>(centesimos / 6000 % 60)) + ":" +
                      DoisDigitos(static_cast<int>(centesimos / 100 % 60));
  // Hundredths appear only when they are not zero.
  if (centesimos % 100 != 0) texto += "." + DoisDigitos(static_cast<int>(centesimos % 100));
  return texto;
}

// Digits only, exactly quantos of them.
bool LeDigitos(std::string_view texto, std::size_t quantos, int* valor) {
  // The length must match exactly, so signs, blanks and extra digits are refused; at most four
  // digits are read, so the int cannot overflow.
  if (texto.size() != quantos) return false;
  int numero = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') return false;
    numero = numero * 10 + (c - '0');
  }
  *valor = numero;
  return true;
}

// "yyyy-mm-dd" or "dd/mm/yyyy": its day number, 0 when it does not exist.
bool LeData(std::string_view texto, std::int64_t* dia, std::string* erro) {
  int ano = 0, mes = 0, dia_mes = 0;
  bool forma = false;
  // Both forms are 10 characters long; the position of the separators tells year-first from
  // day-first.
  if (texto.size() == 10 && texto[4] == '-' && texto[7] == '-') {
    forma = LeDigitos(texto.substr(0, 4), 4, &ano) && LeDigitos(texto.substr(5, 2), 2, &mes) &&
            LeDigitos(texto.substr(8, 2), 2, &dia_mes);
  } else if (texto.size() == 10 && texto[2] == '/' && texto[5] == '/') {
    forma = LeDigitos(texto.substr(0, 2), 2, &dia_mes) && LeDigitos(texto.substr(3, 2), 2, &mes) &&
            LeDigitos(texto.substr(6, 4), 4, &ano);
  }
  if (!forma) {
    *erro = "data em formato inválido (use aaaa-mm-dd): " + text::Quoted(texto);
    return false;
  }
  *dia = platform::DayNumber(ano, mes, dia_mes);
  // A non-positive day number from the platform is taken to mean that the calendar date does not
  // exist.
  if (*dia <= 0) {
    *erro = "data inexistente: " + std::string(texto);
    return false;
  }
  return true;
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.cc": its time value.
bool LeHora(std::string_view texto, std::int64_t* valor, std::string* erro) {
  int horas = 0, minutos = 0, segundos = 0, centesimos = 0;
  // Accepted lengths are 5, 8 and 11; texts of 6, 7, 9 or 10 characters, or longer than 11, fail.
  bool forma = texto.size() >= 5 && texto[2] == ':' && LeDigitos(texto.substr(0, 2), 2, &horas) &&
               LeDigitos(texto.substr(3, 2), 2, &minutos);
  if (forma && texto.size() > 5) {
    forma = texto.size() >= 8 && texto[5] == ':' && LeDigitos(texto.substr(6, 2), 2, &segundos);
    if (forma && texto.size() > 8) {
      forma = texto.size() == 11 && texto[8] == '.' && LeDigitos(texto.substr(9, 2), 2, &centesimos);
    }
  }
  if (!forma) {
    *erro = "hora em formato inválido (use hh:mm:ss): " + text::Quoted(texto);
    return false;
  }
  // Hours, minutes and seconds are checked against their ranges here; any two-digit hundredths
  // from 00 to 99 pass.
  if (horas > 23 || minutos > 59 || segundos > 59) {
    *erro = "hora inexistente: " + std::string(texto);
    return false;
  }
  *valor = platform::TimeValue(horas, minutos, segundos, centesimos);
  return true;
}

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace


std::string TextoDoCampo(const Record& record, int indice) {
  const FieldDecl& campo = record.decl()->fields[indice];
  switch (campo.type) {
    case FieldType::kString:
      // STRING loses its trailing blanks; MEMO, DECIMAL, BYTE and LONG fall to the default case
      // and come out as TextAt gives them.
      return std::string(text::Clip(record.TextAt(indice)));
    case FieldType::kDate:
      return TextoData(record.IntegerAt(indice));
    case FieldType::kTime:
      return TextoHora(record.IntegerAt(indice));
    case FieldType::kReal: {
      char texto[64];
      // Without a format argument, to_chars writes the shortest text that reads back as the same
      // double, and 64 bytes hold any double.
      const auto fim = std::to_chars(texto, texto + sizeof texto, record.RealAt(indice));
      return std::string(texto, fim.ptr);
    }
    case FieldType::kBlob: {
      return text::HexLower(record.TextAt(indice));
    }
    default:
      return record.TextAt(indice);
  }
}

bool DefineCampoDoTexto(Record* record, int indice, std::string_view texto,
                        std::string* erro) {
  const FieldDecl& campo = record->decl()->fields[indice];
  bool ok = true;
  switch (campo.type) {
    case FieldType::kString:
    case FieldType::kMemo: {
      // UTF-8 is checked first so that characters, not bytes, are counted against the field's
      // size.
      if (!text::IsUtf8(texto)) {
        *erro = "texto que não é UTF-8";
        return false;
      }
      // A STRING's trailing blanks are removed before counting, so "ab   " fits a STRING(2); MEMO
      // text is kept as given.
      const std::string_view sem_brancos =
          campo.type == FieldType::kString ? text::Clip(texto) : texto;
      const int caracteres = CountCharacters(sem_brancos);
      // A size of 0 sets no length limit.
      if (campo.size > 0 && caracteres > campo.size) {
        *erro = "texto mais longo que o campo (" + std::to_string(caracteres) +
                " caracteres; cabem " + std::to_string(campo.size) + ")";
        return false;
      }
      ok = record->SetTextAt(indice, sem_brancos);
      break;
    }
    case FieldType::kByte:
    case FieldType::kLong: {
      std::int64_t numero = 0;
      if (!ParseInteger(texto, &numero)) {
        *erro = "não é um número inteiro: " + text::Quoted(texto);
        return false;
      }
      const bool byte = campo.type == FieldType::kByte;
      // BYTE takes 0..255 and LONG the signed 32-bit range, so -1 into a BYTE is refused rather
      // than wrapped.
      const std::int64_t minimo = byte ? 0 : INT32_MIN;
      const std::int64_t maximo = byte ? 255 : INT32_MAX;
      if (numero < minimo || numero > maximo) {
        *erro = std::string("número fora do intervalo de um ") + (byte ? "BYTE" : "LONG") + " (" +
                std::to_string(minimo) + " a " + std::to_string(maximo) + "): " +
                text::Quoted(texto);
        return false;
      }
      ok = record->SetIntegerAt(indice, numero);
      break;
    }
    case FieldType::kReal: {
      // strtod needs a terminated string, so the view is copied; the end pointer must reach the
      // copy's end, so "1.5x" fails, and infinities and NaN are refused.
      const std::string copia(texto);
      char* fim = nullptr;
      const double numero = std::strtod(copia.c_str(), &fim);
      if (copia.empty() || fim != copia.c_str() + copia.size() || !std::isfinite(numero)) {
        *erro = "não é um número: " + text::Quoted(copia);
        return false;
      }
      ok = record->SetRealAt(indice, numero);
      break;
    }
    case FieldType::kDecimal: {
      std::string canonico;
      std::string porque;
      // An empty text is stored as zero; ParseDecimal checks the text against the field's digits
      // and places and gives the canonical text to store.
      if (!ParseDecimal(texto.empty() ? std::string_view("0") : texto, campo.size,
                                campo.places, &canonico, &porque)) {
        *erro = "decimal inválido " + text::Quoted(texto) + ": " + porque;
        return false;
      }
      ok = record->SetTextAt(indice, canonico);
      break;
    }
    case FieldType::kDate: {
      std::int64_t dia = 0;
      // An empty text stores 0, meaning no date; LeData writes its own error text.
      if (!texto.empty() && !LeData(texto, &dia, erro)) return false;
      ok = record->SetIntegerAt(indice, dia);
      break;
    }
    case FieldType::kTime: {
      std::int64_t valor = 0;
      // An empty text stores 0, meaning no time; LeHora writes its own error text.
      if (!texto.empty() && !LeHora(texto, &valor, erro)) return false;
      ok = record->SetIntegerAt(indice, valor);
      break;
    }
    case FieldType::kBlob: {
      // Each byte takes two hex digits in either case: 0aFF gives the bytes 0x0A and 0xFF.
      if (texto.size() % 2 != 0) {
        *erro = "hexadecimal com número ímpar de dígitos";
        return false;
      }
      std::string bytes(texto.size() / 2, '\0');
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int alto = ValorHex(texto[2 * i]);
        const int baixo = ValorHex(texto[2 * i + 1]);
        if (alto < 0 || baixo < 0) {
          *erro = "não é hexadecimal: " + text::Quoted(texto.substr(2 * i, 2));
          return false;
        }
        bytes[i] = static_cast<char>(alto * 16 + baixo);
      }
      ok = record->SetTextAt(indice, bytes);
      break;
    }
  }
  // A setter that refuses the value leaves its reason in the record, and that becomes the error
  // text.
  if (!ok) *erro = record->error();
  return ok;
}

std::string NomeColuna(const TableDecl& decl, const FieldDecl& campo) {
  const std::string prefixo = decl.label + ":";
  // rfind at position 0 tests for the prefix: with label NFE, NFE:EMIT:CNPJ becomes EMIT:CNPJ, and
  // a name without the prefix stays whole.
  if (campo.name.rfind(prefixo, 0) == 0) return campo.name.substr(prefixo.size());
  return campo.name;
}

std::string CabecalhoCsv(const TableDecl& decl) {
  std::vector<std::string> nomes;
  // Fields are named in the same order in which RegistroCsv writes their values.
  for (const FieldDecl& campo : decl.fields) nomes.push_back(NomeColuna(decl, campo));
  return LinhaCsv(nomes);
}

std::string RegistroCsv(const Record& record) {
  std::vector<std::string> textos;
  const int campos = static_cast<int>(record.decl()->fields.size());
  for (int i = 0; i < campos; ++i) textos.push_back(TextoDoCampo(record, i));
  return LinhaCsv(textos);
}

}  // namespace tables
