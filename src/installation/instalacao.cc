/*
 * Works out where an installation lives and prepares it at start-up, keeping every result in the
 * shared globals glo_. DefinePastaOriginal finds the system folder; DefinePastaBase and
 * DefinePastaConfiguracao read that result, and the data, local and temporary folders and the
 * settings-file paths are joined onto the configuration folder. The file also checks that the
 * settings files can be read, runs a daily check of the folder tree that it records in the local
 * settings file, and maps each table name to its path for a chosen year and month. It reads or
 * makes the installation identifier while holding a lock file, finds the component executables,
 * and on a fatal stop writes the reason to a log, falling back to the system folder and then to
 * standard error.
 */
#include "installation/instalacao.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/lock_file.h"
#include "platform/path.h"
#include "platform/system_info.h"
#include "fiscal/chave_acesso.h"
#include "text/case.h"
#include "text/clip.h"
#include "text/fields.h"
#include "text/limpa_texto.h"

namespace installation {
namespace {

// --- Texts and names of the installation ---------------------------------
constexpr std::string_view kTextoSemPastaLocal = "PastaConfiguracao não definida - ";
constexpr std::string_view kTextoSemPastaTabelas =
    "Falta definir conteúdo de \"Glo:PastaConfiguracao\"";
constexpr std::string_view kLogSistema = "Sistema";
constexpr std::string_view kTextoIniIlegivelInicio = "Arquivo de configuração ";
constexpr std::string_view kTextoIniIlegivelFim = " não pode ser lido: ";
constexpr std::string_view kLinhaSistema = "Sistema: ";

constexpr std::string_view kDados = "Dados";
constexpr std::string_view kLocal = "Local";
constexpr std::string_view kTmp = "tmp";
constexpr std::string_view kCorvane = "Corvane";
constexpr std::string_view kProgramData = "ProgramData";
constexpr std::string_view kMerivaultExe = "merivault.exe";
constexpr std::string_view kLocalizador = "ConfigBD.tps";
constexpr std::string_view kConfigG = "ConfigG.tps";
constexpr std::string_view kConfigI = "ConfigI.tps";
// The record of the data conversions done (an INI file).
constexpr std::string_view kCtrlCnv = "CtrlCnv.tps";
constexpr std::string_view kConfigIL = "ConfigIL.tps";
constexpr std::string_view kConfigVer = "ConfigVer.tps";
constexpr std::string_view kProcess = "Process.tps";

constexpr std::string_view kPastaAviso = "System";
constexpr std::string_view kArquivoAviso = "LEIA-ME.txt";
// Written by GravaAviso under the section "Aviso", one key per line, followed by a random Check
// Code.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kLinhasAviso{{
    {"Linha1", "Nao apague ou modifique esse arquivo."},
    {"Linha2", "Se isso acontecer, os sistemas"},
    {"Linha3", "poderao deixar de funcionar."},
}};

constexpr std::string_view kSecaoPastas = "PastasSistema";
constexpr std::string_view kChaveUltimaVerificacao = "DataUltimaVerificacao";
constexpr std::string_view kSecaoGlobal = "globalmachine";
constexpr std::string_view kSecaoLocal = "localmachine";
constexpr std::string_view kChaveUid = "uid";

// NovoIdInstalacao draws one of these at random between each pair of seed parts, so the seed
// varies even when every part repeats.
constexpr std::string_view kSeparadoresId = "-._+=*@!:;?/\\[]()";

// The installation tree, created in this order. The data folder keeps the
// spelling it has everywhere else ("Dados").
constexpr std::array<std::string_view, 32> kArvore{
    "Dados", "backup", "Certificados", "doc", "email/anexos", "email/enviados",
    "email/enviar", "email/erros", "email/recebido", "exportar", "help", "imagens",
    "importar/Controle", "importar/Outros_anexos", "memomanual", "memorizados",
    "memorizar/controle", "memorizar/eventos", "memorizar/invalidos", "mon", "pdf",
    "tmp/consulta/req", "tmp/consulta/res", "tmp/Crash", "tmp/integracao/res",
    "tmp/manifest/req", "tmp/mon", "tmp/ParaCopiar", "tmp/sistema", "tmp/veltrix/empresas",
    "upload/erros", "xml",
};

