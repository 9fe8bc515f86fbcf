/*
 * Runs the maintenance window's procedure. The window's choices edit screen_ and redraw it, and
 * are ignored while a run is going. A run takes the database's general process through Smf, fills
 * the work list from the folder choice and signals the monitor. A timer then treats the tables
 * back to back through ManutencaoTabela, serving the window's events between tables.
 * ConcluiExecucao releases the process, discards the signal, reports the summary and closes the
 * log. In automatic mode the run is posted on its own and the window closes when it ends.
 */
#include "maintenance/manutencao_tabelas.h"

#include <cstdio>
#include <utility>

#include "coordination/sinaliza_monitor.h"
#include "maintenance/manutencao_tabelas_textos.h"
#include "maintenance/manutencao_textos.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "text/clip.h"

namespace maintenance {

namespace {

// Every box of the window: "|" breaks lines, warning icon, OK.
constexpr std::size_t kMaxTexto = 50000;  // the success and error texts keep the newest
// The run starts at the next turn of the window's loop, once "E&xecutar"
// has returned.
constexpr std::int64_t kInicioExecucaoMs = 0;
// The window's loop between two looks at its events: a tick is never late
// by more than this.
constexpr std::int64_t kPausaLacoMs = 5;

// line + CR LF in front of text, the oldest lines dropped beyond the limit.
void PoeNaFrente(std::string* texto, const std::string& linha) {
  *texto = linha + "\r\n" + *texto;
  // Each new line goes in front, so the oldest lines sit at the end, and resize cuts them off
  // there.
  if (texto->size() > kMaxTexto) texto->resize(kMaxTexto);
}

}  // namespace

// Whole seconds, then tenths truncated: 1234 ms gives "1,2 s" and 59 ms gives "0,0 s".
std::string DurationText(std::int64_t milliseconds) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%lld,%lld s", static_cast<long long>(milliseconds / 1000),
                static_cast<long long>((milliseconds % 1000) / 100));
  return texto;
}

ui::WindowInfo MaintenanceWindowDesign() {
  ui::WindowInfo info;
  info.title = kMaintenanceTitle;
  info.width = 640;
  info.height = 560;
  info.control_count = 27;
  return info;
}

ManutencaoTabelas::ManutencaoTabelas(const runtime::Globais& glo, runtime::Utilitario& util,
                                     platform::Clock& clock, ui::Ui& ui, MaintenanceView& view,
                                     ManutencaoTabela& etapa, std::function<void()> fazer_backup,
                                     int automatico)
    : glo_(glo),
      util_(util),
      clock_(clock),
      ui_(ui),
      view_(view),
      etapa_(etapa),
      fazer_backup_(std::move(fazer_backup)),
      automatico_(automatico) {}

std::string ManutencaoTabelas::PastaDados() const {
  // An empty data folder setting falls back to the configuration folder's "Dados".
  return glo_.PastaDados.empty() ? platform::JoinPath(glo_.PastaConfiguracao, "Dados")
                                 : glo_.PastaDados;
}

std::string ManutencaoTabelas::TipoEscolhido() const {
  // Type 1 picks the second text; any other value picks the first.
  return kTypes[screen_.type == 1 ? 1 : 0];
}

