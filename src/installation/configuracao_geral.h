// The general settings table "ConfigG.tps" of the data folder at start-up,
// through which a new database is recognised, and the monitor's
// local-folder setting that a new database starts with.
//
// A new database gets its table last, with that setting in it, once
// everything else a new database needs has been written: a start that is
// interrupted before leaves no table, so the next start still takes the
// database for new and finishes it.
#pragma once

#include <string>

#include "runtime/globais.h"
#include "runtime/utilitario.h"

namespace installation {

class ConfiguracaoGeral {
 public:
  ConfiguracaoGeral(runtime::Globais& glo, runtime::Utilitario& util);

  // Data folder + "ConfigG.tps".
  std::string Caminho() const;

  // Sets Globais::BaseNova when the table is missing, or when it holds no
  // record while conversion 0 is not recorded either (what an interrupted
  // first start of an earlier release left); creates the data folder of a
  // new database when it is missing. False when that folder could not be
  // created (the last error says why).
  bool DefineBaseNova();

  // Unless the program is Quorvist: looks up the group "*CFG MONITOR",
  // variable "veltrixpastalocal", and in a new database whose table exists
  // adds it with "1" when missing. An existing database is only read; a new
  // one without its table gets the setting with the table (ConcluiBaseNova).
  // False when the table could not be opened or written (the last error
  // says why).
  bool GaranteMonitorPastaLocal();

  // In a new database, after everything else it needs was written: creates
  // the table with its monitor setting (none for Quorvist). When another
  // computer made it meanwhile, that one is kept and gets the setting as in
  // GaranteMonitorPastaLocal. False with the last error when it could not
  // be made; the next start then takes the database for new again.
  bool ConcluiBaseNova();

 private:
  // Whether the program keeps the monitor setting (all but Quorvist).
  bool ComMonitor() const;

  runtime::Globais& glo_;
  runtime::Utilitario& util_;
};

}  // namespace installation
