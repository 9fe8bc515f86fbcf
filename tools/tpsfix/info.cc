/*
 * Builds the text the table tool prints about a table. DescreveDeclaracao turns a declaration into
 * lines, one per field and one per key, with Tipo giving each field's type notation. MostraInfo
 * prints that text first, then opens the file through tables::Table to count its records, list
 * keys that are not built, and check its pages. Each finding goes to saida as soon as it is known,
 * so a failure partway through leaves everything before it printed.
 */
#include "tpsfix/info.h"

#include <vector>

#include "tables/field_text.h"
#include "tables/table.h"
#include "tpsfix/mensagens.h"

namespace tpsfix {
namespace {

// Gives the type as the declaration writes it: string and memo carry their size, decimal carries
// size and places, so size 9 with places 2 gives "DECIMAL(9,2)".
std::string Tipo(const tables::FieldDecl& campo) {
  switch (campo.type) {
    case tables::FieldType::kString: return "STRING(" + std::to_string(campo.size) + ")";
    case tables::FieldType::kByte: return "BYTE";
    case tables::FieldType::kLong: return "LONG";
    case tables::FieldType::kReal: return "REAL";
    case tables::FieldType::kDecimal:
      return "DECIMAL(" + std::to_string(campo.size) + "," + std::to_string(campo.places) + ")";
    case tables::FieldType::kDate: return "DATE";
    case tables::FieldType::kTime: return "TIME";
    case tables::FieldType::kMemo: return "MEMO(" + std::to_string(campo.size) + ")";
    case tables::FieldType::kBlob: return "BLOB";
  }
  // Reached only for a type value that none of the cases above covers.
  return "?";
}

}  // namespace

std::string DescreveDeclaracao(const tables::TableDecl& decl) {
  std::string texto = "Declaração: " + decl.label;
  if (!decl.catalogue_name.empty()) texto += " (catálogo: " + decl.catalogue_name + ")";
  texto += "\n";
  if (!decl.description.empty()) texto += "Descrição: " + decl.description + "\n";
  texto += "Registro: " + std::to_string(decl.record_bytes) + " bytes; senha do proprietário: " +
           (decl.password ? "sim" : "não") + "\n";
  texto += "Campos (" + std::to_string(decl.fields.size()) + "):\n";
  for (const tables::FieldDecl& campo : decl.fields) {
    texto += "  " + tables::NomeColuna(decl, campo) + " " + Tipo(campo);
    // A negative offset is left out of the line, while a field at offset 3 shows " @3".
    if (campo.offset >= 0) texto += " @" + std::to_string(campo.offset);
    texto += "\n";
  }
  texto += "Chaves (" + std::to_string(decl.keys.size()) + "):\n";
  for (const tables::KeyDecl& chave : decl.keys) {
    texto += "  " + chave.name + " (";
    for (std::size_t i = 0; i < chave.components.size(); ++i) {
      // A separator goes before every component but the first, so components A and B give "A, B".
      texto += (i > 0 ? ", " : "") + chave.components[i];
    }
    texto += ")";
    if (chave.primary) texto += " PRIMARY";
    if (chave.dup) texto += " DUP";
    if (chave.nocase) texto += " NOCASE";
    if (chave.opt) texto += " OPT";
    if (!chave.description.empty()) texto += " \"" + chave.description + "\"";
    texto += "\n";
  }
  return texto;
}

bool MostraInfo(const std::string& caminho, const tables::TableDecl& decl,
                const std::string& senha, std::ostream& saida, std::string* erro) {
  saida << "Arquivo: " << caminho << "\n" << DescreveDeclaracao(decl);
  tables::Table tabela;
  tabela.Point(decl, caminho);
  tabela.SetPassword(senha);
  // When the open fails, only the file name and the declaration have been written to saida.
  if (!tabela.OpenForReading()) {
    *erro = "não foi possível abrir " + caminho + ": " + DescreveErro(tabela.error());
    return false;
  }
  std::int64_t registros = 0;
  // A failed count is reported and does not end the report.
  if (tabela.Records(&registros)) {
    saida << "Registros: " << registros << "\n";
  } else {
    saida << "Registros: não foi possível contar\n";
  }
  // Keys left out by a load without keys whose rebuild failed: the file
  // reads, but a repeated value of a unique key may be in it.
  std::vector<std::string> faltam;
  // False means the list of missing keys could not be read; the flag is kept so the integrity line
  // below can say so.
  const bool chaves_lidas = tabela.MissingKeys(&faltam);
  if (!chaves_lidas) {
    saida << "Chaves não construídas: não foi possível verificar\n";
  } else if (!faltam.empty()) {
    saida << "Chaves não construídas (" << faltam.size() << "):";
    for (std::size_t i = 0; i < faltam.size(); ++i) saida << (i > 0 ? ", " : " ") << faltam[i];
    saida << " (reconstrua-as com tpsfix reindexa)\n";
  }
  // Pages are checked even when keys are missing; only damaged pages make the call fail.
  if (!tabela.CheckIntegrity()) {
    saida << "Integridade: danificado\n";
    *erro = caminho + " está danificado: " + DescreveErro(tabela.error());
    return false;
  }
  // Missing keys, or keys that could not be checked, still return true; this line only marks them.
  if (!chaves_lidas || !faltam.empty()) {
    saida << "Integridade: páginas ok, chaves não construídas\n";
  } else {
    saida << "Integridade: ok\n";
  }
  return true;
}

}  // namespace tpsfix
