// Comma-separated values as RFC 4180 writes them: fields separated by ",",
// records ended by CR LF, a field quoted when it holds ",", a quote or a line
// break, quotes inside doubled. The reader also takes lines ended by LF alone
// and a UTF-8 byte order mark at the start.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tpsfix {

// One record as a line of CSV, CR LF included.
std::string LinhaCsv(const std::vector<std::string>& campos);

class LeitorCsv {
 public:
  explicit LeitorCsv(std::istream& entrada) : entrada_(entrada) {}

  // Reads the next record into *campos. Empty lines are skipped. Returns
  // false at the end (erro() empty) or for malformed text (erro() says what
  // and where: a quote inside an unquoted field, text after a closing quote,
  // a quoted field that never ends).
  bool Proximo(std::vector<std::string>* campos);

  // Line on which the record read last begins (1 for the first line).
  long linha() const { return linha_registro_; }
  const std::string& erro() const { return erro_; }

 private:
  int Le();  // next byte, or -1 at the end
  bool Falha(const std::string& texto);

  std::istream& entrada_;
  long linha_atual_ = 1;
  long linha_registro_ = 0;
  bool inicio_ = true;
  std::string erro_;
};

}  // namespace tpsfix
