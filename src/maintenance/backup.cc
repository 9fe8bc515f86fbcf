#include "maintenance/backup.h"

#include <cstdint>
#include <set>
#include <vector>

#include "coordination/monitor_textos.h"
#include "coordination/sinaliza_monitor.h"
#include "maintenance/backup_textos.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "text/clip.h"
#include "runtime/linha_comando.h"

namespace maintenance {
namespace {

namespace t = backup_textos;

struct ArquivoBackup {
  std::string nome;              // as stored in the folder
  std::int64_t modificado = 0;   // seconds since 1970, UTC
};

// The backup files of pasta; none when the folder does not exist (*existe
// then false).
std::vector<ArquivoBackup> ListaBackups(const std::string& pasta, bool* existe) {
  std::vector<platform::DirEntry> entradas;
  const platform::Status status =
      platform::ListDirectory(pasta, t::kMascara, platform::ListWhat::kFilesOnly, &entradas);
  *existe = status.ok();
  std::vector<ArquivoBackup> arquivos;
  if (!status.ok()) return arquivos;
  for (const platform::DirEntry& entrada : entradas) {
    ArquivoBackup arquivo;
    arquivo.nome = entrada.name;
    platform::FileInfo info;
    if (platform::GetFileInfo(platform::JoinPath(pasta, entrada.name), &info).ok()) {
      arquivo.modificado = info.modified_utc;
    }
    arquivos.push_back(arquivo);
  }
  return arquivos;
}

// The busy pointer for as long as the object lives.
class WaitCursor {
 public:
  explicit WaitCursor(ui::Ui& ui) : ui_(ui) { ui_.SetWaitCursor(true); }
  ~WaitCursor() { ui_.SetWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  ui::Ui& ui_;
};

}  // namespace

Backup::Backup(const runtime::Globais& glo, runtime::Utilitario& util, ui::Ui& ui,
               double pausa_segundos)
    : glo_(glo), util_(util), ui_(ui), pausa_segundos_(pausa_segundos) {}

ResultadoBackup Backup::Executa() {
  ResultadoBackup resultado;
  // A monitor that is missing or does not start writes no file: the wait
  // below then ends in the timeout message, which is all the user is told.
  const std::string monitor = glo_.Componente(t::kMerimon);
  if (!text::Clip(monitor).empty()) {
    (void)util_.ExecutaPrograma(
        monitor, t::kParametroPasta + runtime::ValorEntreAspas(glo_.PastaConfiguracao),
        /*espera=*/false, nullptr);
  }

  const std::string pasta = platform::JoinPath(glo_.PastaConfiguracao, t::kPastaBackup);
  bool existe = false;
  // A new backup is a name that was not there before: counting files would
  // miss one written while an old one was deleted.
  std::set<std::string> anteriores;
  for (const ArquivoBackup& arquivo : ListaBackups(pasta, &existe)) anteriores.insert(arquivo.nome);

  {
    WaitCursor cursor(ui_);
    // A signal not written brings no backup: the wait ends in the timeout
    // message, as for a monitor that is not running.
    (void)coordination::SinalizaMonitor(glo_, util_, coordination::monitor_textos::kSinalBackup);
    for (int i = 0; i < kVerificacoes && !resultado.criado; ++i) {
      util_.Espera(pausa_segundos_);
      ui_.Yield();
      const ArquivoBackup* novo = nullptr;
      const std::vector<ArquivoBackup> atuais = ListaBackups(pasta, &existe);
      // Of several new files, the newest (the last by name when their times
      // are equal); older files of the folder are not the backup asked for.
      for (const ArquivoBackup& arquivo : atuais) {
        if (anteriores.count(arquivo.nome) != 0) continue;
        if (novo == nullptr || arquivo.modificado > novo->modificado ||
            (arquivo.modificado == novo->modificado && arquivo.nome > novo->nome)) {
          novo = &arquivo;
        }
      }
      if (novo != nullptr) {
        resultado.criado = true;
        resultado.arquivo = novo->nome;
      }
    }
  }
  resultado.pasta_ausente = !existe;

  if (resultado.criado) {
    util_.MostraMensagem(std::string(t::kCriadoAntes) + std::string(text::Clip(resultado.arquivo)) +
                             t::kCriadoDepois,
                         t::kTituloCriado);
  } else {
    if (!glo_.ModoServico) ui_.Beep();
    util_.MostraMensagem(t::kNaoCriado, t::kTituloNaoCriado);
  }
  return resultado;
}

}  // namespace maintenance
