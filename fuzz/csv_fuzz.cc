// The CSV reader that tpsfix imports with, and the reading of each field's
// text into a record as the import does it: any text under the usual limits
// and under small ones (so that the limits stop it), from memory and from a
// file as the import opens it (both read the same), records written back
// with LinhaCsv reading the same, and field texts that were accepted once
// reading back unchanged.
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"
#include "tables/csv.h"
#include "tables/declaration.h"
#include "tables/field_text.h"
#include "tables/record.h"

namespace {

// One field of every type, laid out as the dictionary lays out a table.
tables::TableDecl EveryType() {
  tables::TableDecl decl;
  decl.label = "FUZZ";
  const struct {
    const char* name;
    tables::FieldType type;
    int size;
    int places;
  } fields[] = {
      {"FUZZ:NOME", tables::FieldType::kString, 10, 0},
      {"FUZZ:FLAG", tables::FieldType::kByte, 0, 0},
      {"FUZZ:ID", tables::FieldType::kLong, 0, 0},
      {"FUZZ:VALOR", tables::FieldType::kReal, 0, 0},
      {"FUZZ:TOTAL", tables::FieldType::kDecimal, 15, 2},
      {"FUZZ:DATA", tables::FieldType::kDate, 0, 0},
      {"FUZZ:HORA", tables::FieldType::kTime, 0, 0},
      {"FUZZ:OBS", tables::FieldType::kMemo, 40, 0},
      {"FUZZ:FOTO", tables::FieldType::kBlob, 0, 0},
  };
  int offset = 0;
  for (const auto& f : fields) {
    tables::FieldDecl field;
    field.name = f.name;
    field.type = f.type;
    field.size = f.size;
    field.places = f.places;
    if (f.type != tables::FieldType::kMemo && f.type != tables::FieldType::kBlob) {
      field.offset = offset;
      offset += tables::FieldWidth(field);
    }
    decl.fields.push_back(field);
  }
  decl.record_bytes = offset;
  return decl;
}

// Every record of in; fails the run when the reader does not come to an end.
std::vector<std::vector<std::string>> ReadAll(std::istream& in, std::size_t size,
                                             tables::LimitesCsv limits, std::string* error) {
  tables::LeitorCsv reader(in, limits);
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  long last_line = 0;
  while (reader.Proximo(&fields)) {
    FUZZ_CHECK(!fields.empty());
    FUZZ_CHECK(reader.linha() > last_line);
    last_line = reader.linha();
    records.push_back(fields);
    // Each record takes at least one byte.
    FUZZ_CHECK(records.size() <= size);
  }
  *error = reader.erro();
  return records;
}

std::vector<std::vector<std::string>> ReadAll(const std::string& text, tables::LimitesCsv limits,
                                             std::string* error) {
  std::istringstream in(text);
  return ReadAll(in, text.size(), limits, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tables::TableDecl decl = EveryType();
  const std::string text(fuzz::Text(data, size));

  std::string error;
  const auto records = ReadAll(text, tables::LimitesCsv{}, &error);
  {
    static platform::testing::TempFolder folder;
    const std::string path = folder / "import.csv";
    FUZZ_CHECK(platform::WriteFile(path, text).ok());
    tables::ArquivoCsv file;
    std::string open_error;
    FUZZ_CHECK(file.Abre(path, tables::LimitesCsv{}, &open_error));
    std::string file_error;
    FUZZ_CHECK(ReadAll(file, size, tables::LimitesCsv{}, &file_error) == records);
    FUZZ_CHECK(file_error == error);
  }
  // Small limits: a record or a text over them ends the reading with an error.
  tables::LimitesCsv small;
  small.bytes_por_registro = 64;
  small.bytes_no_total = 512;
  std::string small_error;
  const auto within = ReadAll(text, small, &small_error);
  FUZZ_CHECK(size <= 512 || !small_error.empty());
  for (const std::vector<std::string>& fields : within) {
    std::size_t bytes = 0;
    for (const std::string& field : fields) bytes += field.size();
    FUZZ_CHECK(bytes <= 64);
  }

  tables::Record record(decl);
  for (const std::vector<std::string>& fields : records) {
    // Written back after a header, as the export writes, the record reads the same.
    if (!(fields.size() == 1 && fields[0].empty())) {
      std::string again_error;
      const auto again = ReadAll("h\r\n" + tables::LinhaCsv(fields), tables::LimitesCsv{}, &again_error);
      FUZZ_CHECK(again_error.empty());
      FUZZ_CHECK(again.size() == 2 && again[1] == fields);
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const int index = static_cast<int>(i % decl.fields.size());
      std::string why;
      if (!tables::DefineCampoDoTexto(&record, index, fields[i], &why)) {
        FUZZ_CHECK(!why.empty());
        continue;
      }
      // What the export writes of an accepted value is accepted again, unchanged.
      const std::string written = tables::TextoDoCampo(record, index);
      FUZZ_CHECK(tables::DefineCampoDoTexto(&record, index, written, &why));
      FUZZ_CHECK(tables::TextoDoCampo(record, index) == written);
    }
  }
  return 0;
}
