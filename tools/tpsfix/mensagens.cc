/*
 * Formats a table error as its number and text, adding the engine detail and the file name only
 * when each is present.
 */
#include "tpsfix/mensagens.h"

namespace tpsfix {

std::string DescreveErro(const tables::TableError& erro) {
  std::string texto = "erro " + std::to_string(erro.number) + " (" + erro.text + ")";
  if (!erro.driver_text.empty()) texto += ": " + erro.driver_text;
  if (!erro.file.empty()) texto += " - " + erro.file;
  return texto;
}

}  // namespace tpsfix
