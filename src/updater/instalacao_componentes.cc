/*
 * Checks and installs the downloaded components of the systems chosen for update, keeping a record
 * on disk so that an interrupted installation can be finished or undone. TestaAcessoExclusivo
 * makes sure the program files can be opened exclusively. InstalaSistemas runs a checking pass,
 * plans every copy, checks the free space, writes the record atomically and then runs the
 * installing pass. On success the record and the kept old files are removed; otherwise Desfaz
 * copies the kept files back. When a killed run left a record, RetomaPasseInterrompido completes
 * that pass if its sources still match, or else undoes it.
 */
#include "updater/instalacao_componentes.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "text/case.h"
#include "text/clip.h"
#include "text/limpa_texto.h"
#include "platform/digest.h"
#include "updater/arquivos_zip.h"
#include "updater/autoupdate_view.h"
#include "updater/sessao_textos.h"

namespace updater {

namespace {

// Files with any other extension are left out of the exclusive-access test.
constexpr std::array<std::string_view, 5> kExtensoesTestadas = {"exe", "dll", "pdf", "chm",
                                                                "dat"};
// Compared in lowercase. Under the QUORVIST display name these files are not tested.
constexpr std::array<std::string_view, 5> kArquivosVeltrix = {
    "metroframework.dll", "veltrix.exe", "newtonsoft.json.dll", "corvane.sat.dll",
    "veltrixservico.exe"};
constexpr const char* kQuorvist = "QUORVIST";

bool ComecaCom(std::string_view texto, std::string_view inicio) {
  return texto.substr(0, inicio.size()) == inicio;
}
bool TerminaCom(std::string_view texto, std::string_view fim) {
  return texto.size() >= fim.size() && texto.substr(texto.size() - fim.size()) == fim;
}

// "a" earlier than "b" by the UTC date, then by the time.
bool MaisAntigo(const std::string& a, const std::string& b) {
  const std::int32_t data_a = DataArquivo(a);
  const std::int32_t data_b = DataArquivo(b);
  return data_a < data_b || (data_a == data_b && HoraArquivo(a) < HoraArquivo(b));
}

}  // namespace

// True when the file must be free before installing: its extension is one of the tested ones and,
// if the trimmed, uppercased display name is QUORVIST, it is neither an nfe.*.dll nor one of
// kArquivosVeltrix. Under QUORVIST, "NFe.Util.dll" and "Veltrix.EXE" give false and
// "relatorio.pdf" gives true; under any other name all three give true.
bool TestaArquivoExclusivo(std::string_view nome, std::string_view nome_exibicao) {
  const std::string minusculo = text::Minusculas(nome);
  const std::string extensao = platform::Extension(minusculo);
  if (std::find(kExtensoesTestadas.begin(), kExtensoesTestadas.end(), extensao) ==
      kExtensoesTestadas.end()) {
    return false;
  }
  if (text::Maiusculas(text::Clip(nome_exibicao)) != kQuorvist) return true;
  if (ComecaCom(minusculo, "nfe.") && TerminaCom(minusculo, ".dll")) return false;
  return std::find(kArquivosVeltrix.begin(), kArquivosVeltrix.end(), minusculo) ==
         kArquivosVeltrix.end();
}

InstalacaoComponentes::InstalacaoComponentes(const ParametrosSkyfetch& parametros,
                                             runtime::Utilitario& util, Componentes& componentes,
                                             SessionStatus& status, std::string nome_exibicao,
                                             int log)
    : parametros_(parametros),
      util_(util),
      componentes_(componentes),
      status_(status),
      nome_exibicao_(std::move(nome_exibicao)),
      log_(log) {}

// Returns true only when every tested file in pasta_original opens exclusively within the same
// round. It tries up to kTentativasAcesso rounds with a kPausaAcesso pause between them.
bool InstalacaoComponentes::TestaAcessoExclusivo() {
  status_.AdicionaStatus(textos::kTentandoAcessoExclusivo, true);
  // The listing is read once; only the opens are tried again.
  struct Arquivo {
    std::string nome;
    std::uint64_t tamanho = 0;
  };
  std::vector<Arquivo> arquivos;
  std::vector<platform::DirEntry> entradas;
  const platform::Status listada = platform::ListDirectory(
      parametros_.pasta_original, "*", platform::ListWhat::kFilesOnly, &entradas);
  if (!listada.ok()) {
    // A folder that cannot be read has no file known to be free: passing the
    // test would let the installation write blind.
    status_.AdicionaStatus(std::string(7, ' ') + textos::kErro + parametros_.pasta_original +
                               " - " + std::string(text::Clip(listada.text())) + " (" +
                               std::to_string(listada.code()) + ")",
                           true);
    return false;
  }
  for (const platform::DirEntry& e : entradas) {
    if (!TestaArquivoExclusivo(e.name, nome_exibicao_)) continue;
    platform::FileInfo info;
    // A size unknown (0) only moves the file to the front of the order.
    (void)platform::GetFileInfo(platform::JoinPath(parametros_.pasta_original, e.name), &info);
    arquivos.push_back({e.name, info.size});
  }
  // Largest files first; stable_sort keeps the listing's order among files of equal size.
  std::stable_sort(arquivos.begin(), arquivos.end(),
                   [](const Arquivo& a, const Arquivo& b) { return a.tamanho > b.tamanho; });

  for (int tentativa = 1; tentativa <= kTentativasAcesso; ++tentativa) {
    if (tentativa > 1) {
      status_.AdicionaStatus(std::to_string(tentativa) + "/" + std::to_string(kTentativasAcesso),
                             false);
    }
    bool falhou = false;
    for (const Arquivo& arquivo : arquivos) {
      status_.MostraStatus(textos::kTestando + arquivo.nome + kEllipsis);
      const std::string caminho = platform::JoinPath(parametros_.pasta_original, arquivo.nome);
      // A file that vanished since the listing holds nothing and counts as free.
      if (!util_.ExisteArquivo(caminho)) continue;
      const platform::Status aberto = platform::TryExclusiveOpen(caminho);
      if (aberto.ok()) continue;
      falhou = true;
      // Earlier rounds only note the failure. Each file's error line is written once, in the final
      // round.
      if (tentativa == kTentativasAcesso) {
        status_.AdicionaStatus(std::string(7, ' ') + textos::kErro +
                                   text::Maiusculas(arquivo.nome) + " - " +
                                   std::string(text::Clip(aberto.text())) + " (" +
                                   std::to_string(aberto.code()) + ")",
                               true);
      }
    }
    if (!falhou) {
      status_.AdicionaStatus(kOk, false);
      return true;
    }
    // There is no pause after the last round, which ends in false at once.
    if (tentativa < kTentativasAcesso) util_.Espera(kPausaAcesso);
  }
  return false;
}

std::string InstalacaoComponentes::CaminhoRegistro() const {
  return platform::JoinPath(parametros_.PastaAtualizacao(), textos::kRegistroPasse);
}

// Runs before a new installation. It clears dead work files; with no record it only removes old
// kept-file folders and returns true. With a record it holds stop requests while it finishes or
// undoes that pass. It returns false, with mensagem set, when the record cannot be read or the
// undo leaves files not restored.
bool InstalacaoComponentes::RetomaPasseInterrompido(std::string* mensagem) {
  const std::string caminho = CaminhoRegistro();
  const std::string base = platform::JoinPath(parametros_.PastaAtualizacao(), textos::kSubstituidos);
  // Half-made copies of a killed run: work files of a process that is gone.
  // The installation is held, so no other run writes here now.
  platform::RemoveDeadWorkFiles(parametros_.PastaAtualizacao());
  platform::RemoveDeadWorkFiles(parametros_.pasta_original);
  if (!util_.ExisteArquivo(caminho)) {
    // No pass under way: kept files left by one that ended are of no use.
    for (const platform::DirEntry& e :
         platform::ListedEntries(base, "*", platform::ListWhat::kFoldersOnly)) {
      RemovePastaTudo(util_, platform::JoinPath(base, e.name));
    }
    platform::DiscardFolder(base);
    return true;
  }

  // Held until this function returns, so a stop request cannot cut off the completion or the undo
  // halfway.
  const platform::DeferredStopRequests parada;
  status_.AdicionaStatus(textos::kRetomandoInstalacao, true);
  std::string texto;
  const platform::Status lido = platform::ReadFile(caminho, &texto);
  const std::optional<RegistroPasse> registro =
      lido.ok() ? LeRegistroPasse(texto) : std::nullopt;
  if (!registro) {
    // Nothing can be told about the files: they stay as they are.
    *mensagem = textos::kPasseIlegivel + caminho;
    util_.AnotaLog(std::string("*** ") + *mensagem, log_);
    return false;
  }
  std::set<std::string> pastas;
  // Work files are also cleared in each destination folder and in the kept-files folder; the set
  // visits each folder once.
  for (const CopiaPasse& c : registro->copias) pastas.insert(platform::ParentFolder(c.destino));
  pastas.insert(registro->pasta_guardados);
  for (const std::string& pasta : pastas) platform::RemoveDeadWorkFiles(pasta);
  // Completion is tried first. If a source changed or a copy fails, the pass is undone from the
  // kept files.
  if (FontesConferem(*registro) && Conclui(*registro)) {
    LimpaPasse(*registro);
    util_.AnotaLog(textos::kLogPasseConcluido, log_);
    status_.AdicionaStatus(kOk, false);
    return true;
  }
  if (Desfaz(*registro)) {
    util_.AnotaLog(textos::kLogPasseDesfeito, log_);
    status_.AdicionaStatus(kOk, false);
    return true;
  }
  *mensagem = textos::kPasseNaoDesfeito + registro->pasta_guardados;
  util_.AnotaLog(std::string("*** ") + *mensagem, log_);
  return false;
}

// A checking pass that writes nothing comes first; only when every component is present does the
// pass get planned and recorded. The record is written before any destination is touched, so a run
// killed during installation leaves RetomaPasseInterrompido enough to work with. parada_ points at
// the local guard only while this runs and is reset on every later return.
ResultadoInstalacao InstalacaoComponentes::InstalaSistemas(std::vector<Qsys>& qsys,
                                                           const std::function<bool()>& continua,
                                                           std::string* mensagem) {
  const ResultadoInstalacao conferencia = Passa(Passo::kConferir, qsys, continua, mensagem);
  if (conferencia != ResultadoInstalacao::kInstalado) return conferencia;

  // From the record on, a stop request waits until the files are whole again.
  const platform::DeferredStopRequests parada;
  parada_ = &parada;
  // Clearing pasta_guardados_ makes PastaGuardados pick a fresh numbered folder for this pass.
  registro_ = RegistroPasse{};
  plano_.clear();
  pasta_guardados_.clear();
  // No record exists yet at this point, so a failure here has nothing to undo.
  if (!PlanejaPasse(qsys, mensagem) || !HaEspaco(mensagem)) {
    status_.MostraStatus(*mensagem);
    util_.AnotaLog(std::string("*** ") + *mensagem, log_);
    parada_ = nullptr;
    return ResultadoInstalacao::kFalhou;
  }
  (void)util_.CriaCaminho(parametros_.PastaAtualizacao());  // the write says it if this failed
  const platform::Status gravado = platform::WriteFileAtomic(
      CaminhoRegistro(), TextoRegistroPasse(registro_), util_.env().files);
  if (!gravado.ok()) {
    *mensagem = textos::kFalhaRegistroPasse + CaminhoRegistro() + " (" + gravado.ToString() + ")";
    status_.MostraStatus(*mensagem);
    util_.AnotaLog(std::string("*** ") + *mensagem, log_);
    parada_ = nullptr;
    return ResultadoInstalacao::kFalhou;
  }

  const ResultadoInstalacao instalacao = Passa(Passo::kInstalar, qsys, continua, mensagem);
  if (instalacao == ResultadoInstalacao::kInstalado) {
    LimpaPasse(registro_);
  } else {
    // What could not be put back is in the log, and stays with its record
    // for the next session to try again.
    (void)Desfaz(registro_);
  }
  parada_ = nullptr;
  return instalacao;
}

// Walks the systems marked for update and downloaded, loading each system's list into componentes_
// and handling each file not yet installed. The checking pass makes one sweep. The installing pass
// repeats the sweep up to kVarredurasInstalacao times while errors remain, and each new sweep
// retries only the files not yet marked installed. continua() is asked after each system.
ResultadoInstalacao InstalacaoComponentes::Passa(Passo passo, std::vector<Qsys>& qsys,
                                                 const std::function<bool()>& continua,
                                                 std::string* mensagem) {
  status_.AdicionaStatus(passo == Passo::kConferir ? textos::kConferindoComponentes
                                                   : textos::kAtualizandoSistemas,
                         true);
  const int varreduras = passo == Passo::kConferir ? 1 : kVarredurasInstalacao;
  int erros = 0;
  for (std::size_t s = 0; s < qsys.size(); ++s) {
    const Qsys& sistema = qsys[s];
    if (!sistema.atualizar || !sistema.baixado) continue;
    status_.AdicionaStatus(textos::kEmAndamento, false);
    // Each system is checked and installed with its own list.
    componentes_.LeListaVerificada(sistema);
    std::vector<Qfile>& qfile = componentes_.QFILE();
    for (int varredura = 1; varredura <= varreduras; ++varredura) {
      erros = 0;
      for (std::size_t i = 0; i < qfile.size(); ++i) {
        if (qfile[i].instalado) continue;
        const CopiaPasse* copia = nullptr;
        if (passo == Passo::kInstalar) {
          // Only planned copies are installed. A file the plan left out has no entry, and
          // TrataComponente treats it as skipped.
          const auto it = plano_.find({s, i});
          copia = it == plano_.end() ? nullptr : &registro_.copias[it->second];
        }
        const Tratamento t = TrataComponente(passo, sistema, qfile[i], copia, mensagem);
        if (t == Tratamento::kPulado) continue;
        // A full disk is no file in use, and a stop request must not wait.
        if (t == Tratamento::kDiscoCheio) return ResultadoInstalacao::kFalhou;
        if (t == Tratamento::kParado) return ResultadoInstalacao::kInterrompido;
        if (t == Tratamento::kErro) ++erros;
        // Percent of the list done: file 3 of 12 shows 25%. qfile cannot be empty inside this
        // loop, so the division is sound.
        status_.AdicionaStatus(std::to_string((i + 1) * 100 / qfile.size()) + "%", false);
      }
      if (erros == 0) break;
    }
    if (!continua()) return ResultadoInstalacao::kInterrompido;
    // Errors left after the sweeps stop at this system, and the later systems are not touched.
    if (erros > 0) break;
  }
  if (erros > 0) return ResultadoInstalacao::kFalhou;
  status_.AdicionaStatus(kOk, false);
  return ResultadoInstalacao::kInstalado;
}

// Works out where a component goes and where its downloaded copy lies. A missing destination
// folder gives nullopt, which the callers treat as an error. A Skyfetch older than the installed
// one is marked as skipped.
std::optional<InstalacaoComponentes::Alvo> InstalacaoComponentes::Resolve(Qfile& arquivo) {
  const std::string nome(text::Clip(arquivo.name));
  const std::string pasta_destino =
      DestinationFolder(arquivo.destdir, parametros_.pasta_original);
  if (pasta_destino.empty()) return std::nullopt;
  Alvo alvo;
  alvo.destino = platform::JoinPath(pasta_destino, nome);
  // An older Skyfetch never replaces a newer one.
  if (text::Minusculas(nome) == textos::kSkyfetchExe && util_.ExisteArquivo(alvo.destino) &&
      util_.ExisteArquivo(arquivo.full_name) && MaisAntigo(arquivo.full_name, alvo.destino)) {
    alvo.pulado = true;
    return alvo;
  }
  // If the listed source is missing, a cleaned form of its file name is tried in the same folder;
  // if that file exists, it replaces full_name in the list entry.
  if (!util_.ExisteArquivo(arquivo.full_name)) {
    const std::string limpo =
        platform::JoinPath(platform::ParentFolder(arquivo.full_name),
                           text::LimpaTexto(platform::FileName(arquivo.full_name), true, true));
    if (util_.ExisteArquivo(limpo)) arquivo.full_name = limpo;
  }
  alvo.fonte = arquivo.full_name;
  return alvo;
}

// In the checking pass a file is done when its source exists, skipped when Resolve says so, and an
// error otherwise. In the installing pass it is copied as the plan says. A full disk is reported
// apart from other copy errors so that Passa can stop at once.
InstalacaoComponentes::Tratamento InstalacaoComponentes::TrataComponente(
    Passo passo, const Qsys& sistema, Qfile& arquivo, const CopiaPasse* copia,
    std::string* mensagem) {
  const std::string nome(text::Clip(arquivo.name));
  status_.MostraStatus((passo == Passo::kConferir ? textos::kConferindo : textos::kCopiando) +
                       nome + kEllipsis);

  if (passo == Passo::kConferir) {
    const std::optional<Alvo> alvo = Resolve(arquivo);
    if (!alvo) return Tratamento::kErro;
    if (alvo->pulado) return Tratamento::kPulado;
    if (util_.ExisteArquivo(alvo->fonte)) return Tratamento::kFeito;
    *mensagem = nome + textos::kNaoExiste;
    status_.MostraStatus(*mensagem);
    // The next run fetches the folder again.
    util_.DescartaArquivo(
        platform::JoinPath(sistema.pasta_versao_local, textos::kDownloadFlg));
    return Tratamento::kErro;
  }

  if (copia == nullptr) return Tratamento::kPulado;
  // A stop request is honoured only between files, never in the middle of a copy.
  if (parada_ != nullptr && parada_->requested()) return Tratamento::kParado;
  if (!Copia(*copia)) {
    // CodigoUltimaCopia singles out a full disk; the system's text from UltimoErro goes to the log
    // with the message.
    if (util_.CodigoUltimaCopia() == platform::kDiskFull) {
      *mensagem = textos::kEspacoInsuficiente + platform::ParentFolder(copia->destino) +
                  textos::kAoCopiar + nome;
      status_.MostraStatus(*mensagem);
      util_.AnotaLog(std::string("*** ") + *mensagem + ": " + util_.UltimoErro(), log_);
      return Tratamento::kDiscoCheio;
    }
    *mensagem = util_.UltimoErro();
    status_.MostraStatus(*mensagem);
    return Tratamento::kErro;
  }
  arquivo.instalado = true;
  return Tratamento::kFeito;
}

// Builds the record with one CopiaPasse per component, including the source's size and SHA-256 so
// that a resume can tell whether the source changed. A destination already reached earlier in the
// plan is kRepete. An existing destination is kSubstitui, kept under a numbered name. A new
// destination is kNovo, and the parent folders it lacks are listed so that an undo can remove
// them. Fails when a source cannot be read.
bool InstalacaoComponentes::PlanejaPasse(std::vector<Qsys>& qsys, std::string* mensagem) {
  registro_.pasta_guardados = PastaGuardados();
  std::map<std::string, bool> destinos;  // each destination the plan reached
  for (std::size_t s = 0; s < qsys.size(); ++s) {
    const Qsys& sistema = qsys[s];
    if (!sistema.atualizar || !sistema.baixado) continue;
    registro_.pastas_versao.push_back(sistema.pasta_versao_local);
    componentes_.LeListaVerificada(sistema);
    std::vector<Qfile>& qfile = componentes_.QFILE();
    for (std::size_t i = 0; i < qfile.size(); ++i) {
      const std::optional<Alvo> alvo = Resolve(qfile[i]);
      if (!alvo || alvo->pulado) continue;
      CopiaPasse copia;
      copia.destino = alvo->destino;
      copia.fonte = alvo->fonte;
      platform::FileInfo info;
      if (!platform::GetFileInfo(copia.fonte, &info).ok()) {
        *mensagem = std::string(text::Clip(qfile[i].name)) + textos::kNaoExiste;
        return false;
      }
      copia.tamanho = info.size;
      copia.sha256 = platform::FileSha256Hex(copia.fonte);
      if (destinos.count(copia.destino) > 0) {
        copia.acao = AcaoPasse::kRepete;
      } else if (util_.ExisteArquivo(copia.destino)) {
        copia.acao = AcaoPasse::kSubstitui;
        // The number keeps names from clashing: two a.dll files in different folders, as the 3rd
        // and 5th copies, are kept as 3_a.dll and 5_a.dll.
        copia.guardado = platform::JoinPath(
            registro_.pasta_guardados,
            std::to_string(registro_.copias.size() + 1) + "_" + platform::FileName(copia.destino));
      } else {
        copia.acao = AcaoPasse::kNovo;
        // Lists the missing folders deepest first. It stops at a folder that exists, at an empty
        // path, or at the root, whose parent is itself.
        for (std::string pasta = platform::ParentFolder(copia.destino);
             !pasta.empty() && !util_.ExisteArquivo(pasta) &&
             platform::ParentFolder(pasta) != pasta;
             pasta = platform::ParentFolder(pasta)) {
          copia.pastas_criadas.push_back(pasta);
        }
      }
      destinos[copia.destino] = true;
      plano_[{s, i}] = registro_.copias.size();
      registro_.copias.push_back(std::move(copia));
    }
  }
  return true;
}

// The space needed is a margin plus every source's size plus the size of each file to be replaced,
// since a copy of each replaced file is kept. Only pasta_original's volume is asked.
bool InstalacaoComponentes::HaEspaco(std::string* mensagem) {
  std::uint64_t necessario = kMargemEspaco;
  for (const CopiaPasse& c : registro_.copias) {
    necessario += c.tamanho;
    platform::FileInfo info;
    if (c.acao == AcaoPasse::kSubstitui && platform::GetFileInfo(c.destino, &info).ok()) {
      necessario += info.size;
    }
  }
  const platform::StatusOr<std::uint64_t> livre =
      util_.env().system.FreeSpace(parametros_.pasta_original);
  // A volume that cannot tell its free space is left to the copies to find out.
  if (!livre.ok() || livre.value() >= necessario) return true;
  constexpr std::uint64_t kMb = 1u << 20;
  *mensagem = textos::kEspacoInsuficiente + parametros_.pasta_original + " (" +
              std::to_string((necessario + kMb - 1) / kMb) + " MB necessários, " +
              std::to_string(livre.value() / kMb) + " MB livres)";
  return false;
}

// Picks, once per pass, the first numbered subfolder of the kept-files base that does not exist:
// with 1 and 2 present it takes 3. The name stays cached until InstalaSistemas clears it.
std::string InstalacaoComponentes::PastaGuardados() {
  if (pasta_guardados_.empty()) {
    const std::string base = platform::JoinPath(parametros_.PastaAtualizacao(), textos::kSubstituidos);
    for (int n = 1;; ++n) {
      pasta_guardados_ = platform::JoinPath(base, std::to_string(n));
      if (!util_.ExisteArquivo(pasta_guardados_)) break;
    }
  }
  return pasta_guardados_;
}

bool InstalacaoComponentes::Copia(const CopiaPasse& copia) {
  // The kept file is whole once it is there: copies are made under another
  // name and renamed. A destination is replaced only after it is kept.
  if (copia.acao == AcaoPasse::kSubstitui && !util_.ExisteArquivo(copia.guardado)) {
    if (!util_.CriaCaminho(platform::ParentFolder(copia.guardado)) ||
        !util_.CopiaArquivo(copia.destino, copia.guardado)) {
      return false;
    }
  }
  return util_.CopiaArquivo(copia.fonte, copia.destino);
}

// A recorded pass can be completed only if every version folder still has its download flag and
// every source has the recorded size and SHA-256. The size is compared first, so a file whose size
// changed is never hashed.
bool InstalacaoComponentes::FontesConferem(const RegistroPasse& registro) {
  for (const std::string& pasta : registro.pastas_versao) {
    if (!util_.ExisteArquivo(platform::JoinPath(pasta, textos::kDownloadFlg))) return false;
  }
  for (const CopiaPasse& c : registro.copias) {
    platform::FileInfo info;
    if (!platform::GetFileInfo(c.fonte, &info).ok() || info.size != c.tamanho) return false;
    if (platform::FileSha256Hex(c.fonte) != c.sha256) return false;
  }
  return true;
}

// Replays every copy in plan order; because Copia never replaces a kept file, copies the killed
// run already made can be repeated.
bool InstalacaoComponentes::Conclui(const RegistroPasse& registro) {
  for (const CopiaPasse& c : registro.copias) {
    status_.MostraStatus(textos::kCopiando + platform::FileName(c.destino) + kEllipsis);
    if (!Copia(c)) return false;
  }
  return true;
}

// Walks the copies in reverse plan order. kRepete entries are skipped, because the destination's
// first entry restores it. A replaced file is copied back from its kept copy, and a new file is
// deleted along with the folders the pass created. Only when every file is restored are the record
// and kept files removed.
bool InstalacaoComponentes::Desfaz(const RegistroPasse& registro) {
  int restaurados = 0;
  int falhas = 0;
  for (auto it = registro.copias.rbegin(); it != registro.copias.rend(); ++it) {
    bool ok = true;
    if (it->acao == AcaoPasse::kRepete) continue;
    if (it->acao == AcaoPasse::kSubstitui) {
      // Not kept: the pass never reached it, the old file is still there.
      if (!util_.ExisteArquivo(it->guardado)) continue;
      ok = util_.CopiaArquivo(it->guardado, it->destino);
    } else if (util_.ExisteArquivo(it->destino)) {
      ok = util_.ExcluiArquivo(it->destino);
    } else {
      for (const std::string& pasta : it->pastas_criadas) platform::DiscardFolder(pasta);
      continue;
    }
    if (ok) {
      ++restaurados;
      // Only what the pass made goes, and a folder only when nothing else is in it.
      for (const std::string& pasta : it->pastas_criadas) platform::DiscardFolder(pasta);
    } else {
      ++falhas;
      util_.AnotaLog(textos::kLogNaoRestaurado + it->destino + ": " + util_.UltimoErro(), log_);
    }
  }
  // The summary is logged only when some file was restored or failed.
  if (restaurados + falhas > 0) {
    util_.AnotaLog(textos::kLogRestaurados + std::to_string(restaurados) +
                   (falhas > 0 ? textos::kLogFalhasRestauracao + std::to_string(falhas)
                                   : std::string()),
                   log_);
  }
  // A file that could not be put back keeps its copy, the only one left,
  // and the record, so that the next session tries again.
  if (falhas > 0) return false;
  LimpaPasse(registro);
  return true;
}

void InstalacaoComponentes::LimpaPasse(const RegistroPasse& registro) {
  // The record goes first: kept files without a record are only leftovers.
  platform::DiscardFile(CaminhoRegistro(), util_.env().files);
  RemovePastaTudo(util_, registro.pasta_guardados);
  // The parent of the numbered folder is the kept-files base, which is discarded as well when
  // nothing else is in it.
  platform::DiscardFolder(platform::ParentFolder(registro.pasta_guardados));
}

}  // namespace updater
