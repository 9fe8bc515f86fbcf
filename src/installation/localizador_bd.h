// The database locator "ConfigBD.tps" in the base folder's "Dados": a record
// table whose first record names the configuration folder chosen for this
// installation. Opening it creates it when missing, converts a file an older
// release protected with the earlier owner password, and gives an empty one
// its first record. Any create, open or write failure is a fatal stop of the
// installation (Instalacao::ParadaFatal): the end is returned for the caller
// to hand up to main.
//
// The locator is only ever opened for one operation and closed again: other
// computers of the installation read it too.
#pragma once

#include <string>
#include <string_view>

#include "installation/instalacao.h"
#include "runtime/utilitario.h"
#include "tables/record.h"
#include "tables/table.h"

namespace installation {

class LocalizadorBD {
 public:
  LocalizadorBD(Instalacao& instalacao, runtime::Utilitario& util);

  // Opens the locator (creating or converting it, adding the first record
  // when it has none), lets its folder replace the configuration folder
  // unless the command line gave one, and closes it.
  runtime::Fim AplicaPasta();

  // Writes folder as the installation's configuration folder (EXTRA1 blank).
  // *erro is left empty when it was written; it gets the error number and
  // text ("35 Record Not Found") when the first record cannot be read or the
  // folder does not fit its field, and nothing is written then. A locator
  // that cannot be opened or written is a fatal stop.
  runtime::Fim GravaNovaPasta(std::string_view pasta, std::string* erro);

  // The earlier release's file, kept beside the converted one.
  static std::string CaminhoCopiaAntiga(std::string_view caminho_localizador);

 private:
  // Opens the table shared for reading and writing, creating or converting
  // it, and makes sure it holds a record. Stops the program on failure.
  runtime::Fim Abre();
  // Opens shared for reading and writing, trying again while another
  // program holds the file in a conflicting mode.
  bool AbreCompartilhado();
  // The open failed with "invalid data file": converts the file when the
  // earlier password opens it; anything else stops the program.
  runtime::Fim Converte();
  // Reads the first record in file order into *registro.
  bool LePrimeiro(tables::Record* registro);
  // Fatal stop with the table's error.
  runtime::Fim Falha(const tables::TableError& erro);
  // Fatal stop with a text of ours and the file.
  runtime::Fim FalhaArquivo(std::string_view texto, std::string_view arquivo);

  Instalacao& instalacao_;
  runtime::Utilitario& util_;
  tables::Table tabela_;
};

// The message of a locator failure: the engine's text, ": Erro ", the
// number, " - ", the number's text, " " and the file.
std::string MensagemErroLocalizador(const tables::TableError& erro);

}  // namespace installation