// Program files of older releases that must not stay in the system folder.
constexpr std::array<std::string_view, 3> kObsoletosSistema{"dorsilink.exe", "grelum.dll",
                                                            "vostra.dll"};

// Mapped straight under the data folder by DefineArquivosTabelas; kTabelasAno go into the year
// folder and kTabelasMes into the month folder of the chosen period.
constexpr std::array<std::string_view, 43> kTabelasDados{
    "CtrlCnv.tps", "Aviso.tps", "Acesso.tps", "Certificado.tps", "ChaveInf.tps",
    "Config.tps", "ConfigAd.tps", "ConfigC.tps", "ConfigCons.tps", "ConfigCNFe.tps",
    "ConfigCNPJ.tps", "ConfigG.tps", "ConfigJ.tps", "ConfigMemo.tps", "ConfigN.tps",
    "ConfigP.tps", "ConfigO.tps", "ConfigV.tps", "ConfigVN.tps", "ConfigX.tps",
    "ConfigXCNPJ.tps", "ConfigXMail.tps", "ConfigXNFe.tps", "Remetente.tps", "RemetenteI.tps",
    "Downloads.tps", "DestEx.tps", "Emitent.tps", "Contato.tps", "Importacao.tps",
    "RegImp.tps", "RegImpL.tps", "Consulte.tps", "Confirm.tps", "ConsulteJ.tps",
    "Controle.tps", "UsuarioEmail.tps", "Monitor.tps", "MonitorU.tps", "Process.tps",
    "MemoHoje.tps", "Manifest.tps", "NSU.tps",
};
constexpr std::array<std::string_view, 1> kTabelasAno{"ConsulteC.tps"};
constexpr std::array<std::string_view, 12> kTabelasMes{
    "CTe.tps", "Memo.tps", "NFe.tps", "NFeEvent.tps", "NFeInfo.tps", "NFeManif.tps",
    "NFeO.tps", "NFeMVO.tps", "NFeSit.tps", "NFeXML.tps", "Prod.tps", "ProdO.tps",
};
// Obsolete mail tables: when the first exists, both go.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kTabelasObsoletas{{
    {"Emails.tps", "Emailsx.tps"},
    {"E-mails.tps", "E-mailsx.tps"},
}};

// LocalizaComponentes looks up each name; one that is not found still gets an entry, with an empty
// path.
constexpr std::array<std::string_view, 11> kComponentes{
    "quorvist.exe", "merivault.exe", "merimon.exe", "merimemo.exe", "skyfetch.exe", "7z.exe",
    "tpsfix.exe", "relaycomm.exe", "postlook.exe", "mvexport.exe", "tabwarden.exe",
};

// The computer name is cut to this many characters after cleaning; the user name is not cut.
constexpr std::size_t kMaxNomeComputador = 50;
// DefineIdInstalacao tries again only while the identifier is still empty, and stops after this
// many rounds.
constexpr int kTentativasId = 5;
// Held while the identifier is read and, in a new installation, made.
constexpr std::string_view kVezId = "ConfigI.lck";
constexpr double kEsperaVezId = 10;
// ParadaFatal reads at most this many pieces of its message, as text::Campo splits them; later
// pieces are not logged.
constexpr int kMaxPecasParada = 10;

// Only the text is lowercased, so the piece sought must already be lowercase, as "programdata" is
// where it is called.
bool ContemSemCaixa(std::string_view texto, std::string_view trecho) {
  return text::Minusculas(texto).find(trecho) != std::string::npos;
}

// An empty prefix never matches. With base "C:\ProgramData\Corvane\X" and prefix "C:\ProgramData"
// it is true.
bool ComecaComSemCaixa(std::string_view texto, std::string_view inicio) {
  return !inicio.empty() && texto.size() >= inicio.size() &&
         text::Minusculas(texto.substr(0, inicio.size())) == text::Minusculas(inicio);
}

// True only for a non-empty string whose every character survives SoNumeros: "07" passes, while
// "7a" and "" fail.
bool EhDigitos(std::string_view s) {
  return !s.empty() && text::SoNumeros(s).size() == s.size();
}

