// The shared utility object, one per program: the last error through which
// every file operation reports, waits that yield to the event loop, drive
// types and folder paths, file operations with retries, shell commands run
// through generated command files, daily logs and crash markers, message
// boxes and the program's end (given back as a Fim, never done here).
//
// Operations return true/false and leave a Portuguese text in the last error;
// none throws and none shows a message unless it is a dialog operation.
// Paths may hold the placeholders "@pasta_configuracao@" and
// "@pasta_original@"; every file operation expands them first.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/file_system.h"
#include "platform/lock_file.h"
#include "platform/status.h"
#include "runtime/fim.h"
#include "runtime/globais.h"
#include "ui/ui.h"

namespace runtime {

class Utilitario {
 public:
  // The settings are read, never written: the start-up resolves them and the
  // utility follows (its logs go to the configuration folder as it stands).
  // Every file call, wait and question to the system goes through env.
  Utilitario(const Globais& glo, platform::Env& env, ui::Ui& ui);

  // The machine this program runs on, for the modules that reach it through
  // the utility object.
  platform::Env& env() const { return env_; }

  // --- Last error, waits, drives, folders -------------------------------
  void DefineErro(std::string_view text);  // stored clipped, at most 2000 characters
  std::string UltimoErro() const;
  // Waits seconds, yielding to the event loop; with a file, returns one
  // second after that file appears.
  void Espera(double seconds, std::string_view arquivo = {});
  // Serves the event loop once, without pausing: for a loop whose own wait
  // is elsewhere (a transfer waiting on its socket).
  void Yield() { ui_.Yield(); }
  // "Indeterminado", "Inválido", "Removível", "Fixo", "Rede", "CD-ROM", "Ram".
  std::string TipoUnidade(std::string_view path);
  std::string NormalizaPasta(std::string_view path);
  bool RemovePasta(std::string_view path);

  // --- Folder operations of the installation ----------------------------
  // Trims leading blanks and line feeds and expands the placeholders.
  std::string ExpandePastas(std::string_view path) const;
  bool ExisteArquivo(std::string_view path);   // file or folder
  bool CriaCaminho(std::string_view path);     // every missing level
  // CriaCaminho for a folder a write goes into next: the write says it when
  // the folder could not be made, with the reason that counts.
  void GaranteCaminho(std::string_view path) { (void)CriaCaminho(path); }
  // The levels CriaCaminho creates, the shortest first. The root is never a
  // level ("C:\", "/"), nor the server and share of a network path
  // ("\\srv\share\..." or "//srv/share/...").
  static std::vector<std::string> NiveisDoCaminho(std::string_view path);
  bool PastaAcessivel(std::string_view folder);
  // Whether a file can be written in folder: the folder probe is written,
  // read back and removed. False with the system's reason in the last error;
  // a refusal that waiting cannot change (permissions, a read-only file
  // system, a file in the way) is not tried again.
  bool PastaGravavel(std::string_view folder);

  // --- File operations --------------------------------------------------
  // Runs a sh command line through a command file in the temp folder and
  // polls its result for up to 30 s; true when it exited with code 0.
  bool ExecutaComando(std::string_view command);
  // Starts a program from its own folder, where it finds its files. With
  // espera, waits for its end, yielding as Espera does; *codigo is then its
  // exit code (0 when its end went unrecorded, or when not waited for). The
  // start's failure is returned. codigo may be null when not wanted.
  platform::Status ExecutaPrograma(const std::string& executavel, const std::string& parametros,
                                   bool espera, int* codigo);
  // ExecutaPrograma for a program this one starts and leaves to run, whose
  // start changes nothing of this program's own work (the monitor started
  // again, the temporary copy that takes the run over): a start that fails
  // goes to the log log_number with its reason, and the work goes on.
  void IniciaPrograma(const std::string& executavel, const std::string& parametros,
                      int log_number);
  std::string UltimaSaida() const;  // at most 1999 characters
  // A folder as destination receives the file under its own name; a source
  // with "*" or "?" is CopiaArquivos. A failed copy leaves the old
  // destination as it was.
  // A full disk ends the attempts at once: it is no file in use.
  bool CopiaArquivo(std::string_view source, std::string_view destination);
  // The system error code of the last failed single-file copy's last
  // attempt (platform::kDiskFull, ...); 0 after a copy that succeeded.
  int CodigoUltimaCopia() const { return codigo_copia_; }
  bool CopiaArquivos(std::string_view mask, std::string_view destination_folder);
  int UltimaContagem() const { return ultima_contagem_; }
  bool ExcluiArquivo(std::string_view path);
  // ExcluiArquivo for a file the caller no longer wants (a partial
  // download, an archive once extracted, a list that was refused, a
  // signal whose work is over): whether
  // it went changes nothing for the caller, and what stays is a leftover
  // that is checked again before anything uses it.
  void DescartaArquivo(std::string_view path) { (void)ExcluiArquivo(path); }
  bool EhPasta(std::string_view path);
  // One folder level; parent is the level processed just before (may be empty).
  bool CriaNivelPasta(std::string_view level, std::string_view parent);