void ManutencaoTabelas::Abre() {
  // The clock's day number is turned into the current civil year, which AnosExistentes takes along
  // with the data folder.
  screen_.years = AnosExistentes(PastaDados(), platform::CivilFromDayNumber(clock_.Today()).year);
  // The second argument is true only outside automatic mode.
  view_.Open(*this, automatico_ == 0);
  util_.MarcaJanela(view_.Info());

  const std::string tpsfix = glo_.Componente(manutencao_textos::kTpsfix);
  // The tool counts as present only when its path is not blank and exists.
  const bool tem_tpsfix = !text::Apara(tpsfix).empty() && platform::PathExists(tpsfix);
  if (!tem_tpsfix) {
    Aviso(kTpsfixAusente, kCaptionAtencao, true);
    std::string motivo = kTpsfixAusente;
    // "|" breaks lines only in a message box; the log and terminal reason gets spaces instead.
    for (char& c : motivo) {
      if (c == '|') c = ' ';
    }
    NaoIniciada(motivo);
    // Marked closed before the loop, so RunUntil ends at its first look and no run starts.
    fechada_ = true;
  } else if (automatico_ != 0) {
    screen_.type = 0;
    screen_.folders = EscolhaPastas::kTodas;
    // "E&xecutar" pressed as an event of the window, once it runs.
    execucao_postada_ = ui_.StartTimer(0, [this] {
      ui_.StopTimer(execucao_postada_);
      execucao_postada_ = 0;
      Executa();
    });
  }
  Mostra();

  // Serves the window's events until something sets fechada_, pausing kPausaLacoMs between looks.
  ui::RunUntil(ui_, clock_, [this] { return fechada_; }, kPausaLacoMs);
  util_.DesmarcaJanela();
  view_.Close();
}

void ManutencaoTabelas::Mostra() { view_.Show(screen_); }

void ManutencaoTabelas::NaoIniciada(const std::string& motivo) {
  run_result_ = RunResult::kNotStarted;
  if (automatico_ != 0) ui_.ShowStatus(kNaoIniciada + motivo);
}

void ManutencaoTabelas::Aviso(const std::string& texto, const char* caption, bool beep) {
  if (automatico_ != 0) return;
  if (beep) ui_.Beep();
  util_.Avisa(texto, caption);
}

// --- Choices -------------------------------------------------------------

void ManutencaoTabelas::OnTypeChosen(int type) {
  if (executando_) return;
  screen_.type = type == 1 ? 1 : 0;
  screen_.folders_enabled = true;
  Mostra();
}

void ManutencaoTabelas::OnFoldersChosen(EscolhaPastas folders) {
  if (executando_) return;
  screen_.folders = folders;
  // kSelecione leaves every enable flag as it was.
  if (folders != EscolhaPastas::kSelecione) {
    screen_.year_enabled = folders == EscolhaPastas::kAno || folders == EscolhaPastas::kMes;
    screen_.month_enabled = folders == EscolhaPastas::kMes;
    screen_.pick_table_enabled = folders == EscolhaPastas::kTabela;
  }
  Mostra();
}

void ManutencaoTabelas::OnYearChosen(const std::string& year) {
  if (executando_) return;
  screen_.year = year;
  screen_.months = MesesExistentes(PastaDados(), year);
  bool mes_existe = false;
  // The month stays only if the newly chosen year has it; otherwise it is cleared.
  for (const std::string& mes : screen_.months) mes_existe = mes_existe || mes == screen_.month;
  if (!mes_existe) screen_.month.clear();
  Mostra();
}

void ManutencaoTabelas::OnMonthChosen(const std::string& month) {
  if (executando_) return;
  screen_.month = month;
  Mostra();
}

void ManutencaoTabelas::OnTableTyped(const std::string& path) {
  if (executando_) return;
  screen_.table = path;
}

void ManutencaoTabelas::OnPickTable() {
  if (executando_) return;
  const std::string escolhida = view_.PickTable(screen_.table);
  // An empty pick, such as a cancelled dialog, keeps the path already typed.
  if (!escolhida.empty()) screen_.table = escolhida;
  Mostra();
}

void ManutencaoTabelas::OnBackup() {
  if (executando_ || !fazer_backup_) return;
  fazer_backup_();
}

void ManutencaoTabelas::OnRun() {
  if (executando_) return;
  Executa();
}

void ManutencaoTabelas::OnCloseButton() {
  if (!executando_) {
    fechada_ = true;
    return;
  }
  // While a table is being treated (no_tick_), only the request is recorded, and Tick honours it
  // before the next table. Between tables it takes effect at once.
  cancelamento_pedido_ = true;
  if (!no_tick_) Interrompe();
}

bool ManutencaoTabelas::OnCloseRequest() {
  // Closing is refused while running, so the run's loop keeps its window.
  if (executando_) return false;
  fechada_ = true;
  return true;
}