// Today's month with two digits and the year with four.
std::pair<std::string, std::string> PeriodoDeHoje(platform::Clock& clock) {
  const platform::CivilDate hoje = platform::CivilFromDayNumber(clock.Today());
  std::string mes = std::to_string(hoje.month);
  // Month 3 becomes "03"; the year is used as the calendar gives it.
  if (mes.size() == 1) mes = "0" + mes;
  return {std::to_string(hoje.year), mes};
}

}  // namespace

Instalacao::Instalacao(runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock,
                       ParametrosLinha parametros)
    : glo_(glo), util_(util), clock_(clock), parametros_(std::move(parametros)) {}

// A missing parameter and a blank one both give "", so callers fall through to their next source
// either way.
std::string Instalacao::Parametro(std::string_view nome) const {
  const auto it = parametros_.find(nome);
  return it == parametros_.end() ? std::string() : std::string(text::Apara(it->second));
}

// A path set in glo_.CaminhoPrograma wins over the running executable's own path.
std::string Instalacao::CaminhoPrograma() const {
  return glo_.CaminhoPrograma.empty() ? platform::ExecutablePath() : glo_.CaminhoPrograma;
}

// --- System folder: where the programs run from -----------------------------

void Instalacao::DefinePastaOriginal() {
  // "porig" comes before "po", then the executable's folder. Trailing separators are stripped so
  // later joins and comparisons see one form.
  std::string pasta = Parametro("porig");
  if (pasta.empty()) pasta = Parametro("po");
  if (pasta.empty()) pasta = platform::ParentFolder(platform::ExecutablePath());
  glo_.PastaOriginal = platform::WithoutTrailingSeparators(pasta);
}

// Any path containing "programdata" in any letter case is refused as the system folder.
bool Instalacao::PastaProibida(std::string_view pasta_original) {
  return ContemSemCaixa(pasta_original, "programdata");
}

// --- Base folder: where the database locator lives --------------------------

std::string Instalacao::PastaProgramData() const {
  // The ProgramData environment variable comes first. Without it, a drive-letter system folder
  // such as "D:\Apps\X" gives "D:" joined with "ProgramData".
  std::string pasta = platform::GetEnv(kProgramData);
  if (pasta.empty() && glo_.PastaOriginal.size() >= 2 && glo_.PastaOriginal[1] == ':') {
    pasta = platform::JoinPath(glo_.PastaOriginal.substr(0, 2), kProgramData);
  }
  return platform::WithoutTrailingSeparators(pasta);
}

// The base starts as the system folder. It moves to ProgramData only when merivault.exe sits in
// that folder, no Dados/ConfigBD.Tps is beside it, and the path lies under a program-files folder.
void Instalacao::DefinePastaBase() {
  const std::string& original = glo_.PastaOriginal;
  const std::string program_data = PastaProgramData();
  std::string base = original;
  // Reset here so that an earlier call's mark does not carry over; it is set again further down.
  glo_.MarcaProgramData = false;
  if (util_.ExisteArquivo(platform::JoinPath(original, kMerivaultExe)) &&
      !util_.ExisteArquivo(platform::JoinPath(platform::JoinPath(original, kDados), "ConfigBD.Tps"))) {
    const std::string lower = text::Minusculas(original);
    const bool em_programas = lower.find("program files") != std::string::npos ||
                              lower.find("programfiles") != std::string::npos ||
                              lower.find("arquivos de programas") != std::string::npos;
    // Without a known ProgramData folder the locator stays beside the programs.
    if (em_programas && !program_data.empty()) {
      base = program_data;
      glo_.MarcaProgramData = true;
    }
  }
  if (!util_.ExisteArquivo(base)) util_.CriaNivelPasta(base, "");
  // When the base is ProgramData itself, it nests into Corvane plus the system folder's name. For
  // example "C:\Program Files\Corvane\X" gives base "C:\ProgramData\Corvane\X".
  if (!program_data.empty() && text::Minusculas(base) == text::Minusculas(program_data)) {
    const std::string corvane = platform::JoinPath(base, kCorvane);
    if (!util_.ExisteArquivo(corvane)) util_.CriaNivelPasta(corvane, base);
    base = platform::JoinPath(corvane, platform::FileName(original));
    if (!util_.ExisteArquivo(base)) util_.CriaNivelPasta(base, corvane);
  }
  const std::string dados = platform::JoinPath(base, kDados);
  if (!util_.ExisteArquivo(dados)) util_.CriaNivelPasta(dados, base);
  // This also marks a base that was never moved but already lies under ProgramData. With no
  // ProgramData folder known, the prefix is empty and nothing is marked.
  if (ComecaComSemCaixa(base, program_data)) glo_.MarcaProgramData = true;
  glo_.PastaBase = base;
}

