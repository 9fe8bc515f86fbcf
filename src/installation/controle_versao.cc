#include "installation/controle_versao.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/system_info.h"
#include "installation/controle_versao_textos.h"
#include "text/case.h"
#include "text/clip.h"
#include "text/fields.h"

namespace installation {
namespace {

namespace t = controle_versao_textos;

// The executables the guard acts for, with the label under which the updater
// stages their releases (Quorvist's differs from its file name) and whether
// they need Merivault installed.
struct Guardado {
  std::string_view executavel;
  std::string_view rotulo;
  bool exige_merivault;
};
constexpr std::array<Guardado, 3> kGuardados{{
    {"quorvist.exe", "quorvist3", true},
    {"merivault.exe", "merivault", false},
    {"merimon.exe", "merimon", true},
}};
constexpr std::string_view kMerivault = "merivault.exe";

constexpr int kDiasEntreBuscas = 3;
constexpr int kToleranciaCompilacoes = 3;

// The out-of-date window's timer: the first tick, the following ticks, and
// how long the window may stay open.
constexpr std::int64_t kPrimeiroTiqueMs = 2000;
constexpr std::int64_t kTiqueMs = 100;
constexpr std::int64_t kLimiteJanelaMs = 180 * 1000;
constexpr double kPausaJanela = 0.01;
constexpr double kEsperaAoFechar = 1;

// A number stored by any program: anything but plain digits reads as 0.
int LeNumero(const std::string& arquivo, std::string_view secao, std::string_view chave) {
  const std::string valor = platform::IniRead(arquivo, secao, chave);
  if (valor.empty() || valor.size() > 9) return 0;
  int numero = 0;
  for (char c : valor) {
    if (c < '0' || c > '9') return 0;
    numero = numero * 10 + (c - '0');
  }
  return numero;
}

// The installation's highest version of a system, compared as text.
std::string TextoTresDigitos(const NumeroVersao& v) {
  char texto[48];
  std::snprintf(texto, sizeof texto, "%03d.%03d.%03d", v.Versao, v.Release, v.Compilacao);
  return texto;
}

// Piece n (1-based) of a "."-separated text, trimmed; blank when missing.
std::string Peca(std::string_view texto, int n) {
  std::size_t inicio = 0;
  for (int i = 1; i < n; ++i) {
    const std::size_t ponto = texto.find('.', inicio);
    if (ponto == std::string_view::npos) return "";
    inicio = ponto + 1;
  }
  const std::size_t fim = texto.find('.', inicio);
  const std::string_view peca =
      texto.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio);
  return std::string(text::Clip(text::TiraInicio(peca)));
}

// Whether a recorded version is digits and dots. Anything else is damage: as
// text it could compare greater than every version and keep the record from
// ever moving again.
bool PareceVersao(std::string_view texto) {
  return !texto.empty() && texto.find_first_not_of("0123456789.") == std::string_view::npos;
}

// The greatest numbered folder in a staging level; with completa, only
// folders holding the completion mark count. False when none does (or the
// folder cannot be read).
struct Nivel {
  int numero = 0;
  std::string nome;
};
bool MaiorNivel(runtime::Utilitario& util, const std::string& pasta, bool completa, Nivel* maior) {
  std::vector<platform::DirEntry> entradas;
  if (!platform::ListDirectory(pasta, "*", platform::ListWhat::kFoldersOnly, &entradas).ok()) {
    return false;
  }
  bool achou = false;
  for (const auto& entrada : entradas) {
    const std::string& nome = entrada.name;
    if (nome.empty() || nome.size() > 9 ||
        nome.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const int numero = std::stoi(nome);
    if (achou && numero <= maior->numero) continue;
    if (completa &&
        !util.ExisteArquivo(platform::JoinPath(platform::JoinPath(pasta, nome), t::kMarcaCompleta))) {
      continue;
    }
    *maior = {numero, nome};
    achou = true;
  }
  return achou;
}

bool Absoluto(std::string_view caminho) {
  return (!caminho.empty() && platform::IsSeparator(caminho[0])) ||
         (caminho.size() >= 2 && caminho[1] == ':');
}

}  // namespace

std::string TextoVersao(const NumeroVersao& v) {
  return std::to_string(v.Versao) + "." + std::to_string(v.Release) + "." +
         std::to_string(v.Compilacao);
}

Decisao Decide(const NumeroVersao& executando, const NumeroVersao& registrada,
               int compilacao_release_anterior) {
  if (executando.Versao != registrada.Versao) {
    return executando.Versao > registrada.Versao ? Decisao::kRegistra : Decisao::kDesatualizado;
  }
  if (executando.Release > registrada.Release) return Decisao::kRegistra;
  // 64 bits: recorded numbers come from a shared file and may be large.
  std::int64_t atras = 0;
  if (executando.Release < registrada.Release - std::int64_t{1}) {
    return Decisao::kDesatualizado;
  } else if (executando.Release < registrada.Release) {
    // One release behind: the builds of the rest of the previous release
    // count as well.
    atras = std::int64_t{registrada.Compilacao} + compilacao_release_anterior -
            executando.Compilacao;
  } else if (executando.Compilacao > registrada.Compilacao) {
    return Decisao::kRegistra;
  } else {
    atras = std::int64_t{registrada.Compilacao} - executando.Compilacao;
  }
  return atras > kToleranciaCompilacoes ? Decisao::kDesatualizado : Decisao::kNada;
}

ControleVersao::ControleVersao(const runtime::Globais& glo, runtime::Utilitario& util,
                               platform::Clock& clock, ui::Ui& ui, Instalacao& instalacao,
                               runtime::Lancador& lancador, OutdatedView& outdated_view)
    : glo_(glo),
      util_(util),
      clock_(clock),
      ui_(ui),
      instalacao_(instalacao),
      lancador_(lancador),
      outdated_view_(outdated_view) {}

runtime::Fim ControleVersao::RegistraVersao() {
  const std::string sistema(text::Clip(text::TiraInicio(glo_.Sistema)));
  if (sistema.empty()) return instalacao_.ParadaFatal(t::kSemSistema);
  const std::string arquivo = instalacao_.ArquivoVersao();
  const std::string secao = text::Minusculas(sistema);
  const std::string executando =
      TextoTresDigitos({glo_.Versao, glo_.Release, glo_.Compilacao});
  // Text comparison, as every program of the family makes it: a missing
  // value (or one that is no version) is always older.
  std::string gravada = platform::IniRead(arquivo, secao, t::kChaveVersao);
  if (!PareceVersao(gravada)) gravada.clear();
  if (!(executando > gravada)) return runtime::Fim::Segue();
  RelataFalha(arquivo, platform::IniWriteKeys(
                           arquivo, {{secao, t::kChaveVersao, executando},
                                     {secao, t::kChaveDataVersao,
                                      std::to_string(glo_.DataCompilacao)}}, util_.env().files));
  // Older releases kept the version in the installation settings file.
  const std::string config_i = platform::JoinPath(glo_.PastaDados, t::kArquivoConfigI);
  RelataFalha(config_i, platform::IniDeleteSection(config_i, t::kSecaoVersaoAntiga, util_.env().files));
  RelataFalha(config_i, platform::IniDeleteSection(config_i, t::kSecaoDataVersaoAntiga, util_.env().files));
  return runtime::Fim::Segue();
}

runtime::Fim ControleVersao::VerificaVersao(bool parametro_versao) {
  const std::string executavel =
      Absoluto(glo_.CaminhoPrograma) ? glo_.CaminhoPrograma : platform::ExecutablePath();
  return VerificaVersao(executavel, {glo_.Versao, glo_.Release, glo_.Compilacao}, parametro_versao);
}

runtime::Fim ControleVersao::VerificaVersao(std::string_view executavel,
                                            const NumeroVersao& executando,
                                            bool parametro_versao) {
  if (parametro_versao) return runtime::Fim::Segue();
  // The name itself, not a part of it: "mon.exe" is not the monitor.
  const std::string nome = text::Minusculas(platform::FileName(text::Clip(executavel)));
  const Guardado* guardado = nullptr;
  for (const Guardado& g : kGuardados) {
    if (g.executavel == nome) guardado = &g;
  }
  if (guardado == nullptr) return runtime::Fim::Segue();
  if (guardado->exige_merivault) {
    if (text::Clip(glo_.Componente(kMerivault)).empty()) return runtime::Fim::Segue();
  }

  const std::string arquivo = instalacao_.ArquivoVersao();
  const NumeroVersao registrada{LeNumero(arquivo, nome, t::kVersaoAtual),
                                LeNumero(arquivo, nome, t::kReleaseAtual),
                                LeNumero(arquivo, nome, t::kCompilacaoAtual)};
  if (registrada == executando) return runtime::Fim::Segue();
  // A service neither installs nor stops: nobody could answer.
  if (SemDialogo()) return runtime::Fim::Segue();

  if (runtime::Fim fim = ProcuraReleaseBaixada(std::string(executavel),
                                               std::string(guardado->rotulo), executando)) {
    return fim;
  }
  switch (Decide(executando, registrada, LeNumero(arquivo, nome, t::kCompilacaoAnterior))) {
    case Decisao::kRegistra:
      Registra(nome, executando);
      break;
    case Decisao::kDesatualizado:
      return Desatualizado(executando, registrada);
    case Decisao::kNada:
      break;
  }
  return runtime::Fim::Segue();
}

runtime::Fim ControleVersao::ProcuraReleaseBaixada(const std::string& executavel,
                                                   const std::string& rotulo,
                                                   const NumeroVersao& executando) {
  const std::string arquivo = instalacao_.ArquivoVersao();
  const std::string& computador = glo_.NomeComputador;
  const std::int32_t hoje = clock_.Today();
  if (LeNumero(arquivo, computador, t::kUltimaBusca) >= hoje - kDiasEntreBuscas) return runtime::Fim::Segue();
  RelataFalha(arquivo,
              platform::IniWrite(arquivo, computador, t::kUltimaBusca, std::to_string(hoje), util_.env().files));

  // version / release / build; a build is there once its download is complete.
  std::string pasta = platform::JoinPath(
      platform::JoinPath(glo_.PastaConfiguracao, t::kPastaAtualizacoes), rotulo);
  Nivel versao, release, compilacao;
  if (!MaiorNivel(util_, pasta, false, &versao) || versao.numero < executando.Versao) return runtime::Fim::Segue();
  pasta = platform::JoinPath(pasta, versao.nome);
  if (!MaiorNivel(util_, pasta, false, &release)) return runtime::Fim::Segue();
  pasta = platform::JoinPath(pasta, release.nome);
  // Without a complete build nothing can be installed from here.
  if (!MaiorNivel(util_, pasta, true, &compilacao)) return runtime::Fim::Segue();
  pasta = platform::JoinPath(pasta, compilacao.nome);
  const NumeroVersao encontrada{versao.numero, release.numero, compilacao.numero};
  if (!(encontrada > executando)) return runtime::Fim::Segue();

  if (text::Clip(glo_.Parametros).empty()) {
    const std::string pergunta = std::string(t::kVoceExecuta) + TextoVersao(executando) + t::kDo +
                                 std::string(text::Clip(glo_.Sistema)) + t::kAVersao +
                                 TextoVersao(encontrada) + t::kJaBaixada;
    const int resposta =
        util_.MostraMensagem(pergunta, t::kTituloDisponivel, ui::Icon::kQuestion,
                             ui::kButtonYes | ui::kButtonNo, ui::kButtonYes);
    if (resposta != ui::kButtonYes) return runtime::Fim::Segue();
  }
  // The updater starts this program again, as it was started, once it is done.
  RelataFalha(arquivo, platform::IniWriteKeys(arquivo, {{computador, t::kRun, executavel},
                                                        {computador, t::kParm, glo_.Parametros}}, util_.env().files));
  // A failed start has been said by the launcher; this program ends
  // either way, as it asked to be started again.
  (void)lancador_.Executa(t::kSkyfetch, std::string(t::kManual) + " " + t::kLocal + "\"" +
                                            pasta + "\" " + t::kSul + rotulo);
  return util_.Encerra(0, "");
}

void ControleVersao::Registra(const std::string& secao, const NumeroVersao& executando) {
  const std::string arquivo = instalacao_.ArquivoVersao();
  // One edit: another computer never reads a current version with the
  // previous release of another.
  RelataFalha(arquivo,
              platform::IniWriteKeys(
                  arquivo, {{secao, t::kVersaoAtual, std::to_string(executando.Versao)},
                            {secao, t::kReleaseAtual, std::to_string(executando.Release)},
                            {secao, t::kCompilacaoAtual, std::to_string(executando.Compilacao)},
                            {secao, t::kVersaoAnterior, Peca(glo_.VersaoAnterior, 1)},
                            {secao, t::kReleaseAnterior, Peca(glo_.VersaoAnterior, 2)},
                            {secao, t::kCompilacaoAnterior, Peca(glo_.VersaoAnterior, 3)}}, util_.env().files));
}

void ControleVersao::RelataFalha(const std::string& arquivo, const platform::Status& status) {
  // Nothing waits on these writes: the start-up goes on, and the log says
  // why the record did not move.
  if (status.ok()) return;
  if (log_ == 0) log_ = util_.RegistraLog(t::kLog);
  util_.AnotaLog(t::kNaoGravou + arquivo + t::kErro + status.ToString(), log_);
}

runtime::Fim ControleVersao::Desatualizado(const NumeroVersao& executando,
                                           const NumeroVersao& registrada) {
  // Windows of this kind open elsewhere close when they see the flag.
  const std::string bandeira = ArquivoFechar();
  RelataFalha(bandeira, platform::IniWrite(bandeira, t::kSecaoFechar, t::kChaveFechar, "1", util_.env().files));
  if (SemDialogo()) return instalacao_.ParadaFatal(t::kPrecisaAtualizar);

  std::string segundo = text::Substitui(t::kDesatualizado2, t::kMarcaVersao,
                                              TextoVersao(executando));
  segundo = text::Substitui(segundo, t::kMarcaVersaoAtual, TextoVersao(registrada));
  ui::Ui& tela = ui_;
  platform::Clock& relogio = clock_;
  outdated_view_.Open(std::string(text::Clip(glo_.Sistema)),
                      {t::kDesatualizado1, segundo, t::kDesatualizado3, t::kDesatualizado4});

  // The first tick takes our own flag away; from then on a flag is another
  // window's announcement, and this one gives way.
  const std::int64_t aberta = relogio.MonotonicMs();
  bool anunciando = true;
  bool fechar = false;
  int timer = 0;
  std::function<void()> tique = [&] {
    if (anunciando) {
      anunciando = false;
      RemoveBandeira(bandeira);
      tela.StopTimer(timer);
      timer = tela.StartTimer(kTiqueMs, tique);
      return;
    }
    if (platform::PathExists(bandeira) || relogio.MonotonicMs() - aberta >= kLimiteJanelaMs) {
      fechar = true;
    }
  };
  timer = tela.StartTimer(kPrimeiroTiqueMs, tique);
  OutdatedAnswer resposta = OutdatedAnswer::kNone;
  while (!fechar && (resposta = outdated_view_.Answer()) == OutdatedAnswer::kNone) {
    util_.Espera(kPausaJanela);
  }
  tela.StopTimer(timer);

  // A failed start has been said by the launcher; the program ends either way.
  if (resposta == OutdatedAnswer::kYes) (void)lancador_.Executa(t::kSkyfetch, t::kManual);
  outdated_view_.Close();
  util_.Espera(kEsperaAoFechar);
  RemoveBandeira(bandeira);
  return util_.Encerra(0, "");
}

void ControleVersao::RemoveBandeira(const std::string& bandeira) {
  // Gone already (another window took it) is what removing wants.
  const platform::Status status = platform::RemoveFile(bandeira, util_.env().files);
  if (status.code() != platform::kFileNotFound) RelataFalha(bandeira, status);
}

bool ControleVersao::SemDialogo() const { return glo_.ModoServico || !ui_.CanAsk(); }

std::string ControleVersao::ArquivoFechar() const {
  return platform::JoinPath(glo_.PastaConfiguracao, t::kArquivoFechar);
}

}  // namespace installation