// --- The run -------------------------------------------------------------

void ManutencaoTabelas::Executa() {
  // The log is named after the type; "/" cannot stand in a file name, so
  // "Fixar/Corrigir" logs as "fixar-corrigir".
  std::string nome_log = TipoEscolhido();
  for (char& c : nome_log) {
    // "Fixar/Corrigir" becomes "Fixar-Corrigir", a valid file name.
    if (c == '/' || c == '\\') c = '-';
  }
  log_ = util_.RegistraLog(nome_log);
  util_.AnotaLog(kInicioLog + TipoEscolhido(), log_);
  // A refused run never reaches ConcluiExecucao, which otherwise closes the log, so it is closed
  // here.
  if (!IniciaExecucao()) {
    util_.FechaLog(log_);
    if (automatico_ != 0) fechada_ = true;
  }
}

bool ManutencaoTabelas::IniciaExecucao() {
  // A fresh Smf each run, so an earlier refusal does not carry over.
  smf_ = std::make_unique<coordination::Smf>(glo_, util_, clock_, ui_);
  smf_->PastaSemaforo(PastaDados());
  smf_->NomeSemaforo(kSemaforo);
  smf_->DescricaoSemaforo(kDescricaoSemaforo);
  smf_->TimeOut(3);
  smf_->PodeInterromper(1);
  smf_->EsperaAbrir(0);
  smf_->VerificaMonitor(1);
  if (!smf_->Inicializa()) {
    // Who holds the database, one "description por user em computer" each.
    std::string quem = smf_->SemaforosFechados();
    // Each CRLF becomes "; ", so "a\r\nb" reads "a; b" on one line.
    for (std::size_t fim; (fim = quem.find("\r\n")) != std::string::npos;) {
      quem.replace(fim, 2, kSeparadorNota);
    }
    const std::string motivo =
        smf_->Erro() + (quem.empty() ? std::string() : kEmUsoPor + quem + kEmUsoPorFim);
    util_.AnotaLog(motivo, log_);
    Aviso(smf_->Erro(), kCaptionErro, false);
    NaoIniciada(motivo);
    return false;
  }
  // Results of the previous run are cleared only once the process is held.
  itens_.clear();
  screen_.successes.clear();
  screen_.errors.clear();
  sucessos_ = 0;
  falhas_ = 0;
  interrupcao_.clear();
  cancelamento_pedido_ = false;
  // An incomplete choice releases the process just taken.
  if (!PreencheLista()) {
    smf_->Finaliza();
    Mostra();
    return false;
  }

  // The monitor is told when it can be; the run goes on either way, as on
  // a computer without the monitor.
  (void)coordination::SinalizaMonitor(glo_, util_, kSinalInativo);
  (void)platform::IniWrite(coordination::CaminhoSinal(glo_, kSinalInativo), kSecaoMonitor,
                           kChaveMotivo, kMotivo, util_.env().files);

  executando_ = true;
  // Tick keeps this number to tell its own run from a later one.
  ++execucao_;
  contador_ = 0;
  screen_.progress_maximum = static_cast<int>(itens_.size());
  screen_.progress = 0;
  screen_.close_button = kCancelButton;
  screen_.processing.clear();
  screen_.processing_visible = true;
  screen_.progress_visible = true;
  screen_.configuration_enabled = false;
  Mostra();
  // Delay 0: the first tick comes at the loop's next turn, after this handler returns.
  timer_ = ui_.StartTimer(kInicioExecucaoMs, [this] { Tick(); });
  return true;
}