std::string Instalacao::CaminhoLocalizador() const {
  return platform::JoinPath(platform::JoinPath(glo_.PastaBase, kDados), kLocalizador);
}

// Only a base under ProgramData gives a filled record (the base folder and "ProgramData");
// otherwise the record is default-constructed.
RegistroLocalizador Instalacao::RegistroLocalizadorInicial() const {
  if (!glo_.MarcaProgramData) return {};
  return {glo_.PastaBase, std::string(kProgramData)};
}

// --- Configuration folder: the installation's root --------------------------

void Instalacao::DefinePastaConfiguracao() {
  // pasta_da_linha_ records whether the command line named the folder, so AplicaPastaDoLocalizador
  // will not replace it.
  std::string pasta = Parametro("PastaConfiguracao");
  if (pasta.empty()) pasta = Parametro("pc");
  pasta_da_linha_ = !pasta.empty();
  // Without a parameter, a ProgramData base becomes the root; otherwise the system folder does.
  if (pasta.empty() && glo_.MarcaProgramData) pasta = glo_.PastaBase;
  if (pasta.empty()) pasta = glo_.PastaOriginal;
  glo_.PastaConfiguracao = platform::WithoutTrailingSeparators(pasta);
  glo_.PastaOriginal = platform::WithoutTrailingSeparators(glo_.PastaOriginal);
}

void Instalacao::AplicaPastaDoLocalizador(std::string_view pasta_localizador) {
  const std::string_view pasta = text::Apara(pasta_localizador);
  // The locator's folder wins only when the command line named none and the locator's value is not
  // blank; both folders are normalised either way.
  if (!pasta_da_linha_ && !pasta.empty()) glo_.PastaConfiguracao = std::string(pasta);
  glo_.PastaConfiguracao = platform::WithoutTrailingSeparators(glo_.PastaConfiguracao);
  glo_.PastaOriginal = platform::WithoutTrailingSeparators(glo_.PastaOriginal);
}

// --- Data and local folders, computer and user names, settings files --------

void Instalacao::DefinePastaDados() {
  // A copy made once: a later change to PastaConfiguracao is not reflected until this runs again.
  glo_.PastaDados = platform::JoinPath(glo_.PastaConfiguracao, kDados);
}

bool Instalacao::ConfigGAusente() {
  return !util_.ExisteArquivo(platform::JoinPath(glo_.PastaDados, kConfigG));
}

std::string Instalacao::LimpaNome(std::string_view nome) {
  std::string limpo = text::LimpaTexto(nome, true, true);
  // Every '@' is removed after LimpaTexto, and the result is uppercased.
  std::erase(limpo, '@');
  return text::Maiusculas(limpo);
}

void Instalacao::DefineNomes() { DefineNomes(platform::ComputerName(), platform::UserName()); }

void Instalacao::DefineNomes(std::string_view computador, std::string_view usuario) {
  glo_.NomeUsuario = LimpaNome(usuario);
  glo_.NomeComputador = std::string(text::Corta(LimpaNome(computador), kMaxNomeComputador));
}

runtime::Fim Instalacao::DefinePastaLocal() {
  if (glo_.PastaConfiguracao.empty()) {
    // With no configuration folder the run ends with code 1, naming the program.
    return util_.Encerra(1, std::string(kTextoSemPastaLocal) + CaminhoPrograma());
  }
  // Names come from the system only when none were set before.
  if (glo_.NomeComputador.empty()) DefineNomes();
  // The path is <configuration>/Dados/Local/<COMPUTER>, then /<USER> when a user name is known.
  std::string pasta = platform::JoinPath(
      platform::JoinPath(platform::JoinPath(glo_.PastaConfiguracao, kDados), kLocal),
      glo_.NomeComputador);
  // An unknown user shares the computer's folder rather than ending in "/".
  if (!glo_.NomeUsuario.empty()) pasta = platform::JoinPath(pasta, glo_.NomeUsuario);
  glo_.PastaLocal = pasta;
  return runtime::Fim::Segue();
}

