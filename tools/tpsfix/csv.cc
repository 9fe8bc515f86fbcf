/*
 * Writes and reads CSV. LinhaCsv quotes a field only when it needs it. LeitorCsv reads one byte at
 * a time through Le, which counts line feeds. Each call to Proximo returns one record and
 * remembers the line it began on, for its messages.
 */
#include "tpsfix/csv.h"

namespace tpsfix {

std::string LinhaCsv(const std::vector<std::string>& campos) {
  std::string linha;
  for (std::size_t i = 0; i < campos.size(); ++i) {
    if (i > 0) linha += ',';
    const std::string& campo = campos[i];
    // Example: abc is written unchanged, a"b becomes "a""b", and an empty field is written as
    // nothing between the commas.
    if (campo.find_first_of(",\"\r\n") == std::string::npos) {
      linha += campo;
      continue;
    }
    linha += '"';
    for (char c : campo) {
      if (c == '"') linha += '"';
      linha += c;
    }
    linha += '"';
  }
  return linha + "\r\n";
}

int LeitorCsv::Le() {
  const int c = entrada_.get();
  // End of input becomes -1, so callers test c < 0. Bytes come from get as non-negative values.
  if (c == std::char_traits<char>::eof()) return -1;
  if (c == '\n') ++linha_atual_;
  return c;
}

bool LeitorCsv::Falha(const std::string& texto) {
  erro_ = "linha " + std::to_string(linha_atual_) + ": " + texto;
  return false;
}

bool LeitorCsv::Proximo(std::vector<std::string>* campos) {
  campos->clear();
  erro_.clear();
  if (inicio_) {
    inicio_ = false;
    // A byte order mark that some spreadsheets put in front of UTF-8.
    if (entrada_.peek() == 0xEF) {
      char marca[3] = {};
      entrada_.read(marca, 3);
      if (!(marca[0] == '\xEF' && marca[1] == '\xBB' && marca[2] == '\xBF')) {
        entrada_.clear();
        entrada_.seekg(0);
      }
    }
  }
  // Skip empty lines.
  int c = Le();
  while (c == '\n' || c == '\r') c = Le();
  if (c < 0) return false;
  // Taken after the blank lines are skipped, so it is the line where the record's text begins.
  linha_registro_ = linha_atual_;

  std::string campo;
  while (true) {
    if (c == '"') {
      // Quoted field: up to the closing quote; "" is one quote.
      while (true) {
        c = Le();
        if (c < 0) {
          return Falha("campo entre aspas sem as aspas finais (começa na linha " +
                       std::to_string(linha_registro_) + ")");
        }
        if (c == '"') {
          c = Le();
          if (c != '"') break;
        }
        campo += static_cast<char>(c);
      }
      // A CR after the closing quote is dropped, so CR LF ends the record.
      if (c == '\r') c = Le();
      if (c >= 0 && c != ',' && c != '\n') return Falha("texto depois das aspas que fecham um campo");
    } else {
      while (c >= 0 && c != ',' && c != '\n') {
        if (c == '"') return Falha("aspas no meio de um campo sem aspas");
        // A CR stays in an unquoted field unless an LF follows it.
        if (c == '\r') {
          const int seguinte = entrada_.peek();
          if (seguinte == '\n') {
            c = Le();
            break;
          }
        }
        campo += static_cast<char>(c);
        c = Le();
      }
    }
    campos->push_back(std::move(campo));
    campo.clear();
    // After a comma another field follows, even if it is empty. Example: "a,\n" gives ["a", ""].
    if (c == ',') {
      c = Le();
      continue;
    }
    return true;  // end of line or of the text
  }
}

}  // namespace tpsfix
