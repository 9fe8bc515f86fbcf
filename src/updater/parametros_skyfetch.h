// What one Skyfetch run is told on its command line, and the folders it works
// in: the system folder it updates, the configuration and data folders, the
// update folder it runs from and the staging folder of a system version.
#pragma once

#include <string>
#include <vector>
#include <string_view>

#include "runtime/linha_comando.h"
#include "platform/minisign.h"
#include "runtime/utilitario.h"

namespace updater {

// The switches of the HTTP client's own debug logging ("/netall" ...).
struct HttpDebugSwitches {
  bool no_log = false;           // "/netnolog"
  bool talk_log = false;         // "/nettalklog"
  bool talk_log_errors = false;  // "/nettalklogerrors"
  bool errors = false;           // "/neterrors"
  bool all = false;              // "/netall"
};

// Every value is clipped; a value that is blank once clipped counts as missing.
struct ParametrosSkyfetch {
  std::string pasta_original;      // system folder: po, porig, current or executable's folder
  std::string pasta_configuracao;  // pc, pastaconfiguracao, else the system folder
  std::string pasta_dados;         // pd, pastadados, else configuration folder + "/dados"
  std::string local;               // staging folder to install from; "" when not local mode
  std::string sul;                 // label whose version file local mode reads (<= 50 characters)
  char display = '1';              // '1' shows the window; any other character hides it
  bool manual = false;             // a person asked for the run ("1" as text)
  bool versao = false;             // write the own version file and end
  bool terminar_instalacao = false;  // this is the copy that finishes a self-update
  bool run_debug = false;          // development switch
  bool svc = false;                // service mode: no message boxes
  HttpDebugSwitches http_debug;
  // The public keys whose signatures make a component list (and Skyfetch's
  // own archive) trusted.
  std::vector<platform::minisign::PublicKey> chaves_confiaveis;
  // Lists must be signed: some key was configured, even one that does not
  // read (a mistyped key refuses every list rather than turning the check
  // off). Without: lists are taken unverified, as before keys.
  bool exige_assinatura = false;

  // System folder + "/tmp/update": where Skyfetch runs from and copies itself to.
  std::string PastaAtualizacao() const;
  // Where one version of a system is staged: configuration folder +
  // "/tmp/update/" + label + "/" + version + "/" + release + "/" + build.
  std::string PastaVersao(std::string_view label, int versao, int release,
                          int compilacao) const;
};

// Reads the parameters from the command line. A missing system folder is the
// current directory when it holds "skyfetch.exe" (Skyfetch started by hand
// from the system folder), else the folder of the running executable; util
// answers whether that file exists (names without regard to letter case).
ParametrosSkyfetch LeParametrosSkyfetch(const runtime::LinhaDeComando& linha,
                                        runtime::Utilitario& util);
// The same with the current directory and the executable's path given.
ParametrosSkyfetch LeParametrosSkyfetch(const runtime::LinhaDeComando& linha,
                                        runtime::Utilitario& util,
                                        std::string_view pasta_atual,
                                        std::string_view executavel);

// Creates system folder + "/dados" and the data folder when missing, and the
// update folder. True when all of them exist afterwards; a failure leaves its
// reason in the last error and the start-up goes on.
bool CriaPastasSkyfetch(const ParametrosSkyfetch& parametros, runtime::Utilitario& util);

}  // namespace updater