std::string Instalacao::ArquivoConfigLocal() const {
  // Empty while the local folder is unknown; VerificaArquivosIni skips an empty path.
  if (glo_.PastaLocal.empty()) return "";
  return platform::JoinPath(glo_.PastaLocal, kConfigIL);
}

std::string Instalacao::ArquivoVersao() const {
  return platform::JoinPath(glo_.PastaDados, kConfigVer);
}

void Instalacao::DefinePastaTemp() {
  std::string pasta = platform::TempDirectory();
  // Bytes of UTF-8 letters (>= 0x80) count as letters.
  while (!pasta.empty()) {
    const auto c = static_cast<unsigned char>(pasta.back());
    if (std::isalnum(c) || c >= 0x80) break;
    pasta.pop_back();
  }
  if (!pasta.empty() && !util_.ExisteArquivo(pasta)) util_.CriaCaminho(pasta);
  // A temp folder that came out empty or could not be created gives way to <configuration>/tmp.
  if (pasta.empty() || !util_.ExisteArquivo(pasta)) {
    pasta = platform::JoinPath(glo_.PastaConfiguracao, kTmp);
  }
  glo_.PastaTemp = pasta;
}

void Instalacao::GravaAviso() {
  const std::string pasta = platform::JoinPath(glo_.PastaConfiguracao, kPastaAviso);
  if (!util_.ExisteArquivo(pasta)) util_.CriaCaminho(pasta);
  // What a start killed while writing the notice left beside it.
  platform::RemoveStaleWorkFiles(pasta);
  const std::string arquivo = platform::JoinPath(pasta, kArquivoAviso);
  // An existing notice is never rewritten, so its Check Code stays the one drawn first.
  if (util_.ExisteArquivo(arquivo)) return;
  std::vector<platform::IniKeyValue> linhas;
  for (const auto& [chave, texto] : kLinhasAviso) linhas.push_back({"Aviso", std::string(chave), std::string(texto)});
  linhas.push_back(
      {"Check", "Code", util_.Md5(std::to_string(platform::RandomInt(1, 99999999)))});
  // One edit: the notice exists whole or not at all, and a start that could
  // not write it tries again next time.
  (void)platform::IniWriteKeys(arquivo, linhas, util_.env().files);
}

// The first file that IniCheck rejects stops the program through ParadaFatal, with its path,
// status text and code.
runtime::Fim Instalacao::VerificaArquivosIni() {
  const std::string dados = platform::JoinPath(glo_.PastaConfiguracao, kDados);
  const std::string arquivos[] = {
      ArquivoConfigLocal(),
      platform::JoinPath(dados, kConfigI),
      platform::JoinPath(dados, kCtrlCnv),
      platform::JoinPath(dados, kConfigVer),
      platform::JoinPath(dados, kProcess),
      platform::JoinPath(platform::JoinPath(glo_.PastaConfiguracao, kPastaAviso), kArquivoAviso),
  };
  for (const std::string& arquivo : arquivos) {
    if (arquivo.empty()) continue;  // no local folder yet: nothing of it to read
    const platform::Status status = platform::IniCheck(arquivo);
    if (!status.ok()) {
      return ParadaFatal(std::string(kTextoIniIlegivelInicio) + arquivo +
                         std::string(kTextoIniIlegivelFim) + status.text() + " (" +
                         std::to_string(status.code()) + ")");
    }
  }
  return runtime::Fim::Segue();
}

void Instalacao::RemoveWorkFilesOfKilledStarts() {
  // Other computers write in the data folder too: a file whose process is
  // not seen here counts as left behind only once it has not changed for a
  // minute.
  platform::RemoveStaleWorkFiles(platform::JoinPath(glo_.PastaConfiguracao, kDados));
  // The local folder is cleaned too, after the shared data folder.
  platform::RemoveStaleWorkFiles(glo_.PastaLocal);
}

// --- Daily check of the folder tree -----------------------------------------