bool ManutencaoTabelas::PreencheLista() {
  const std::string dados = PastaDados();
  switch (screen_.folders) {
    case EscolhaPastas::kSelecione:
      Aviso(kSelecionePastas, kCaptionAtencao, true);
      return false;
    case EscolhaPastas::kAno:
    case EscolhaPastas::kMes:
      if (screen_.year.empty()) {
        Aviso(kSelecioneAno, kCaptionAtencao, true);
        return false;
      }
      if (screen_.folders == EscolhaPastas::kMes && screen_.month.empty()) {
        Aviso(kSelecioneMes, kCaptionAtencao, true);
        return false;
      }
      break;
    case EscolhaPastas::kTabela: {
      const std::string tabela(text::Clip(screen_.table));
      // Clip, then Apara, so a path of only blanks counts as missing.
      if (text::Apara(tabela).empty()) {
        Aviso(kSelecioneTabela, kCaptionAtencao, false);
        return false;
      }
      const std::string pasta_tabela = platform::ParentFolder(tabela);
      // A bare file name has no parent folder, so the current folder "." is used.
      RetomaReparos(pasta_tabela.empty() ? "." : pasta_tabela);
      // Interrupted repairs are put back before the existence check, since a table left between
      // its two renames exists again only afterwards.
      if (!platform::PathExists(tabela)) {
        Aviso(kTabelaNaoEncontradaInicio + tabela + kTabelaNaoEncontradaFim, kCaptionAtencao,
              false);
        return false;
      }
      itens_.push_back(ItemDoArquivo(tabela));
      return true;
    }
    case EscolhaPastas::kApenasDados:
    case EscolhaPastas::kTodas:
      break;
  }
  for (const std::string& relativa :
       PastasDaEscolha(screen_.folders, screen_.years, screen_.year, screen_.month)) {
    // An empty relative path stands for the data folder itself.
    const std::string pasta = relativa.empty() ? dados : platform::JoinPath(dados, relativa);
    RetomaReparos(pasta);
    VarrePasta(pasta, &itens_);
  }
  return true;
}

void ManutencaoTabelas::RetomaReparos(const std::string& pasta) {
  for (const std::string& linha : ConcluiTrabalhosInterrompidos(pasta, util_.env().files)) {
    util_.AnotaLog(linha, log_);
  }
}

void ManutencaoTabelas::Tick() {
  // The Yield inside a table may fire a timer again; no_tick_ makes that reentry return at once.
  if (!executando_ || no_tick_) return;
  ui_.StopTimer(timer_);
  timer_ = 0;
  // Every wait below serves the window's events, which may end the run
  // ("&Cancelar" between two tables) and even start the next one, which
  // goes on from its own timer: the run is looked at after each.
  const int execucao = execucao_;
  // Every wait below can end this run or start another, so this is checked again after each one.
  const auto segue_esta = [&] { return executando_ && execucao_ == execucao; };
  while (segue_esta()) {
    if (cancelamento_pedido_) {
      Interrompe();
      return;
    }
    // The heartbeat of the general process; false means the run must stop, with the reason in
    // Erro.
    const bool segue = smf_->Atualiza();
    if (!segue_esta()) return;
    if (!segue) {
      PoeNaFrente(&screen_.errors, smf_->Erro());
      interrupcao_ = smf_->Erro();
      ConcluiExecucao();
      return;
    }
    ++contador_;
    // With 3 items, passes 1 to 3 treat tables and pass 4 ends the run.
    if (contador_ > static_cast<int>(itens_.size())) {
      ConcluiExecucao();
      return;
    }
    no_tick_ = true;
    TrataTabela(itens_[static_cast<std::size_t>(contador_ - 1)]);
    no_tick_ = false;
    ui_.Yield();  // the window's events between two tables
  }
}

