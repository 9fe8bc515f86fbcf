#include "updater/autoatualizacao.h"

#include <cstdio>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "updater/arquivos_zip.h"
#include "updater/atualizacao_textos.h"
#include "updater/sessao_textos.h"
#include "updater/versao_propria.h"
#include "runtime/linha_comando.h"

namespace updater {

namespace {

constexpr int kTentativasSubstituir = 100;
constexpr int kTentativasCopiar = 100;

std::string Digito(bool valor) { return valor ? "1" : "0"; }

}  // namespace

std::string VersaoComparavel(int versao, int release, int compilacao) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%03d.%03d.%03d", versao % 1000, release % 1000,
                compilacao % 1000);
  return texto;
}

runtime::Fim AtualizaSkyfetch(const ParametrosSkyfetch& parametros, runtime::Utilitario& util,
                              UpdateServiceClient& servico, Componentes& componentes,
                              ZipExtractor& extrator, SessionStatus& status) {
  if (!parametros.local.empty()) return runtime::Fim::Segue();
  const VersaoPropria propria = VersaoSkyfetch();
  if (!servico.ConsultaVersaoSistemas(textos::kRotuloSkyfetch, TextoVersaoSkyfetch())) {
    return runtime::Fim::Segue();
  }
  const Qversao* oferta = nullptr;
  for (const Qversao& v : servico.QVERSAO()) {
    if (v.label == textos::kRotuloSkyfetch) oferta = &v;
  }
  if (oferta == nullptr) return runtime::Fim::Segue();
  if (VersaoComparavel(propria.versao, propria.release, propria.compilacao) >=
      VersaoComparavel(oferta->versao, oferta->release, oferta->compilacao)) {
    return runtime::Fim::Segue();
  }
  if (!servico.VerificaServidores(status, false)) return runtime::Fim::Segue();

  const std::string pasta = parametros.PastaAtualizacao();
  const std::string programa = platform::JoinPath(pasta, textos::kSkyfetchExe);
  std::string baixado;
  if (componentes.BaixaArquivoVersao(textos::kSkyfetchZip, oferta->versao, oferta->release,
                                     oferta->compilacao, &baixado) &&
      extrator.Descompacta(platform::JoinPath(pasta, textos::kSkyfetchZip), kTetoArquivo) >= 1) {
    util.DescartaArquivo(platform::JoinPath(pasta, textos::kSkyfetchZip));
  } else {
    if (!componentes.BaixaArquivoVersao(textos::kSkyfetchExe, oferta->versao, oferta->release,
                                        oferta->compilacao, &baixado)) {
      return runtime::Fim::Segue();
    }
    // The libraries the copy may want; one that is missing is taken from
    // the system folder at the copy's own start.
    (void)util.CopiaArquivos(platform::JoinPath(parametros.pasta_original, textos::kMascaraLsp),
                             pasta);
    (void)util.CopiaArquivos(platform::JoinPath(parametros.pasta_original, textos::kMascaraZlib),
                             pasta);
  }
  // Neither plain bytes nor an archive made on Windows record that the file
  // is a program; one that cannot be started is as good as one not fetched.
  if (!platform::SetExecutable(programa).ok()) return runtime::Fim::Segue();
  const platform::Status iniciado = util.ExecutaPrograma(
      programa,
      "terminar_instalacao=1 manual=" + Digito(parametros.manual) + " display=" +
          std::string(1, parametros.display) + " po=" +
          runtime::ValorEntreAspas(parametros.pasta_original) +
          " pc=" + runtime::ValorEntreAspas(parametros.pasta_configuracao),
      false, nullptr);
  if (!iniciado.ok()) return runtime::Fim::Segue();
  return util.Encerra(0, "");
}

runtime::Fim TerminaInstalacao(const ParametrosSkyfetch& parametros, runtime::Utilitario& util,
                               const std::string& executavel) {
  const std::string pasta = parametros.PastaAtualizacao();
  // The libraries go along where they can; the copy that runs without them
  // fails at its own start, and says so there.
  if (platform::ListedEntries(pasta, textos::kMascaraLs, platform::ListWhat::kFilesOnly).empty()) {
    (void)util.CopiaArquivos(platform::JoinPath(parametros.pasta_original, textos::kMascaraLs),
                             pasta);
  }
  const std::string zlib_sistema = platform::JoinPath(parametros.pasta_original, textos::kZlibDll);
  const std::string zlib_copia = platform::JoinPath(pasta, textos::kZlibDll);
  // As the libraries above: the program that misses one says so at its start.
  if (util.ExisteArquivo(zlib_sistema) && !util.ExisteArquivo(zlib_copia)) {
    (void)util.CopiaArquivo(zlib_sistema, pasta);
  } else if (!util.ExisteArquivo(zlib_sistema) && util.ExisteArquivo(zlib_copia)) {
    (void)util.CopiaArquivo(zlib_copia, parametros.pasta_original);
  }

  const std::string alvo = platform::JoinPath(parametros.pasta_original, textos::kSkyfetchExe);
  std::string mensagem;
  for (int vez = 1; vez <= kTentativasSubstituir; ++vez) {
    if (util.ExisteArquivo(alvo)) {
      const platform::Status excluido = platform::RemoveFile(alvo, util.env().files);
      if (!excluido.ok()) {
        mensagem = excluido.text() + " (" + std::to_string(excluido.code()) + ")";
      }
    }
    if (util.ExisteArquivo(alvo)) {
      util.Espera(1);
      continue;
    }
    for (int tentativa = 1; tentativa <= kTentativasCopiar; ++tentativa) {
      if (util.CopiaArquivo(executavel, alvo)) {
        // In place: a new Skyfetch that does not start now runs at the
        // next update, and the log says why.
        util.IniciaPrograma(
            alvo,
            "pc=" + runtime::ValorEntreAspas(parametros.pasta_configuracao) +
                " po=" + runtime::ValorEntreAspas(parametros.pasta_original) +
                " manual=" + Digito(parametros.manual) + " DISPLAY=" +
                std::string(1, parametros.display),
            util.RegistraLog(textos::kNomeLog));
        return util.Encerra(0, "");
      }
      mensagem = util.UltimoErro();
      util.Espera(1);
    }
  }
  if (parametros.display == '1') return util.ErroFatal(mensagem, 1);
  return util.Encerra(1, "");
}

}  // namespace updater