bool Instalacao::VerificacaoDiaria() {
  const std::string arquivo_local = ArquivoConfigLocal();
  const std::string hoje = std::to_string(clock_.Today());
  const std::string sistema(text::Apara(glo_.Sistema));
  const std::string versao = std::to_string(glo_.Versao) + "." + std::to_string(glo_.Release) +
                             "." + std::to_string(glo_.Compilacao);
  // The check runs when the stored day number differs from today, or when the version stored under
  // the system's own key differs (stored "1.2.3" while running 1.2.4, say). The result tells the
  // caller whether it ran.
  const bool mudou =
      platform::IniRead(arquivo_local, kSecaoPastas, kChaveUltimaVerificacao) != hoje ||
      platform::IniRead(arquivo_local, kSecaoPastas, sistema) != versao;
  if (!mudou) return false;

  for (std::string_view pasta : kArvore) {
    util_.CriaCaminho(platform::JoinPath(glo_.PastaConfiguracao, pasta));
  }
  // Only the merivault system, in any letter case, gets the current month's folder made here.
  if (text::Maiusculas(sistema) == "MERIVAULT") {
    const auto [ano, mes] = PeriodoDeHoje(clock_);
    util_.CriaCaminho(PastaMes(ano, mes));
  }
  util_.CriaCaminho(glo_.PastaLocal);
  // Obsolete program files are deleted only from the system folder.
  for (std::string_view nome : kObsoletosSistema) {
    const std::string caminho = platform::JoinPath(glo_.PastaOriginal, nome);
    if (util_.ExisteArquivo(caminho)) util_.ExcluiArquivo(caminho);
  }
  // Settings that older releases kept per installation move to the per-user
  // place. This must happen before the keys below are written: they create
  // the local file, after which the old one would never be taken over.
  const std::string antigo =
      platform::JoinPath(platform::JoinPath(glo_.PastaOriginal, kDados), kConfigIL);
  if (!util_.ExisteArquivo(arquivo_local) && util_.ExisteArquivo(antigo)) {
    util_.CopiaArquivo(antigo, arquivo_local);
  }
  // Not recorded, the daily check only runs again at the next start.
  const std::string secao(kSecaoPastas);
  (void)platform::IniWriteKeys(
      arquivo_local, {{secao, std::string(kChaveUltimaVerificacao), hoje}, {secao, sistema, versao}}, util_.env().files);
  return true;
}

// --- Table file names of a period -------------------------------------------

std::string Instalacao::PastaAno(std::string_view ano) const {
  // Year tables live in <data>/<year>, and month tables in <data>/<year>/<month>.
  return platform::JoinPath(glo_.PastaDados, ano);
}

std::string Instalacao::PastaMes(std::string_view ano, std::string_view mes) const {
  return platform::JoinPath(PastaAno(ano), mes);
}

