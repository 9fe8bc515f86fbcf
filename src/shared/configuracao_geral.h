// The general settings table "ConfigG.tps" of the data folder at start-up:
// made empty when a new database has none (which marks the database as new),
// and the monitor's local-folder setting that a new database starts with.
#pragma once

#include <string>

#include "shared/globais.h"
#include "shared/utilitario.h"

namespace shared {

class ConfiguracaoGeral {
 public:
  ConfiguracaoGeral(Globais& glo, Utilitario& util);

  // Data folder + "ConfigG.tps".
  std::string Caminho() const;

  // When the table is missing: sets Globais::BaseNova and creates it empty
  // (with the data folder when that is missing too).
  // False when it had to be created and could not be (the last error says
  // why); the database still counts as new then.
  bool CriaSeAusente();

  // Unless the program is Quorvist: looks up the group "*CFG MONITOR",
  // variable "veltrixpastalocal", and in a new database adds it with "1"
  // when missing. An existing database is only read. False when the table
  // could not be opened or written (the last error says why).
  bool GaranteMonitorPastaLocal();

 private:
  Globais& glo_;
  Utilitario& util_;
};

}  // namespace shared