void ManutencaoTabelas::TrataTabela(ItemTabela& item) {
  screen_.progress = contador_;
  screen_.processing = kProcessando + item.tabela + kReticencias;
  util_.AnotaLog(kInicioTabelaLog + item.tabela, log_);
  Mostra();
  ui_.Yield();  // shows the table's name before its work occupies the window

  std::int64_t ms = 0;
  std::string nota;
  // An item marked failed by the folder scan skips the step, keeps its erro and counts as a
  // failure with 0 ms.
  if (item.status == kStatusFalhaItem) {
    // Found failed by the folder scan: nothing the step could treat.
  } else {
    item.status = "OK";
    item.erro.clear();
    const ResultadoTabela resultado = etapa_.Executa(
        item.tabela, screen_.type == 1 ? TipoManutencao::kFixarCorrigir : TipoManutencao::kReindexar);
    item.status = resultado.status;
    item.erro = resultado.erro;
    ms = resultado.duracao_ms;
    // The repair is noted only when a saved copy's name came back.
    if (resultado.reparada && !resultado.salva.empty()) nota = kReparada + resultado.salva;
    if (!resultado.removidos.empty()) {
      if (!nota.empty()) nota += kSeparadorNota;
      nota += kRemovidosGravados + resultado.removidos;
    }
  }

  TableOutcome resultado;
  resultado.table = item.tabela;
  resultado.ok = item.status == "OK";
  resultado.error = std::string(text::Clip(item.erro));
  resultado.milliseconds = ms;
  resultado.note = nota;
  const std::string tempo =
      " (" + DurationText(ms) + ")" + (nota.empty() ? std::string() : std::string(" - ") + nota);
  if (!nota.empty()) util_.AnotaLog(kRecuoLog + nota, log_);
  if (resultado.ok) {
    ++sucessos_;
    PoeNaFrente(&screen_.successes, item.tabela + tempo);
  } else {
    ++falhas_;
    util_.AnotaLog(kRecuoLog + resultado.error, log_);
    PoeNaFrente(&screen_.errors, item.tabela + ": " + resultado.error + tempo);
  }
  util_.AnotaLog(kRecuoLog + std::string(kDuracaoLog) + std::to_string(ms) + " ms", log_);
  view_.TableDone(resultado);
  Mostra();
}

void ManutencaoTabelas::Interrompe() {
  if (!executando_) return;
  cancelamento_pedido_ = false;
  // The counter goes past the list, so any later look at it also finds the run over.
  contador_ = static_cast<int>(itens_.size()) + 10;
  // This mark is appended at the end, unlike PoeNaFrente. The erase then keeps the last kMaxTexto
  // characters.
  screen_.errors += kInterrompido;
  if (screen_.errors.size() > kMaxTexto) screen_.errors.erase(0, screen_.errors.size() - kMaxTexto);
  interrupcao_ = kInterrompido;
  ConcluiExecucao();
}

void ManutencaoTabelas::ConcluiExecucao() {
  if (!executando_) return;
  ui_.StopTimer(timer_);
  timer_ = 0;
  executando_ = false;
  screen_.close_button = kCloseButton;
  screen_.processing = kPronto;
  screen_.progress_visible = false;
  screen_.configuration_enabled = true;
  Mostra();
  // The general process is released only after the screen shows the run's end.
  smf_->Finaliza();
  // Only an automatic run whose errors text is empty records today's day number; an interruption
  // or a heartbeat stop writes to that text, so no date is recorded for such runs.
  if (automatico_ != 0 && screen_.errors.empty()) {
    // Not recorded, the unattended reindex runs again at the next start.
    (void)platform::IniWrite(platform::JoinPath(PastaDados(), kArquivoProcessos), kSecaoData,
                             kChaveAutoReindex, std::to_string(clock_.Today()), util_.env().files);
  }
  // The monitor's signal goes whatever the outcome.
  platform::DiscardFile(coordination::CaminhoSinal(glo_, kSinalInativo), util_.env().files);

  RunSummary resumo;
  resumo.tables = static_cast<int>(itens_.size());
  resumo.succeeded = sucessos_;
  resumo.failed = falhas_;
  resumo.interrupted = !interrupcao_.empty();
  resumo.reason = interrupcao_;
  resumo.errors = screen_.errors;
  view_.RunEnded(resumo);
  // Any errors text, including the interruption mark, makes the result kFailures.
  run_result_ = screen_.errors.empty() ? RunResult::kClean : RunResult::kFailures;

  util_.FechaLog(log_);
  if (automatico_ != 0) fechada_ = true;
}

}  // namespace maintenance