runtime::Fim Instalacao::DefineArquivosTabelas(std::string_view ano, std::string_view mes,
                                               std::string_view chave_atual) {
  if (glo_.PastaConfiguracao.empty()) return util_.Encerra(1, kTextoSemPastaTabelas);
  if (glo_.PastaDados.empty()) DefinePastaDados();

  // A locator found loose in the configuration root, rather than under Dados, is deleted.
  const std::string stray = platform::JoinPath(glo_.PastaConfiguracao, kLocalizador);
  if (util_.ExisteArquivo(stray)) util_.ExcluiArquivo(stray);

  auto [ano_periodo, mes_periodo] = PeriodoDeHoje(clock_);
  const std::string ano_dado(text::Apara(ano));
  const std::string mes_dado(text::Apara(mes));
  // The access key is used only when neither year nor month is given. A given year or month
  // overrides today's value piece by piece.
  if (ano_dado.empty() && mes_dado.empty() && !text::Apara(chave_atual).empty()) {
    const std::string ano_chave = fiscal::CampoChaveAcesso("Ano", chave_atual).valor;
    const std::string mes_chave = fiscal::CampoChaveAcesso("Mes", chave_atual).valor;
    // A key too short or garbled to name a period leaves today's period.
    if (ano_chave.size() == 4 && EhDigitos(ano_chave) && EhDigitos(mes_chave) &&
        mes_chave >= "01" && mes_chave <= "12" && mes_chave.size() == 2) {
      ano_periodo = ano_chave;
      mes_periodo = mes_chave;
    }
  } else {
    if (!ano_dado.empty()) ano_periodo = ano_dado;
    // A one-digit month is padded, so "3" becomes "03"; longer values are kept as given.
    if (!mes_dado.empty()) mes_periodo = mes_dado.size() == 1 ? "0" + mes_dado : mes_dado;
  }

  const std::string pasta_ano = PastaAno(ano_periodo);
  const std::string pasta_mes = PastaMes(ano_periodo, mes_periodo);
  if (!util_.ExisteArquivo(pasta_mes)) util_.CriaCaminho(pasta_mes);

  // Each call overwrites these entries, so calling again with another period repoints the year and
  // month tables; names not listed here stay as they were.
  auto& arquivos = glo_.ArquivosTabelas;
  for (std::string_view nome : kTabelasDados) {
    arquivos[std::string(nome)] = platform::JoinPath(glo_.PastaDados, nome);
  }
  arquivos[std::string(kConfigI)] = platform::JoinPath(glo_.PastaDados, kConfigI);
  arquivos[std::string(kConfigVer)] = ArquivoVersao();
  for (std::string_view nome : kTabelasAno) {
    arquivos[std::string(nome)] = platform::JoinPath(pasta_ano, nome);
  }
  for (std::string_view nome : kTabelasMes) {
    arquivos[std::string(nome)] = platform::JoinPath(pasta_mes, nome);
  }
  // The locator comes from the base folder, which can differ from the data folder.
  arquivos[std::string(kLocalizador)] = CaminhoLocalizador();

  // Only when the first table of a pair exists is it deleted, and its companion with it.
  for (const auto& [primeira, segunda] : kTabelasObsoletas) {
    const std::string caminho = platform::JoinPath(glo_.PastaDados, primeira);
    if (!util_.ExisteArquivo(caminho)) continue;
    util_.ExcluiArquivo(caminho);
    const std::string outra = platform::JoinPath(glo_.PastaDados, segunda);
    if (util_.ExisteArquivo(outra)) util_.ExcluiArquivo(outra);
  }
  return runtime::Fim::Segue();
}

// --- Installation identifier ------------------------------------------------

std::string Instalacao::NormalizaId(std::string_view id) {
  // A 38-character id ending in '}' loses its first and last characters and is lowercased. Any
  // other id is only trimmed.
  id = text::Apara(id);
  if (id.size() == 38 && id[37] == '}') return text::Minusculas(id.substr(1, 36));
  return std::string(id);
}

std::string Instalacao::NovoIdInstalacao() {
  auto separador = [] {
    // The index is drawn from 0 up to the last position, so every separator can be chosen.
    const int i = platform::RandomInt(0, static_cast<int>(kSeparadoresId.size()) - 1);
    return kSeparadoresId[static_cast<std::size_t>(i)];
  };
  auto aleatorio = [] { return std::to_string(platform::RandomInt(1, 9999999)); };
  const std::vector<std::string> partes = {
      std::string(text::Apara(glo_.Sistema)),
      aleatorio(),
      platform::FormatDateIso(clock_.Today()),
      aleatorio(),
      platform::FormatTimeColons(clock_.Now()),
      aleatorio(),
      glo_.NomeComputador,
      aleatorio(),
      glo_.NomeUsuario,
      aleatorio(),
  };
  std::string semente;
  // A separator goes before every part but the first: ten parts take nine separators.
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i > 0) semente += separador();
    semente += partes[i];
  }
  const std::string md5 = text::Minusculas(util_.Md5(semente));
  // An MD5 that is not 32 characters long gives an empty id, which makes DefineIdInstalacao try
  // again.
  if (md5.size() != 32) return {};
  // The 32 hex digits are grouped 8-4-4-4-12 with hyphens.
  return md5.substr(0, 8) + "-" + md5.substr(8, 4) + "-" + md5.substr(12, 4) + "-" +
         md5.substr(16, 4) + "-" + md5.substr(20, 12);
}

