/*
 * Finds which of the family's systems sit in the system folder and builds a Qsys record for each
 * from fixed builder functions. It reads each record's installed version by running the executable
 * with the version parameter and parsing the version file the program leaves. Encontra clears all
 * state and fills the list, and LeVersoes then fills the versions and takes the query version from
 * the first entry, so it is meant to run after Encontra; Detecta does both. The file also writes
 * Skyfetch's own version file and holds the rule that decides whether an entry gets an update.
 */
#include "updater/sistemas_instalados.h"

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "text/clip.h"
#include "protocol/elemento_xml.h"
#include "updater/atualizacao_textos.h"
#include "updater/versao_propria.h"

namespace updater {

namespace {

namespace t = textos;

// The known systems, as detection fills them.
Qsys Merivault(const char* executavel) {
  // The executable name comes from the caller because detection accepts two file names for this
  // system.
  Qsys s;
  s.sistema = "Merivault";
  s.versao_master = 2;
  s.label = "merivault";
  s.item_versao = "merivault";
  s.executavel = executavel;
  s.xml_versao = "versao.xml";
  s.xml_info = "imerivault.xml";
  s.instalador = "imerivault.exe";
  s.ini = s.label + ".ini";
  return s;
}

Qsys Quorvist() {
  Qsys s;
  // versao_master is set before sistema because the display name is built from it, giving
  // "Quorvist 3.x".
  s.versao_master = 3;
  s.sistema = "Quorvist " + std::to_string(s.versao_master) + ".x";
  s.label = "quorvist3";
  s.item_versao = "Quorvist";
  s.executavel = "quorvist.exe";
  s.xml_versao = "versao.xml";
  s.xml_info = "iquorvist3.xml";
  s.instalador = "iquorvist3.exe";
  s.ini = s.label + ".ini";
  return s;
}

Qsys Merimon() {
  Qsys s;
  s.sistema = "Merimon";
  s.versao_master = 1;
  s.label = "merimon";
  s.item_versao = s.sistema;
  s.executavel = "merimon.exe";
  s.xml_versao = "versaomon.xml";
  s.xml_info = "imerimon.xml";
  s.instalador = "imerimon.exe";
  s.ini = s.label + ".ini";
  return s;
}

// The family keeps versions in bytes: a larger number keeps its low byte.
std::uint8_t Byte(std::string_view texto) { return static_cast<std::uint8_t>(protocol::NumeroXml(texto)); }

}  // namespace


SistemasInstalados::SistemasInstalados(const runtime::Globais& glo, runtime::Utilitario& util)
    : glo_(glo), util_(util), titulo_janela_(t::kTituloJanela) {}

bool SistemasInstalados::ExisteNaPastaOriginal(std::string_view nome) {
  return util_.ExisteArquivo(platform::JoinPath(glo_.PastaOriginal, nome));
}

void SistemasInstalados::Adiciona(Qsys sistema, const std::string& rotulo_consulta,
                                  const std::string& nome) {
  // Only the first entry sets the query label and display name. With Quorvist followed by the
  // monitor, they stay "quorvist3" and "Quorvist".
  if (qsys_.empty()) {
    rotulo_consulta_ = rotulo_consulta;
    nome_exibicao_ = nome;
  }
  qsys_.push_back(std::move(sistema));
}

void SistemasInstalados::LeVersoes() {
  for (Qsys& sistema : qsys_) {
    // The fields are cleared first, so an entry whose version cannot be read shows 0.0.0 rather
    // than a value left from an earlier read.
    sistema.versao = 0;
    sistema.release = 0;
    sistema.compilacao = 0;
    if (const auto lida = LeVersaoInstalada(sistema.xml_versao, sistema.executavel)) {
      sistema.versao = lida->versao;
      sistema.release = lida->release;
      sistema.compilacao = lida->compilacao;
    }
  }
  // With an empty list the query version is an empty string.
  versao_consulta_ =
      qsys_.empty() ? std::string()
                    : VersaoTexto(qsys_[0].versao, qsys_[0].release, qsys_[0].compilacao);
}

std::string SistemasInstalados::TextoVersoes() const {
  std::string texto;
  for (const Qsys& s : qsys_) {
    // The separator goes only between entries, so a single system gives "Merimon 1.0.4" with no
    // trailing comma.
    if (!texto.empty()) texto += ", ";
    texto += s.sistema + " " + VersaoTexto(s.versao, s.release, s.compilacao);
  }
  return texto;
}

bool SistemasInstalados::Detecta() {
  if (!Encontra()) return false;
  LeVersoes();
  return true;
}

bool SistemasInstalados::Encontra() {
  // Everything is reset so that a repeated call rebuilds the list instead of appending to the
  // previous one.
  qsys_.clear();
  rotulo_consulta_.clear();
  versao_consulta_.clear();
  nome_exibicao_.clear();
  titulo_janela_ = t::kTituloJanela;
  if (ExisteNaPastaOriginal("merivault.exe") || ExisteNaPastaOriginal("merivlt.exe")) {
    // The newer name wins when an old copy of the program was left beside it.
    Qsys s = Merivault(ExisteNaPastaOriginal("merivault.exe") ? "merivault.exe" : "merivlt.exe");
    const std::string rotulo = s.sistema;
    Adiciona(std::move(s), rotulo, "Merivault");
  } else if (ExisteNaPastaOriginal("quorvist.exe")) {
    Qsys s = Quorvist();
    const std::string rotulo = s.label;
    Adiciona(std::move(s), rotulo, "Quorvist");
    // The monitor is added after Quorvist, so Quorvist keeps the query label and the display name.
    if (ExisteNaPastaOriginal("merimon.exe")) AdicionaMonitor();
  } else if (ExisteNaPastaOriginal("merimon.exe")) {
    AdicionaMonitor();
    // Returning here skips the title line below, so the caption stays bare.
    return true;  // the monitor alone keeps the bare caption
  } else {
    return false;
  }
  titulo_janela_ = nome_exibicao_ + t::kSeparadorTitulo + t::kTituloJanela;
  return true;
}

void SistemasInstalados::AdicionaMonitor() {
  Qsys s = Merimon();
  const std::string rotulo = s.sistema;
  Adiciona(std::move(s), rotulo, "Merimon");
}

std::optional<VersaoLida> SistemasInstalados::LeVersaoInstalada(std::string_view xml_versao,
                                                                std::string_view executavel) {
  const std::string programa = platform::JoinPath(glo_.PastaOriginal, text::Clip(executavel));
  const std::string nome(text::Clip(xml_versao));
  const std::string primeiro = platform::JoinPath(glo_.PastaOriginal, nome);
  const std::string segundo = platform::JoinPath(glo_.PastaConfiguracao, nome);
  // A missing executable returns before anything is deleted, so its version files stay as they
  // were.
  if (!util_.ExisteArquivo(programa)) return std::nullopt;
  // A file left by an earlier run would pass for this version: one that
  // stays leaves the version unknown, which an update puts right.
  if (!util_.ExcluiArquivo(primeiro) || !util_.ExcluiArquivo(segundo)) return std::nullopt;
  // Started from its folder and waited for; a program that cannot be
  // started writes no version file, which is what the caller looks at.
  (void)util_.ExecutaPrograma(programa, std::string(text::Apara(t::kParametroVersao)),
                              /*espera=*/true, nullptr);
  std::string texto;
  // A file in the system folder takes precedence over one in the configuration folder.
  if (util_.ExisteArquivo(primeiro)) {
    if (!platform::ReadFile(primeiro, &texto).ok()) return std::nullopt;
  } else if (util_.ExisteArquivo(segundo)) {
    if (!platform::ReadFile(segundo, &texto).ok()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return LeTextoVersao(texto);
}

VersaoLida LeTextoVersao(std::string_view texto) {
  VersaoLida v;
  v.versao = Byte(protocol::ElementoXml(texto, "versao"));
  v.release = Byte(protocol::ElementoXml(texto, "release"));
  v.compilacao = Byte(protocol::ElementoXml(texto, "compilacao"));
  return v;
}

std::string TextoVersaoXml(int versao, int release, int compilacao) {
  const char* fim = "\r\n";
  std::string texto;
  texto += std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + fim;
  texto += std::string("<update>") + fim;
  texto += "<versao>" + std::to_string(versao) + "</versao>" + fim;
  texto += "<release>" + std::to_string(release) + "</release>" + fim;
  texto += "<compilacao>" + std::to_string(compilacao) + "</compilacao>" + fim;
  texto += "<versao_completa>" + VersaoTexto(versao, release, compilacao) + "</versao_completa>" +
           fim;
  texto += std::string("</update>") + fim;
  return texto;
}

bool EscreveVersaoXml(const runtime::Globais& glo, runtime::Utilitario& util) {
  const std::string caminho = platform::JoinPath(glo.PastaConfiguracao, "versao.xml");
  // The old file is removed before writing, so a failed write cannot leave an earlier version in
  // place.
  util.DescartaArquivo(caminho);
  const VersaoPropria propria = VersaoSkyfetch();
  if (platform::WriteFile(caminho,
                          TextoVersaoXml(propria.versao, propria.release, propria.compilacao))
          .ok()) {
    return true;
  }
  // Half a version file would be read as a wrong version.
  util.DescartaArquivo(caminho);
  return false;
}

runtime::Fim GravaVersaoXml(const runtime::Globais& glo, runtime::Utilitario& util) {
  // Nobody reads a reason here: the caller of versao=1 finds no file.
  (void)EscreveVersaoXml(glo, util);
  return util.Encerra(0, "");
}

bool PrecisaAtualizar(const Qsys& s) {
  // An update needs the same major version on all three sides. With versao_master 2 and 2.5.14
  // installed, a service at 2.6.0 or 2.5.15 gives true. A service at 3.0.0 gives false, and so
  // does an equal 2.5.14.
  if (s.versao != s.versao_master || s.versao != s.versao_www) return false;
  // The build counts only at equal releases, so installed 2.6.1 against 2.5.20 on the service
  // gives false.
  return s.release < s.release_www ||
         (s.release == s.release_www && s.compilacao < s.compilacao_www);
}

}  // namespace updater
