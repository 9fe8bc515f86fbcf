// Comma-separated values as RFC 4180 writes them: fields separated by ",",
// records ended by CR LF, a field quoted when it holds ",", a quote or a line
// break, quotes inside doubled. The reader also takes lines ended by LF alone
// and a UTF-8 byte order mark at the start.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace tables {

// One record as a line of CSV, CR LF included.
std::string LinhaCsv(const std::vector<std::string>& campos);

// How much a reader takes: a text without line ends, or one that never ends,
// stops with an error instead of filling the memory.
struct LimitesCsv {
  // One record, line ends included: far above any record of the family's
  // tables (memos of 15000 characters, BLOBs in hexadecimal).
  std::int64_t bytes_por_registro = 64LL << 20;
  // The whole text.
  std::int64_t bytes_no_total = 16LL << 30;
};

class LeitorCsv {
 public:
  explicit LeitorCsv(std::istream& entrada, LimitesCsv limites = {})
      : entrada_(entrada), limites_(limites) {}

  // Reads the next record into *campos. Empty lines are skipped. Returns
  // false at the end (erro() empty) or for malformed text (erro() says what
  // and where: a quote inside an unquoted field, text after a closing quote,
  // a quoted field that never ends, a record or a text over its limit).
  bool Proximo(std::vector<std::string>* campos);

  // Line on which the record read last begins (1 for the first line).
  long linha() const { return linha_registro_; }
  const std::string& erro() const { return erro_; }

 private:
  int Le();  // next byte, or -1 at the end
  bool Falha(const std::string& texto);
  // False at the end of the text; with erro() when a limit stopped it.
  bool FimOuLimite();

  std::istream& entrada_;
  LimitesCsv limites_;
  std::int64_t lidos_ = 0;            // bytes read from the text
  std::int64_t inicio_registro_ = 0;  // bytes read before the current record
  bool excedido_ = false;             // Le() stopped at a limit
  bool falha_leitura_ = false;        // the text could not be read to its end
  long linha_atual_ = 1;
  long linha_registro_ = 0;
  bool inicio_ = true;
  std::string erro_;
};

// A CSV file opened for reading. Only a regular file is read: a FIFO or a
// device would make a reader wait or read without end. A read error sets the
// stream's badbit, which LeitorCsv reports.
class ArquivoCsv : public std::istream {
 public:
  ArquivoCsv();
  ~ArquivoCsv() override;
  ArquivoCsv(const ArquivoCsv&) = delete;
  ArquivoCsv& operator=(const ArquivoCsv&) = delete;

  // Opens caminho; false with *erro for a missing or unreadable file, one
  // that is not a regular file, or one over limites.bytes_no_total.
  bool Abre(const std::string& caminho, const LimitesCsv& limites, std::string* erro);

 private:
  class Leitura;
  std::unique_ptr<Leitura> leitura_;  // the stream's buffer
};

}  // namespace tables