void Instalacao::DefineIdInstalacao() {
  const std::string arquivo_global = platform::JoinPath(glo_.PastaDados, kConfigI);
  // Computers starting a new installation together take turns, so that the
  // identifier the first one makes is the one the others read and use. When
  // no lock can be had the start goes on without, as before.
  platform::LockFile vez;
  (void)util_.WaitForLock(vez, platform::JoinPath(glo_.PastaDados, kVezId), kEsperaVezId);
  std::string id;
  for (int tentativa = 0; tentativa < kTentativasId && id.empty(); ++tentativa) {
    // Sources in order: the global ConfigI file, then the local settings file, then a newly made
    // id.
    id = NormalizaId(platform::IniRead(arquivo_global, kSecaoGlobal, kChaveUid));
    if (id.empty()) id = NormalizaId(platform::IniRead(ArquivoConfigLocal(), kSecaoLocal, kChaveUid));
    if (id.empty()) id = NovoIdInstalacao();
    if (id.empty()) continue;
    // Whether it was written is read back below.
    (void)platform::IniWrite(arquivo_global, kSecaoGlobal, kChaveUid, id, util_.env().files);
    // The stored one is the installation's.
    const std::string guardado =
        NormalizaId(platform::IniRead(arquivo_global, kSecaoGlobal, kChaveUid));
    // Reading back makes an identifier already stored by another computer replace this one; if
    // nothing reads back, the id made here is kept.
    if (!guardado.empty()) id = guardado;
  }
  glo_.IdInstalacao = id;
}

// --- The family's component executables -------------------------------------

void Instalacao::LocalizaComponentes() {
  // The search order is the system folder, then utils, then utils/quorvist; the first folder
  // holding the file wins.
  const std::string utils = platform::JoinPath(glo_.PastaOriginal, "utils");
  const std::array<std::string, 3> pastas{glo_.PastaOriginal, utils,
                                          platform::JoinPath(utils, "quorvist")};
  for (std::string_view nome : kComponentes) {
    std::string encontrado;
    for (const std::string& pasta : pastas) {
      const std::string caminho = platform::JoinPath(pasta, nome);
      if (util_.ExisteArquivo(caminho)) {
        // The name as it is on disk, so that starting it works on any file system.
        encontrado = platform::ResolvePath(caminho);
        break;
      }
    }
    // Every component name gets an entry, empty when it was not found.
    glo_.Componentes[std::string(nome)] = encontrado;
  }
}

// --- Fatal stop ---------------------------------------------------------------

runtime::Fim Instalacao::ParadaFatal(std::string_view mensagem) {
  // The log gets a 100-dash rule, the program's file name, then each non-blank piece of the
  // message.
  std::vector<std::string> linhas{std::string(100, '-'),
                                  std::string(kLinhaSistema) +
                                      platform::FileName(CaminhoPrograma())};
  for (int i = 1; i <= kMaxPecasParada; ++i) {
    const std::string peca = text::Campo(mensagem, i);
    if (!text::Apara(peca).empty()) linhas.push_back(peca);
  }
  auto grava = [&] {
    // The log is registered again on each attempt, so the second try writes wherever the
    // configuration folder now points.
    const int log = util_.RegistraLog(kLogSistema);
    bool gravou = true;
    // GravaLog comes before "&& gravou" so that every line is still attempted after a failure; the
    // result is true only if all lines were written.
    for (const std::string& linha : linhas) gravou = util_.GravaLog(linha, log) && gravou;
    return gravou;
  };
  // The log lives under the configuration folder; without one (or when it
  // is a file, or cannot be written) the system folder takes it, and when
  // that fails too the reason goes to standard error: a stop nobody can
  // read about is never silent.
  if (glo_.PastaConfiguracao.empty() || !platform::IsDirectory(glo_.PastaConfiguracao)) {
    glo_.PastaConfiguracao = glo_.PastaOriginal;
  }
  bool gravou = grava();
  // The second try happens only when the first used a folder other than the system folder.
  if (!gravou && glo_.PastaConfiguracao != glo_.PastaOriginal) {
    glo_.PastaConfiguracao = glo_.PastaOriginal;
    gravou = grava();
  }
  if (!gravou) {
    for (const std::string& linha : linhas) std::cerr << linha << '\n';
    std::cerr.flush();
  }
  // The run always ends with code 1 here; the message has already gone to the log or to standard
  // error.
  return util_.Encerra(1, "");
}

}  // namespace installation