  // --- Logs, crash markers, locks ---------------------------------------
  int RegistraLog(std::string_view name, std::string_view complement = {});
  // Whether the record reached the file (the last error is left alone).
  [[nodiscard]] bool GravaLog(std::string_view text, int log_number);
  // GravaLog for a line about work that goes on either way. A log line is
  // the report of last resort: one that cannot be written has nowhere else
  // to go, and the work it tells of is not undone for it.
  void AnotaLog(std::string_view text, int log_number) { (void)GravaLog(text, log_number); }
  // Nothing to close: GravaLog opens the file for each record and closes it
  // again, so that other programs and computers append to the same log in
  // between. Kept for the callers that end their use of a log with it (the
  // maintenance run does).
  void FechaLog(int log_number) { (void)log_number; }
  std::string CaminhoLog(int log_number);  // today's file of the log
  void MarcaJanela(const ui::WindowInfo& window);
  void DesmarcaJanela();
  // Named in-process locks (2: the log files; 1: an archive job). Trava
  // waits up to a minute for the lock, yielding to the event loop, and then
  // takes it even when it is still held. In this one-threaded program the
  // holder can only be code further down the same stack (a log write whose
  // retry pause let a timer write to the log too), which cannot release it
  // while the waiter runs: the wait always ends at the minute. It is dead
  // weight kept as the family's programs behave; the bound is what stops a
  // nested taker from waiting forever.
  void Trava(int lock_number);
  void Libera(int lock_number);
  // Takes the lock file at path, trying again every tenth of a second
  // (waiting as Espera does) for up to max_seconds: what
  // platform::LockFile::TryAcquire said the last time.
  platform::Status WaitForLock(platform::LockFile& lock, std::string_view path,
                               double max_seconds);

  // --- Dialogs and the end ----------------------------------------------
  // Shows a message box; 0 in service mode without showing anything.
  int MostraMensagem(std::string_view text, std::string_view caption,
                     ui::Icon icon = ui::Icon::kExclamation, int buttons = ui::kButtonOk,
                     int default_button = 0);
  // A message with the OK button alone, whose answer says nothing.
  void Avisa(std::string_view text, std::string_view caption,
             ui::Icon icon = ui::Icon::kExclamation) {
    (void)MostraMensagem(text, caption, icon);
  }
  // The same with custom buttons ("Tentar|Criar Pasta|Sair"): 1..n, 0 in service mode.
  int Pergunta(std::string_view text, std::string_view caption, ui::Icon icon,
               std::string_view custom_buttons, int default_button = 0);
  // Shows message (unless blank or in service mode) and gives the end of
  // the program with exit_code, for the caller to return up to main.
  Fim Encerra(int exit_code, std::string_view message);
  // Shows the fatal-error window (not in service mode), then Encerra.
  Fim ErroFatal(std::string_view message, int exit_code);
  // MD5 of the text without its trailing blanks, in hex.
  std::string Md5(std::string_view text);

 private:
  struct RegistroLog {
    std::string nome;         // lower case, at most 100 characters
    std::string complemento;  // lower case, at most 100 characters; may be empty
  };

  // One file into destination (a file path); the mask test of CopiaArquivo
  // is not repeated, so a file whose name holds "*" or "?" is copied as it is.
  bool CopiaUmArquivo(std::string_view source, std::string_view destination);
  // Writes source's bytes to a new name in the destination's folder and
  // renames it over the destination: the old destination stays whole until
  // the new one is complete.
  platform::Status CopiaSegura(const std::string& source, const std::string& destination);
  // The temp folder of the command files.
  std::string PastaTemporaria() const;
  // Appends the records to the log file, retrying as the log open does.
  bool EscreveLog(const std::string& path, const std::string& records);
  // Creates a folder below the configuration folder ("tmp", "tmp/crash")
  // without touching the last error.
  void GaranteSubpasta(std::string_view relative);

  const Globais& glo_;
  platform::Env& env_;
  platform::Clock& clock_;
  ui::Ui& ui_;
  platform::FileSystem& fs_;
  std::string ultimo_erro_;
  std::string ultima_saida_;
  int ultima_contagem_ = 0;
  int codigo_copia_ = 0;
  std::vector<RegistroLog> logs_;
  std::map<int, bool> travas_;              // lock number -> taken
  std::vector<std::string> marcadores_;     // crash markers of the open marked windows, innermost last
};

}  // namespace runtime
