/*
 * Reads one Skyfetch run's parameters from its command line and builds its folders from them. Each
 * value is clipped, and a blank value falls back: the system folder to the current directory or
 * the executable's folder, the configuration folder to the system folder, and the data folder to
 * the configuration folder plus "dados". PastaAtualizacao and PastaVersao join fixed parts onto
 * those folders. CriaPastasSkyfetch creates three of them and keeps the first failure's reason.
 */
#include "updater/parametros_skyfetch.h"

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/system_info.h"
#include "text/clip.h"

namespace updater {
namespace {

constexpr std::string_view kSkyfetchExe = "skyfetch.exe";
constexpr std::string_view kDados = "dados";
constexpr std::string_view kTmpUpdate = "tmp/update";
// Shorter values cannot be a staging folder: leftovers of an empty quote.
constexpr std::size_t kMenorLocal = 5;
constexpr std::size_t kMaiorSul = 50;

std::string Clipped(const runtime::LinhaDeComando& linha, std::string_view nome) {
  return std::string(text::Clip(linha.Valor(nome)));
}

// The first of two names that has a value once clipped.
std::string PrimeiroDe(const runtime::LinhaDeComando& linha, std::string_view nome,
                       std::string_view alternativo) {
  std::string valor = Clipped(linha, nome);
  // Example: "po" blank once clipped, so "porig" is used; when both are blank the result is empty
  // and the caller picks the fallback.
  return valor.empty() ? Clipped(linha, alternativo) : valor;
}

bool Ligado(const runtime::LinhaDeComando& linha, std::string_view nome) {
  // Only the number 1 turns a switch on; any other number leaves it off.
  return linha.Numero(nome) == 1;
}

}  // namespace

std::string ParametrosSkyfetch::PastaAtualizacao() const {
  return platform::JoinPath(pasta_original, kTmpUpdate);
}

std::string ParametrosSkyfetch::PastaVersao(std::string_view label, int versao, int release,
                                            int compilacao) const {
  // Unlike PastaAtualizacao, this starts from the configuration folder. Example: label " abc ",
  // version 3, release 1, build 20 gives configuration folder + "/tmp/update/abc/3/1/20".
  std::string pasta = platform::JoinPath(pasta_configuracao, kTmpUpdate);
  pasta = platform::JoinPath(pasta, text::Clip(label));
  pasta = platform::JoinPath(pasta, std::to_string(versao));
  pasta = platform::JoinPath(pasta, std::to_string(release));
  return platform::JoinPath(pasta, std::to_string(compilacao));
}

ParametrosSkyfetch LeParametrosSkyfetch(const runtime::LinhaDeComando& linha,
                                        runtime::Utilitario& util) {
  return LeParametrosSkyfetch(linha, util, platform::CurrentDirectory(),
                              platform::ExecutablePath());
}

ParametrosSkyfetch LeParametrosSkyfetch(const runtime::LinhaDeComando& linha,
                                        runtime::Utilitario& util,
                                        std::string_view pasta_atual,
                                        std::string_view executavel) {
  ParametrosSkyfetch p;
  p.pasta_original = PrimeiroDe(linha, "po", "porig");
  if (p.pasta_original.empty()) {
    p.pasta_original = util.ExisteArquivo(platform::JoinPath(pasta_atual, kSkyfetchExe))
                           ? std::string(pasta_atual)
                           : platform::ParentFolder(executavel);
  }
  p.pasta_configuracao = PrimeiroDe(linha, "pc", "pastaconfiguracao");
  if (p.pasta_configuracao.empty()) p.pasta_configuracao = p.pasta_original;
  p.pasta_dados = PrimeiroDe(linha, "pd", "pastadados");
  if (p.pasta_dados.empty()) {
    // The system folder may be the current directory, which was never clipped, so the join clips
    // here.
    p.pasta_dados = platform::JoinPath(text::Clip(p.pasta_configuracao), kDados);
  }

  p.local = Clipped(linha, "local");
  // At most four characters: too short to be a staging folder.
  if (text::Corta(p.local, kMenorLocal - 1) == p.local) p.local.clear();
  p.sul = std::string(text::Corta(Clipped(linha, "sul"), kMaiorSul));
  const std::string display = Clipped(linha, "display");
  // Only the first character counts, so "0" hides the window and a blank value shows it.
  p.display = display.empty() ? '1' : display.front();
  // Compared as text, unlike the numeric switches below, so only exactly "1" sets it.
  p.manual = Clipped(linha, "manual") == "1";
  p.versao = Ligado(linha, "versao");
  p.terminar_instalacao = Ligado(linha, "terminar_instalacao");
  p.run_debug = Ligado(linha, "RunDebug");
  p.svc = Ligado(linha, "svc");

  p.http_debug.no_log = linha.Chave("netnolog");
  p.http_debug.talk_log = linha.Chave("nettalklog");
  p.http_debug.talk_log_errors = linha.Chave("nettalklogerrors");
  p.http_debug.errors = linha.Chave("neterrors");
  p.http_debug.all = linha.Chave("netall");
  return p;
}

bool CriaPastasSkyfetch(const ParametrosSkyfetch& parametros, runtime::Utilitario& util) {
  // Each creation resets the last error, so the first failure's reason is kept.
  std::string erro;
  // Every folder is still tried after a failure, so one bad folder does not stop the others from
  // being made.
  for (const std::string& pasta : {platform::JoinPath(parametros.pasta_original, kDados),
                                   parametros.pasta_dados, parametros.PastaAtualizacao()}) {
    if (!util.CriaCaminho(pasta) && erro.empty()) {
      erro = util.UltimoErro();
      // With no reason given by the utility, the folder's path stands as the reason.
      if (erro.empty()) erro = pasta;
    }
  }
  // Set again at the end because later creations reset the last error.
  if (!erro.empty()) util.DefineErro(erro);
  return erro.empty();
}

}  // namespace updater
