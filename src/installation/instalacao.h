// Where the installation lives: the system folder, the base folder that holds
// the database locator, the configuration folder and the folders derived
// from it, the once-a-day check of the folder tree, the table file names,
// the installation identifier and the family's component executables.
//
// The steps are separate calls because the start-up runs them in its own
// order with dialogs in between. The database locator (a record table) and
// the general settings table are handled by the caller through the seams
// below: CaminhoLocalizador / RegistroLocalizadorInicial /
// AplicaPastaDoLocalizador and ConfigGAusente. A step that may stop the
// program says why and returns the end (runtime::Fim) for its caller to
// hand up to main.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "runtime/fim.h"
#include "runtime/globais.h"
#include "runtime/linha_comando.h"
#include "runtime/utilitario.h"

namespace installation {

// Command-line parameters by name ("pc" and "PC" are one parameter).
using runtime::MenorSemCaixa;
using runtime::ParametrosLinha;

// The record a new database locator gets.
struct RegistroLocalizador {
  std::string PastaConfiguracao;  // blank: use the default folder
  std::string Extra1;             // "ProgramData" when the base folder lies there
};

class Instalacao {
 public:
  // The start-up resolves the folders and names into glo; the clock gives
  // today for the daily check and the identifier.
  Instalacao(runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock,
             ParametrosLinha parametros);

  // --- System folder: where the programs run from -----------------------
  // porig, else po, else the folder of the running program.
  void DefinePastaOriginal();
  // True when the program must refuse to run from this folder: programs are
  // never installed inside ProgramData, which is for data.
  static bool PastaProibida(std::string_view pasta_original);

  // --- Base folder: where the database locator lives --------------------
  // The ProgramData folder: environment "ProgramData", else the system
  // folder's drive letter + ":\ProgramData"; blank when neither is known.
  std::string PastaProgramData() const;
  // Chooses and creates the base folder (with its "Dados") and sets the
  // ProgramData mark.
  void DefinePastaBase();
  // Base folder + "Dados/ConfigBD.tps".
  std::string CaminhoLocalizador() const;
  // What a locator without records gets: the base folder and "ProgramData"
  // when the ProgramData mark is set, else blank.
  RegistroLocalizador RegistroLocalizadorInicial() const;

  // --- Configuration folder: the installation's root --------------------
  // PastaConfiguracao, else pc, else the base folder (ProgramData mark),
  // else the system folder; one trailing separator removed.
  void DefinePastaConfiguracao();
  // The locator's folder replaces the configuration folder unless the folder
  // came from the command line or the locator's value is blank.
  void AplicaPastaDoLocalizador(std::string_view pasta_localizador);
  // Whether the configuration folder was given on the command line.
  bool PastaDaLinhaDeComando() const { return pasta_da_linha_; }

  // --- Data and local folders, computer and user names, settings files ---
  // Data folder = configuration folder + "Dados".
  void DefinePastaDados();
  // Whether the general settings table is missing from the data folder; the
  // caller then creates it and sets Globais::BaseNova.
  bool ConfigGAusente();
  // Computer and user names: cleaned, "@" removed, upper case; the computer
  // name cut to 50 characters.
  void DefineNomes();
  // The same from the names as the system reports them.
  void DefineNomes(std::string_view computador, std::string_view usuario);
  static std::string LimpaNome(std::string_view nome);
  // Local folder = data folder + "Local/" + computer + "/" + user. Ends the
  // program (exit code 1, said in a message) when the configuration folder
  // is blank.
  runtime::Fim DefinePastaLocal();
  // Local folder + "ConfigIL.tps"; "" while the local folder is not set.
  std::string ArquivoConfigLocal() const;
  // Data folder + "ConfigVer.tps".
  std::string ArquivoVersao() const;
  // The system's temporary folder without trailing punctuation, created when
  // missing; configuration folder + "tmp" when it cannot be had.
  void DefinePastaTemp();
  // "System/LEIA-ME.txt" under the configuration folder, written once.
  void GravaAviso();

  // The settings files the start-up reads and writes (local and
  // installation settings, conversion record, version file, process dates,
  // notice file) must
  // be readable settings files when present: a fatal stop names the first
  // that is not (a FIFO, a device, a file far too big or without line ends),
  // which would otherwise block the start-up or be rewritten as garbage.
  runtime::Fim VerificaArquivosIni();

  // Removes from the data folder and the local folder the work files that
  // killed starts left (settings and tables being written under a
  // temporary name), once their process is gone. Every start does it: a
  // start killed after the day's check would otherwise leave them there.
  void RemoveWorkFilesOfKilledStarts();

  // --- Daily check of the folder tree -----------------------------------
  // Runs when the day or the running version changed since the last check
  // recorded for this computer and user: creates the installation tree and
  // the local folder, removes obsolete program files, moves an old
  // per-installation local settings file in and records the check. Returns
  // whether it ran (the changed flag).
  bool VerificacaoDiaria();

  // --- Table file names of a period -------------------------------------
  // Fills Globais::ArquivosTabelas for the period given (year, month "7" or
  // "07"), else the period of chave_atual (the access key of the current
  // document), else today's; creates the month folder and removes stray and
  // obsolete files. Ends the program (exit code 1, said in a message) when
  // the configuration folder is blank.
  runtime::Fim DefineArquivosTabelas(std::string_view ano = {}, std::string_view mes = {},
                                     std::string_view chave_atual = {});
  // Year folder and month folder of a period under the data folder.
  std::string PastaAno(std::string_view ano) const;
  std::string PastaMes(std::string_view ano, std::string_view mes) const;

  // --- Installation identifier ------------------------------------------
  // Sets Globais::IdInstalacao: the one the data folder's settings hold,
  // else the local settings', else a new one, stored in the data folder; the
  // one stored there wins when computers start a new installation together.
  void DefineIdInstalacao();
  // A new identifier from the seed of this computer, user and moment.
  std::string NovoIdInstalacao();
  // A stored identifier as used: "{...}" of 38 characters loses its braces
  // and is turned to lower case; anything else is kept.
  static std::string NormalizaId(std::string_view id);

  // --- The family's component executables -------------------------------
  // Fills Globais::Componentes for every component of the family.
  void LocalizaComponentes();

  // --- Fatal stop -------------------------------------------------------
  // Writes the reason to the log "Sistema", with no dialog, and gives the
  // end with exit code 1.
  runtime::Fim ParadaFatal(std::string_view mensagem);

 private:
  std::string Parametro(std::string_view nome) const;
  std::string CaminhoPrograma() const;

  runtime::Globais& glo_;
  runtime::Utilitario& util_;
  platform::Clock& clock_;
  ParametrosLinha parametros_;
  bool pasta_da_linha_ = false;
};

}  // namespace installation
