// Field values as text, the way the table tool exports and imports them and
// the maintenance writes the records it removes:
// STRING and MEMO as their text without trailing blanks, BYTE and LONG in
// decimal, REAL in the shortest form that reads back the same, DECIMAL in
// its exact form ("-12.50"), DATE as yyyy-mm-dd, TIME as hh:mm:ss or
// hh:mm:ss.cc (hundredths), BLOB in hexadecimal; an empty DATE or TIME is 0
// (none).
#pragma once

#include <string>
#include <string_view>

#include "tables/declaration.h"
#include "tables/record.h"

namespace tables {

// Text of the field at indice of record.
std::string TextoDoCampo(const Record& record, int indice);

// Sets the field at indice from its text. Nothing is cut or wrapped: text
// longer than the field, a number out of the field's range, a date or time
// that does not exist, bytes that are not UTF-8 give false and *erro in
// Portuguese (without the field's name, which the caller adds).
bool DefineCampoDoTexto(Record* record, int indice, std::string_view texto,
                        std::string* erro);

// Field name as a CSV header shows it: the full name without "LABEL:".
std::string NomeColuna(const TableDecl& decl, const FieldDecl& campo);
// The CSV header of decl's records: every field's NomeColuna, CR LF included.
std::string CabecalhoCsv(const TableDecl& decl);
// One record as a CSV line: every field's TextoDoCampo, CR LF included.
std::string RegistroCsv(const Record& record);

}  // namespace tables
