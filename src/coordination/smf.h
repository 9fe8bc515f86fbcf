// The process semaphore: long background functions of the family's programs,
// on one computer or several sharing a folder, register in a shared process
// table (one row per running process, with a heartbeat) so that two of them
// never run the same function at once and none runs while the general process
// ("geral", a function that needs the database alone) is at work. A general
// process may ask the processes that allow it to stop, through stop-request
// files. Nothing is shared in memory; everything goes through the table, the
// stop-request files, the monitor signals and crash markers.
//
// Calling order: construct, set the attributes, Inicializa; when it succeeds
// call Atualiza between units of work and stop when it returns false;
// Finaliza at the end in every case. Every failing step leaves its reason in
// Erro(); nothing is ever shown to the user here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "coordination/controle_monitor.h"
#include "platform/clock.h"
#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "tables/record.h"
#include "tables/table.h"
#include "ui/ui.h"

namespace coordination {

// Whole minutes from a heartbeat (day number data, time value hora) to now,
// as the abandoned-row cleaning counts them: the same day by plain difference
// (negative when the heartbeat lies ahead of the clock), yesterday through
// midnight, any other day 99999.
std::int64_t MinutosDesdeBatida(std::int32_t hoje, std::int32_t agora, std::int32_t data,
                                std::int32_t hora);

class Smf {
 public:
  // Manual comes from the command line (glo.Parametros, "manual=1"); the
  // clock dates the heartbeats, the UI shows the wait window and yields.
  Smf(const runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock, ui::Ui& ui);
  ~Smf();
  Smf(const Smf&) = delete;
  Smf& operator=(const Smf&) = delete;

  // --- Attributes (setters normalise) -----------------------------------
  // Clipped; empty becomes the current directory; then the folder
  // normalisation of the utility object. Kept whole: a folder of more than
  // 2000 characters is refused by Inicializa.
  void PastaSemaforo(std::string_view pasta);
  // Leading blanks and line feeds and trailing blanks removed, lower case,
  // blanks as "_": "Geral" is stored as "geral".
  void NomeSemaforo(std::string_view nome);
  // Left-justified, clipped, lower case; rewritten into the crash marker when
  // the process is registered.
  void DescricaoSemaforo(std::string_view descricao);
  void TimeOut(std::int32_t minutos) { timeout_ = minutos; }
  void PodeInterromper(int valor) { pode_interromper_ = valor != 0; }
  void EsperaAbrir(int valor) { espera_abrir_ = valor != 0; }
  void VerificaMonitor(int valor) { verifica_monitor_ = valor != 0; }

  const std::string& PastaSemaforo() const { return pasta_; }
  const std::string& NomeSemaforo() const { return nome_; }
  const std::string& DescricaoSemaforo() const { return descricao_; }
  std::int32_t TimeOut() const { return timeout_; }
  int Manual() const { return manual_; }
  bool Registrado() const { return registrado_; }
  const std::string& SemaforosFechados() const { return semaforos_fechados_; }
  const std::string& ArquivoCrash() const { return arquivo_crash_; }
  // The last error, clipped.
  std::string Erro() const;

  // --- Operations --------------------------------------------------------
  // Registers the process; true when its row was added. A refused object
  // keeps its error and refuses every later call.
  bool Inicializa();
  // The heartbeat: false means stop now (shutdown or reserved database, a
  // stop request, the row could not be kept). Writes the table at most once
  // per clock minute unless the description changed.
  bool Atualiza();
  // Unregisters: the row, the own stop request, "inativo.mon" of a general
  // process and the crash marker go. Always safe to call.
  void Finaliza();
  // Stop-request file of a process (empty name: this one).
  std::string ArquivoParada(std::string_view nome = {}) const;
  // Asks the named process to stop; nothing for a blank name.
  void SolicitaParada(std::string_view motivo, std::string_view nome);

 private:
  bool EhGeral() const;
  void DefineErro(std::string_view texto);
  // Fails with its error text when the attributes cannot register a process.
  bool ValidaAtributos();

  // The process table (smf_tabela.cc): opened shared for one operation.
  bool AbreTabela();
  // After AbreTabela failed: another open held the table at that moment (a
  // commit, a key rebuild), so trying again may succeed.
  bool TabelaOcupada() const;
  void FechaTabela();
  void CriaTabela(const std::string& caminho);
  void DescartaTabela(const std::string& caminho, std::uint64_t inode_falhou);
  void LimpaExpirados();
  bool PodeIniciar();
  // PodeIniciar's refusal when the table could not be read: tried again.
  bool FalhaLeitura();
  void InterrompeProcessos();
  // Adds this process's row, registered since hoje at agora.
  bool Adiciona(std::int32_t hoje, std::int32_t agora);
  // The lock a registration of this computer holds while its process runs,
  // beside the table: one file per registration, named after its name, the
  // computer and the start its row records ("dd/mm/yyyy", "hh:mm:ss").
  std::string ArquivoVida(std::string_view nome, std::string_view data,
                          std::string_view hora) const;
  // Whether registro_ is a row that a process of this computer registered
  // with its lock and that process is gone: the lock file is there and free
  // (it goes then). A row of another computer, or of a program that takes
  // no such lock (the family's other programs), cannot be judged: false.
  bool DonoMortoNesteComputador();
  // A row by name into registro_; false with the engine's error otherwise.
  bool BuscaProcesso(std::string_view nome);
  std::string LinhaFechado() const;  // description + " por " + who, of registro_

  // The wait window (smf_espera.cc).
  void PassoEspera();
  void FechaJanelaEspera();

  void GravaCrash();
  void RemoveArquivo(const std::string& caminho);

  const runtime::Globais& glo_;
  runtime::Utilitario& util_;
  platform::Clock& clock_;
  ui::Ui& ui_;
  ControleMonitor monitor_;
  tables::Table tabela_;
  tables::Record registro_;

  std::string pasta_;                  // PastaSemaforo (Inicializa refuses over 2000 characters)
  std::string nome_;                   // NomeSemaforo, at most 100
  std::string descricao_;              // DescricaoSemaforo, at most 100
  std::int32_t timeout_ = 3;           // minutes; also how long Inicializa keeps trying
  bool pode_interromper_ = false;      // a general process may stop this one
  bool espera_abrir_ = false;          // wait for blocking processes instead of failing
  bool verifica_monitor_ = true;       // consult the monitor check
  int manual_ = 0;                     // the wait window is visible
  std::string erro_;                   // at most 400 characters
  std::string semaforos_fechados_;     // blocking processes, CR LF between lines, at most 500
  bool registrado_ = false;            // this object has added its row
  std::string arquivo_crash_;          // this process's crash marker
  std::string caminho_vida_;           // the lock this registration holds (see smf.cc)

  std::int32_t ultima_data_ = 0;       // what the last due heartbeat wrote
  std::int32_t ultima_hora_ = 0;
  std::string ultima_descricao_;
  bool interrompeu_outros_ = false;    // a general process saw all others vanish
  bool processo_semelhante_ = false;   // the blocking row has this process's name
  bool leitura_falhou_ = false;        // PodeIniciar could not read the table (busy, damaged)
  bool parar_espera_ = false;          // the stop-waiting flag of Inicializa
  bool janela_aberta_ = false;         // the wait window is open (with its marker)
  std::string caminho_tabela_;         // PastaSemaforo + "/arqsmf.tps"
};

}  // namespace coordination
