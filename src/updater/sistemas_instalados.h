// The family's systems that Skyfetch knows by name: which of them are
// installed in a system folder, the record kept for each (QSYS), the version
// each reports when started with "versao=1", Skyfetch's own version file and
// the rule that decides that a system needs an update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/globais.h"
#include "runtime/utilitario.h"

namespace updater {

// One installed system. Version numbers are bytes, as the family stores
// them; every entry starts cleared, so what cannot be read stays 0.
struct Qsys {
  std::string sistema;            // display name ("Merivault", "Quorvist 3.x")
  std::uint8_t versao_master = 0; // the generation Skyfetch updates for this system
  bool atualizar = false;         // needs an update (set by the session)
  std::string label;              // code on the update service, name of its staging folder
  std::string item_versao;        // a second name (not read by the update)
  std::string executavel;         // file name at detection, full path once the session starts
  std::string ini;                // label + ".ini" (not read by the update)
  std::string zip;                // not filled
  std::string xml_versao;         // file name of the system's version file
  std::string xml_info;           // file name of its component list file on the service
  std::string instalador;         // file name of its installer (not read by the update)
  std::uint8_t versao = 0;        // installed version
  std::uint8_t release = 0;
  std::uint8_t compilacao = 0;
  std::uint8_t versao_www = 0;    // latest version the service knows
  std::uint8_t release_www = 0;
  std::uint8_t compilacao_www = 0;
  bool baixado = false;           // every component of the latest version is staged
  std::string versao_completa;    // not filled
  std::string pasta_versao_local; // staging folder of the latest version
  std::string xml_info_local;     // local path of the component list file
  std::string xml_info_remoto;    // address the component list file was last asked from
};

// A version as a version file gives it.
struct VersaoLida {
  std::uint8_t versao = 0;
  std::uint8_t release = 0;
  std::uint8_t compilacao = 0;
};

class SistemasInstalados {
 public:
  // glo gives the system and configuration folders.
  SistemasInstalados(const runtime::Globais& glo, runtime::Utilitario& util);

  // Finds the installed systems, in this order, the first that holds deciding:
  // "merivault.exe", "merivlt.exe" (Merivault alone), "quorvist.exe" (Quorvist,
  // and the monitor beside it when "merimon.exe" is there too), "merimon.exe"
  // (the monitor alone). Reads each one's version, and fills the query label
  // and version, the display name and the window title from the first entry.
  // False when no system was found.
  bool Detecta();
  // Detecta without the versions: finds the systems and starts none of
  // them, so that a run can find what it updates before it holds the
  // installation and read the versions only then (another run may be
  // rewriting the version files until it lets go).
  bool Encontra();
  // Each entry's version, read anew, and the query version from the first.
  void LeVersoes();
  // "Merivault 2.5.14, Merimon 1.0.4": the versions read, for the log.
  std::string TextoVersoes() const;
  // Adds the monitor's entry with its version.
  void AdicionaMonitor();
  // Starts the executable with "versao=1", waits for it and reads the version
  // file it wrote into the system folder or else into the configuration
  // folder. Nothing when the executable is missing or wrote no file.
  std::optional<VersaoLida> LeVersaoInstalada(std::string_view xml_versao,
                                              std::string_view executavel);

  std::vector<Qsys>& QSYS() { return qsys_; }
  const std::vector<Qsys>& QSYS() const { return qsys_; }
  // What the session's version query asks for: Merivault and the monitor by
  // display name, Quorvist by label; the version as "2.5.14".
  const std::string& rotulo_consulta() const { return rotulo_consulta_; }
  const std::string& versao_consulta() const { return versao_consulta_; }
  // The first system's name for the run ("Merivault", "Quorvist", "Merimon").
  const std::string& nome_exibicao() const { return nome_exibicao_; }
  // The Autoupdate window's title: "Merivault - Autoupdate", or the bare
  // caption when only the monitor is installed.
  const std::string& titulo_janela() const { return titulo_janela_; }

 private:
  // Fills the entry's version from its version file and adds it; the first
  // entry added also gives the query label and version.
  void Adiciona(Qsys sistema, const std::string& rotulo_consulta, const std::string& nome);
  bool ExisteNaPastaOriginal(std::string_view nome);

  const runtime::Globais& glo_;
  runtime::Utilitario& util_;
  std::vector<Qsys> qsys_;
  std::string rotulo_consulta_;
  std::string versao_consulta_;
  std::string nome_exibicao_;
  std::string titulo_janela_;
};

// A version read from a version file's text: the numbers of "versao",
// "release" and "compilacao"; a missing or non-numeric element gives 0.
VersaoLida LeTextoVersao(std::string_view texto);

// The seven lines of a version file, each ended by CR LF.
std::string TextoVersaoXml(int versao, int release, int compilacao);

// Writes Skyfetch's own version file (configuration folder + "versao.xml"),
// leaving no file when a write fails; true when it was written. The caller
// ends the program with exit code 0 either way.
bool EscreveVersaoXml(const runtime::Globais& glo, runtime::Utilitario& util);
// EscreveVersaoXml, then the end of the program with exit code 0.
runtime::Fim GravaVersaoXml(const runtime::Globais& glo, runtime::Utilitario& util);

// Whether an entry needs an update: its installed major version is the
// generation Skyfetch handles and the service's major version, and the
// service's release, or build at the same release, is greater. A newer
// generation on the service is never installed by Skyfetch.
bool PrecisaAtualizar(const Qsys& sistema);

}  // namespace updater
