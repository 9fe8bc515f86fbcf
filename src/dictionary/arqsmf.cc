// ARQSMF, the process semaphore's process table: one row per running
// background process of the family, with its heartbeat. The semaphore class
// opens it for the length of one operation at a time, under the folder its
// caller gives (by default the data folder), so the location here is only
// that default.

#include "dictionary/campos.h"
#include "dictionary/declaracoes.h"

namespace dictionary {

const tables::TableDecl& DeclaracaoArqSmf() {
  static const tables::TableDecl decl{
      .label = "ARQSMF",
      .catalogue_name = "",  // the maintenance leaves this file alone
      .file_name = "ArqSmf.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 363,
      .password = true,
      .description = "Running background processes: name, last heartbeat, description, who runs it, time-out and whether a general process may stop it.",
      .fields = {
          String("ARQSMF:SEMAFORO", 100, 0),  // lower case, blanks as "_"
          Date("ARQSMF:DATASEMAFORO", 100),
          Time("ARQSMF:HORA", 104),
          String("ARQSMF:OBS", 100, 108),
          String("ARQSMF:USUARIO", 150, 208),
          Long("ARQSMF:TIMEOUT", 358),  // minutes after the last heartbeat
          Byte("ARQSMF:PODEINTERROMPER", 362),
      },
      .keys = {
          // Unique: a second process under the same name gets a duplicate key.
          {.name = "ARQSMF:PK_SEMAFORO",
           .components = {"ARQSMF:SEMAFORO"},
           .nocase = true, .primary = true},
      },
  };
  return decl;
}

}  // namespace dictionary
