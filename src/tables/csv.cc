/*
 * Writes records as CSV lines and reads them back byte by byte, with limits on each record and on
 * the whole text. LeitorCsv::Proximo pulls every byte through Le, which counts bytes and lines and
 * stops at either limit. FimOuLimite then turns the reason for stopping into an error or a plain
 * end. ArquivoCsv is an istream whose buffer reads a regular file in 64 KiB blocks and reports a
 * failed read as badbit, which Le sees.
 */
#include "tables/csv.h"

#include <streambuf>

#include "platform/input_file.h"

namespace tables {

std::string LinhaCsv(const std::vector<std::string>& campos) {
  std::string linha;
  for (std::size_t i = 0; i < campos.size(); ++i) {
    if (i > 0) linha += ',';
    const std::string& campo = campos[i];
    // A field with no comma, quote, CR or LF goes out as is; a,b is written as "a,b" and a"b as
    // "a""b".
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
  // Checked before each byte is read, so a record never grows past bytes_por_registro; excedido_
  // is set instead of reading the next byte.
  if (lidos_ - inicio_registro_ >= limites_.bytes_por_registro ||
      lidos_ >= limites_.bytes_no_total) {
    excedido_ = true;
    return -1;
  }
  const int c = entrada_.get();
  if (c == std::char_traits<char>::eof()) {
    // End of text and a read error both give -1; badbit, which the buffer sets on a failed read,
    // tells the error apart.
    if (entrada_.bad()) falha_leitura_ = true;
    return -1;
  }
  ++lidos_;
  // Only LF advances the line count, so a line ended by CR alone does not change the reported
  // line.
  if (c == '\n') ++linha_atual_;
  return c;
}

bool LeitorCsv::Falha(const std::string& texto) {
  erro_ = "linha " + std::to_string(linha_atual_) + ": " + texto;
  return false;
}

bool LeitorCsv::FimOuLimite() {
  if (falha_leitura_) return Falha("erro ao ler o CSV");
  if (!excedido_) return false;
  // Both limits set excedido_; whether the total was reached tells which one stopped the reading.
  if (lidos_ >= limites_.bytes_no_total) {
    return Falha("o CSV passa de " + std::to_string(limites_.bytes_no_total) +
                 " bytes (o limite de uma importação)");
  }
  return Falha("registro com mais de " + std::to_string(limites_.bytes_por_registro) +
               " bytes (começa na linha " + std::to_string(linha_registro_) +
               "): falta o fim de linha?");
}

bool LeitorCsv::Proximo(std::vector<std::string>* campos) {
  campos->clear();
  erro_.clear();
  // The byte order mark is looked for only on the first call.
  if (inicio_) {
    inicio_ = false;
    // A byte order mark that some spreadsheets put in front of UTF-8.
    if (entrada_.peek() == 0xEF) {
      char marca[3] = {};
      entrada_.read(marca, 3);
      // Three bytes that start with 0xEF but are not the UTF-8 mark are given back by rewinding to
      // the start, which needs a seekable stream such as ArquivoCsv.
      if (!(marca[0] == '\xEF' && marca[1] == '\xBB' && marca[2] == '\xBF')) {
        entrada_.clear();
        entrada_.seekg(0);
      } else {
        // The mark counts toward the total limit; inicio_registro_ is set after it, so it does not
        // count toward the first record.
        lidos_ += 3;
      }
    }
  }
  // Skip empty lines.
  inicio_registro_ = lidos_;
  int c = Le();
  // CR and LF bytes before a record are skipped, and the record's start moves past each one so
  // blank lines do not count toward its limit.
  while (c == '\n' || c == '\r') {
    inicio_registro_ = lidos_;
    c = Le();
  }
  if (c < 0) return FimOuLimite();
  // The record's line is the one holding its first byte that is not a line end.
  linha_registro_ = linha_atual_;

  std::string campo;
  while (true) {
    if (c == '"') {
      // Quoted field: up to the closing quote; "" is one quote.
      while (true) {
        c = Le();
        if (c < 0) {
          // When a limit or a read error stopped the reading, that is reported rather than a
          // missing closing quote.
          if (excedido_ || falha_leitura_) return FimOuLimite();
          return Falha("campo entre aspas sem as aspas finais (começa na linha " +
                       std::to_string(linha_registro_) + ")");
        }
        // A quote followed by another quote adds one quote; a quote followed by anything else
        // closes the field, leaving that byte in c.
        if (c == '"') {
          c = Le();
          if (c != '"') break;
        }
        campo += static_cast<char>(c);
      }
      // A CR after the closing quote is dropped so CR LF ends the record; if what follows is not
      // LF or a comma, the next check fails.
      if (c == '\r') c = Le();
      if (c >= 0 && c != ',' && c != '\n') return Falha("texto depois das aspas que fecham um campo");
    } else {
      while (c >= 0 && c != ',' && c != '\n') {
        if (c == '"') return Falha("aspas no meio de um campo sem aspas");
        // A CR is dropped only when LF follows it; a lone CR stays in the field's text.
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
    // A limit hit in the middle of a field discards the record read so far.
    if (excedido_ || falha_leitura_) return FimOuLimite();
    campos->push_back(std::move(campo));
    campo.clear();
    // A comma at the end of a line still gives a final empty field: a, reads as two fields.
    if (c == ',') {
      c = Le();
      continue;
    }
    return true;  // end of line or of the text
  }
}

// Reads a file through a buffer; seeks (to read a file again).
class ArquivoCsv::Leitura : public std::streambuf {
 public:
  Leitura(ArquivoCsv* dono) : dono_(dono) {}
  platform::InputFile& arquivo() { return arquivo_; }
  // An empty get area makes the next read call underflow, so no bytes buffered from an earlier
  // file remain.
  void Reinicia() { setg(buffer_, buffer_, buffer_); }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!arquivo_.is_open()) return traits_type::eof();
    // A negative count marks the owning stream bad, so LeitorCsv reports a read error rather than
    // a plain end.
    const std::int64_t n = arquivo_.Read(buffer_, sizeof(buffer_));
    if (n < 0) dono_->setstate(std::ios::badbit);
    if (n <= 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }
  pos_type seekoff(off_type deslocamento, std::ios::seekdir direcao, std::ios::openmode) override {
    if (!arquivo_.is_open()) return pos_type(off_type(-1));
    platform::SeekFrom origem = platform::SeekFrom::kStart;
    if (direcao == std::ios::cur) {
      origem = platform::SeekFrom::kCurrent;
      // The file is already past the buffered bytes not yet consumed, so they are subtracted to
      // seek from the stream's logical position; seekg(0) arrives through seekpos as an absolute
      // seek.
      deslocamento -= egptr() - gptr();  // read ahead into the buffer
    } else if (direcao == std::ios::end) {
      origem = platform::SeekFrom::kEnd;
    }
    const std::int64_t posicao = arquivo_.Seek(deslocamento, origem);
    if (posicao < 0) return pos_type(off_type(-1));
    // Every seek empties the buffer so the next read comes from the new position.
    setg(buffer_, buffer_, buffer_);
    return pos_type(posicao);
  }
  pos_type seekpos(pos_type posicao, std::ios::openmode modo) override {
    return seekoff(off_type(posicao), std::ios::beg, modo);
  }

 private:
  ArquivoCsv* dono_;
  platform::InputFile arquivo_;
  char buffer_[1 << 16];
};

// The stream starts bad so nothing is read before a successful Abre, which clears the state.
ArquivoCsv::ArquivoCsv() : std::istream(nullptr), leitura_(std::make_unique<Leitura>(this)) {
  rdbuf(leitura_.get());
  setstate(std::ios::badbit);  // until a file is open
}

ArquivoCsv::~ArquivoCsv() = default;

bool ArquivoCsv::Abre(const std::string& caminho, const LimitesCsv& limites, std::string* erro) {
  platform::InputFile& arquivo = leitura_->arquivo();
  // Opened without waiting: opening a FIFO for reading would wait for a writer.
  const platform::Status aberto = arquivo.Open(caminho);
  if (!aberto.ok()) {
    *erro = "não foi possível abrir " + caminho + ": " + aberto.text();
    return false;
  }
  if (!arquivo.regular()) {
    *erro = caminho + " não é um arquivo comum (uma pasta, um FIFO ou um dispositivo não são lidos)";
    arquivo.Close();
    return false;
  }
  // The total limit is checked against the file's size here, before any byte is read.
  if (static_cast<std::int64_t>(arquivo.size()) > limites.bytes_no_total) {
    *erro = caminho + " passa de " + std::to_string(limites.bytes_no_total) +
            " bytes (o limite de uma importação)";
    arquivo.Close();
    return false;
  }
  // Emptying the buffer and clearing the state lets a stream that was opened before start afresh.
  leitura_->Reinicia();
  clear();
  return true;
}

}  // namespace tables
