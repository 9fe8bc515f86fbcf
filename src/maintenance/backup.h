// A backup of the database, made by the family's monitor program: it is
// started on the installation, asked through the signal "backup.mon", and
// the backup folder is watched until a new backup file appears. The user is
// told which file it was, or that none came in time.
#pragma once

#include <string>

#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "ui/ui.h"

namespace maintenance {

// Outcome of a backup.
struct ResultadoBackup {
  bool criado = false;          // a new backup file appeared in time
  std::string arquivo;          // its name in the backup folder; empty when none came
  bool pasta_ausente = false;   // the backup folder did not exist when the wait ended
};

class Backup {
 public:
  // How long the backup waits: this many looks at the folder, pausa_segundos
  // apart (the monitor takes seconds to write a backup).
  static constexpr int kVerificacoes = 10;
  static constexpr double kPausaPadrao = 3.0;

  // glo gives the configuration folder and the monitor's executable; util
  // waits (yielding to the event loop), writes the signal and shows the
  // outcome (nothing in service mode); ui shows the busy pointer.
  Backup(const runtime::Globais& glo, runtime::Utilitario& util, ui::Ui& ui,
         double pausa_segundos = kPausaPadrao);

  // Starts the monitor, asks it for a backup and waits for the new file.
  ResultadoBackup Executa();

 private:
  const runtime::Globais& glo_;
  runtime::Utilitario& util_;
  ui::Ui& ui_;
  double pausa_segundos_;
};

}  // namespace maintenance
