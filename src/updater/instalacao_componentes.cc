#include "updater/instalacao_componentes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "text/case.h"
#include "text/clip.h"
#include "text/limpa_texto.h"
#include "updater/arquivos_zip.h"
#include "updater/autoupdate_view.h"
#include "updater/sessao_textos.h"

namespace updater {

namespace {

constexpr std::array<std::string_view, 5> kExtensoesTestadas = {"exe", "dll", "pdf", "chm",
                                                                "dat"};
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

bool InstalacaoComponentes::TestaAcessoExclusivo() {
  status_.AdicionaStatus(textos::kTentandoAcessoExclusivo, true);
  // The listing is read once; only the opens are tried again.
  struct Arquivo {
    std::string nome;
    std::uint64_t tamanho = 0;
  };
  std::vector<Arquivo> arquivos;
  std::vector<platform::DirEntry> entradas;
  (void)platform::ListDirectory(parametros_.pasta_original, "*", platform::ListWhat::kFilesOnly,
                                &entradas);
  for (const platform::DirEntry& e : entradas) {
    if (!TestaArquivoExclusivo(e.name, nome_exibicao_)) continue;
    platform::FileInfo info;
    (void)platform::GetFileInfo(platform::JoinPath(parametros_.pasta_original, e.name), &info);
    arquivos.push_back({e.name, info.size});
  }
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
      if (!util_.ExisteArquivo(caminho)) continue;
      const platform::Status aberto = platform::TryExclusiveOpen(caminho);
      if (aberto.ok()) continue;
      falhou = true;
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
    if (tentativa < kTentativasAcesso) util_.Espera(kPausaAcesso);
  }
  return false;
}

ResultadoInstalacao InstalacaoComponentes::InstalaSistemas(std::vector<Qsys>& qsys,
                                                           const std::function<bool()>& continua,
                                                           std::string* mensagem) {
  const ResultadoInstalacao conferencia = Passa(Passo::kConferir, qsys, continua, mensagem);
  if (conferencia != ResultadoInstalacao::kInstalado) return conferencia;
  const ResultadoInstalacao instalacao = Passa(Passo::kInstalar, qsys, continua, mensagem);
  if (instalacao != ResultadoInstalacao::kInstalado) {
    Restaura();
  } else if (!pasta_guardados_.empty()) {
    // All new: the old files are not needed any more.
    RemovePastaTudo(util_, pasta_guardados_);
  }
  substituidos_.clear();
  return instalacao;
}

ResultadoInstalacao InstalacaoComponentes::Passa(Passo passo, std::vector<Qsys>& qsys,
                                                 const std::function<bool()>& continua,
                                                 std::string* mensagem) {
  status_.AdicionaStatus(passo == Passo::kConferir ? textos::kConferindoComponentes
                                                   : textos::kAtualizandoSistemas,
                         true);
  const int varreduras = passo == Passo::kConferir ? 1 : kVarredurasInstalacao;
  int erros = 0;
  for (const Qsys& sistema : qsys) {
    if (!sistema.atualizar || !sistema.baixado) continue;
    status_.AdicionaStatus(textos::kEmAndamento, false);
    // Each system is checked and installed with its own list.
    componentes_.LeListaComponentes(sistema);
    std::vector<Qfile>& qfile = componentes_.QFILE();
    for (int varredura = 1; varredura <= varreduras; ++varredura) {
      erros = 0;
      for (std::size_t i = 0; i < qfile.size(); ++i) {
        if (qfile[i].instalado) continue;
        const Tratamento t = TrataComponente(passo, sistema, qfile[i], mensagem);
        if (t == Tratamento::kPulado) continue;
        if (t == Tratamento::kErro) ++erros;
        status_.AdicionaStatus(std::to_string((i + 1) * 100 / qfile.size()) + "%", false);
      }
      if (erros == 0) break;
    }
    if (!continua()) return ResultadoInstalacao::kInterrompido;
    if (erros > 0) break;
  }
  if (erros > 0) return ResultadoInstalacao::kFalhou;
  status_.AdicionaStatus(kOk, false);
  return ResultadoInstalacao::kInstalado;
}

InstalacaoComponentes::Tratamento InstalacaoComponentes::TrataComponente(Passo passo, const Qsys& sistema, Qfile& arquivo,
                                            std::string* mensagem) {
  const std::string nome(text::Clip(arquivo.name));
  status_.MostraStatus((passo == Passo::kConferir ? textos::kConferindo : textos::kCopiando) +
                       nome + kEllipsis);
  const std::string pasta_destino =
      DestinationFolder(arquivo.destdir, parametros_.pasta_original);
  if (pasta_destino.empty()) return Tratamento::kErro;
  const std::string destino = platform::JoinPath(pasta_destino, nome);

  // An older Skyfetch never replaces a newer one.
  if (text::Minusculas(nome) == textos::kSkyfetchExe && util_.ExisteArquivo(destino) &&
      util_.ExisteArquivo(arquivo.full_name) && MaisAntigo(arquivo.full_name, destino)) {
    return Tratamento::kPulado;
  }
  if (!util_.ExisteArquivo(arquivo.full_name)) {
    const std::string limpo =
        platform::JoinPath(platform::ParentFolder(arquivo.full_name),
                           text::LimpaTexto(platform::FileName(arquivo.full_name), true, true));
    if (util_.ExisteArquivo(limpo)) arquivo.full_name = limpo;
  }

  if (passo == Passo::kConferir) {
    if (util_.ExisteArquivo(arquivo.full_name)) return Tratamento::kFeito;
    *mensagem = nome + textos::kNaoExiste;
    status_.MostraStatus(*mensagem);
    // The next run fetches the folder again.
    (void)util_.ExcluiArquivo(
        platform::JoinPath(sistema.pasta_versao_local, textos::kDownloadFlg));
    return Tratamento::kErro;
  }

  if (!Guarda(destino) || !util_.CopiaArquivo(arquivo.full_name, destino)) {
    *mensagem = util_.UltimoErro();
    status_.MostraStatus(*mensagem);
    return Tratamento::kErro;
  }
  arquivo.instalado = true;
  return Tratamento::kFeito;
}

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

bool InstalacaoComponentes::Guarda(const std::string& destino) {
  for (const Substituido& s : substituidos_) {
    if (s.destino == destino) return true;
  }
  if (!util_.ExisteArquivo(destino)) {
    std::vector<std::string> criadas;
    for (std::string pasta = platform::ParentFolder(destino);
         !pasta.empty() && !util_.ExisteArquivo(pasta) && platform::ParentFolder(pasta) != pasta;
         pasta = platform::ParentFolder(pasta)) {
      criadas.push_back(pasta);
    }
    substituidos_.push_back({destino, "", std::move(criadas)});
    return true;
  }
  const std::string guardado = platform::JoinPath(
      PastaGuardados(), std::to_string(substituidos_.size() + 1) + "_" +
                            platform::FileName(destino));
  if (!util_.CriaCaminho(PastaGuardados()) || !util_.CopiaArquivo(destino, guardado)) return false;
  substituidos_.push_back({destino, guardado, {}});
  return true;
}

void InstalacaoComponentes::Restaura() {
  if (substituidos_.empty()) return;
  int restaurados = 0;
  int falhas = 0;
  for (auto it = substituidos_.rbegin(); it != substituidos_.rend(); ++it) {
    const bool ok = it->guardado.empty() ? util_.ExcluiArquivo(it->destino)
                                         : util_.CopiaArquivo(it->guardado, it->destino);
    if (ok) {
      ++restaurados;
      // Only what the pass made goes, and a folder only when nothing else is in it.
      for (const std::string& pasta : it->pastas_criadas) (void)platform::RemoveDirectory(pasta);
    } else {
      ++falhas;
      (void)util_.GravaLog(textos::kLogNaoRestaurado + it->destino + ": " + util_.UltimoErro(),
                           log_);
    }
  }
  (void)util_.GravaLog(textos::kLogRestaurados + std::to_string(restaurados) +
                           (falhas > 0 ? textos::kLogFalhasRestauracao + std::to_string(falhas)
                                       : std::string()),
                       log_);
  // All old again: the copies would only fill the disk session after session.
  // A file that could not be put back keeps its copy, the only one left.
  if (falhas == 0 && !pasta_guardados_.empty()) RemovePastaTudo(util_, pasta_guardados_);
  substituidos_.clear();
}

}  // namespace updater
