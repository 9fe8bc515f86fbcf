// The process table steps of the process semaphore: opening (and remaking a damaged
// table), cleaning abandoned rows, deciding whether a process may start,
// stopping the processes that allow it, adding the own row.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "platform/system_info.h"
#include "coordination/smf.h"

#include "platform/lock_file.h"
#include "coordination/smf_textos.h"
#include "text/clip.h"

namespace coordination {

namespace t = smf_textos;

namespace {

constexpr int kTentativasAbrir = 5;
constexpr double kPausaAcessoNegado = 0.5;
constexpr std::size_t kTamanhoFechados = 500;
constexpr std::int64_t kEsperaInterrupcaoMs = 10 * 1000;
constexpr double kPassoInterrupcao = 0.1;
constexpr const char* kCrLf = "\r\n";

std::string ErroConsulta(const tables::TableError& erro) {
  return t::kErro + erro.text + " (" + std::to_string(erro.number) + t::kConsultarFim;
}

}  // namespace

bool Smf::FalhaLeitura() {
  leitura_falhou_ = true;
  DefineErro(ErroConsulta(tabela_.error()));
  return false;
}

bool Smf::AbreTabela() {
  if (tabela_.is_open()) return true;
  const tables::TableDecl& declaracao = dictionary::DeclaracaoArqSmf();
  for (int tentativa = 1; tentativa <= kTentativasAbrir; ++tentativa) {
    // Windows computers may have made it as "ArqSmf.Tps".
    const std::string caminho = platform::ResolvePath(caminho_tabela_);
    const std::uint64_t inode = platform::FileIdentity(caminho);
    tabela_.Point(declaracao, caminho);
    if (tabela_.Open(tables::OpenMode::kShared)) break;
    switch (tabela_.error().number) {
      case tables::kFileNotFound:
        CriaTabela(caminho);
        break;
      case tables::kAccessDenied:
        util_.Espera(kPausaAcessoNegado);
        break;
      default:
        // A damaged process table only loses the list of running processes.
        DescartaTabela(caminho, inode);
        break;
    }
  }
  if (!tabela_.is_open() || !tabela_.SetOrder()) {
    FechaTabela();
    DefineErro(t::kAbrirInicio + caminho_tabela_ + t::kAbrirFim);
    return false;
  }
  return true;
}

bool Smf::TabelaOcupada() const {
  if (tabela_.error().number != tables::kAccessDenied) return false;
  // Refused although this process may read and write the file: another open
  // holds it in a conflicting mode, or holds the engine's lock.
  const std::string caminho = platform::ResolvePath(caminho_tabela_);
  return platform::MayReadAndWrite(caminho);
}

// Nothing was written since the last commit: a close that fails loses nothing.
void Smf::FechaTabela() { tabela_.Abandon(); }

// Made only when the name is free: two processes that both found no table
// never replace each other's table (and its rows).
void Smf::CriaTabela(const std::string& caminho) {
  tables::Table nova(util_.env().files);
  nova.Point(dictionary::DeclaracaoArqSmf(), caminho);
  // Whoever made it, the open that follows says whether it can be used.
  (void)nova.CreateIfAbsent();
}

// Deletes the file only while it is still the one that failed to open: another
// process may have remade the table in the meantime.
void Smf::DescartaTabela(const std::string& caminho, std::uint64_t inode_falhou) {
  FechaTabela();
  if (inode_falhou == 0 || platform::FileIdentity(caminho) != inode_falhou) return;
  const platform::Status removida = platform::RemoveFile(caminho, util_.env().files);
  if (removida.ok() || removida.code() == platform::kFileNotFound) {
    // The journal of a damaged file must not be played into the new one.
    (void)platform::RemoveFile(caminho + "-journal", util_.env().files);
  }
}

void Smf::LimpaExpirados() {
  const std::int32_t hoje = clock_.Today();
  const std::int32_t agora = clock_.Now();
  if (!tabela_.SetOrder()) return;
  while (tabela_.Next(&registro_)) {
    const std::int64_t minutos = MinutosDesdeBatida(
        hoje, agora, static_cast<std::int32_t>(registro_.Integer(t::kCampoData)),
        static_cast<std::int32_t>(registro_.Integer(t::kCampoHora)));
    // A row that cannot be deleted now goes at the next cleaning. A row of
    // a process of this computer that is gone goes at once: waiting out its
    // time-out would keep everyone out for minutes after a crash.
    if (registro_.Integer(t::kCampoTimeOut) < minutos || DonoMortoNesteComputador()) {
      (void)tabela_.Delete();
    }
  }
}

std::string Smf::ArquivoVida(std::string_view nome, std::string_view data,
                             std::string_view hora) const {
  const auto limpo = [](std::string_view texto) {
    std::string out;
    for (const char c : text::Clip(texto)) {
      const bool simples = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
      out += simples ? c : '_';
    }
    return out;
  };
  const auto digitos = [](std::string_view texto) {
    std::string out;
    for (const char c : texto) {
      if (c >= '0' && c <= '9') out += c;
    }
    return out;
  };
  return std::string(text::Clip(pasta_)) + "/" + t::kPrefixoVida + limpo(nome) + "-" +
         limpo(glo_.NomeComputador) + "-" + digitos(data) + "-" + digitos(hora) + t::kExtensaoVida;
}

bool Smf::DonoMortoNesteComputador() {
  const std::string computador(text::Clip(glo_.NomeComputador));
  if (computador.empty()) return false;
  // "USER em COMPUTER desde dd/mm/yyyy às hh:mm:ss"
  const std::string usuario = registro_.Clipped(t::kCampoUsuario);
  const std::string marca = std::string(t::kEm) + computador + t::kDesde;
  const std::size_t em = usuario.find(marca);
  if (em == std::string::npos) return false;
  const std::string inicio = usuario.substr(em + marca.size());
  const std::size_t as = inicio.find(t::kAs);
  if (as == std::string::npos) return false;
  const std::string caminho = ArquivoVida(registro_.Clipped(t::kCampoSemaforo), inicio.substr(0, as),
                                          inicio.substr(as + std::string_view(t::kAs).size()));
  // No lock file: registered by a program that takes none, whose life
  // cannot be told from here.
  if (!platform::IsRegularFile(caminho)) return false;
  // Free only when no process holds it: the one that registered took it
  // before its row was added and holds it while it lives.
  {
    platform::LockFile sonda;
    if (!sonda.TryAcquire(caminho).ok()) return false;
  }
  // Given up before the removal, which Windows refuses for an open file.
  // The name belongs to the dead registration alone: no process takes it
  // in between.
  platform::DiscardFile(caminho, util_.env().files);
  return true;
}

bool Smf::BuscaProcesso(std::string_view nome) {
  registro_.Clear();
  if (!registro_.SetText(t::kCampoSemaforo, nome)) return false;
  return tabela_.Get(t::kChavePrimaria, &registro_);
}

std::string Smf::LinhaFechado() const {
  return registro_.Clipped(t::kCampoObs) + t::kPor + registro_.Clipped(t::kCampoUsuario);
}

bool Smf::PodeIniciar() {
  semaforos_fechados_.clear();
  interrompeu_outros_ = false;
  processo_semelhante_ = false;
  leitura_falhou_ = false;
  erro_.clear();

  if (!EhGeral()) {
    const auto recusa = [&](const char* inicio) {
      semaforos_fechados_ = std::string(text::Corta(LinhaFechado(), kTamanhoFechados));
      DefineErro(inicio + registro_.Clipped(t::kCampoUsuario) + t::kAguardarEle);
      return false;
    };
    if (BuscaProcesso(t::kNomeGeral)) return recusa(t::kGeralExecutando);
    // A table that cannot be read is no proof that the general process is absent.
    if (tabela_.error().number != tables::kRecordNotFound) return FalhaLeitura();
    if (BuscaProcesso(nome_)) {
      processo_semelhante_ = true;
      return recusa(t::kSemelhanteExecutando);
    }
    if (tabela_.error().number != tables::kRecordNotFound) return FalhaLeitura();
    return true;
  }

  std::int64_t linhas = 0;
  if (!tabela_.Records(&linhas)) return FalhaLeitura();
  if (linhas == 0) return true;

  std::int64_t total = 0;
  std::int64_t interrompiveis = 0;
  if (tabela_.SetOrder(t::kChavePrimaria)) {
    while (tabela_.Next(&registro_)) {
      ++total;
      if (registro_.Integer(t::kCampoPodeInterromper) != 0 &&
          registro_.Clipped(t::kCampoSemaforo) != t::kNomeGeral) {
        ++interrompiveis;
      }
      std::string linha = semaforos_fechados_.empty() ? std::string() : std::string(kCrLf);
      linha += LinhaFechado();
      semaforos_fechados_ = std::string(text::Corta(semaforos_fechados_ + linha, kTamanhoFechados));
    }
  }
  if (total == interrompiveis) InterrompeProcessos();
  if (interrompeu_outros_) return true;

  if (!tabela_.Records(&linhas)) linhas = total;
  DefineErro(t::kExistemInicio + std::to_string(linhas) + t::kExistemFim);
  return false;
}

void Smf::InterrompeProcessos() {
  // All rows are looked at before any request is written: a process that
  // cannot be stopped means nobody is asked to stop.
  std::vector<std::string> nomes;
  if (!tabela_.SetOrder()) return;
  while (tabela_.Next(&registro_)) {
    const std::string nome = registro_.Clipped(t::kCampoSemaforo);
    if (nome == t::kNomeGeral || registro_.Integer(t::kCampoPodeInterromper) == 0) return;
    nomes.push_back(nome);
  }
  const std::string motivo = t::kInterrompidoPorGeral + descricao_;
  for (const std::string& nome : nomes) SolicitaParada(motivo, nome);

  const std::int64_t inicio = clock_.MonotonicMs();
  for (;;) {
    std::int64_t linhas = -1;
    if (tabela_.Records(&linhas) && linhas == 0) {
      interrompeu_outros_ = true;
      return;
    }
    std::int64_t passado = clock_.MonotonicMs() - inicio;
    if (passado < 0) passado = -passado;
    if (passado >= kEsperaInterrupcaoMs) return;
    util_.Espera(kPassoInterrupcao);
  }
}

bool Smf::Adiciona(std::int32_t hoje, std::int32_t agora) {
  const runtime::Globais& glo = glo_;
  registro_.Clear();
  const std::string usuario = glo.NomeUsuario + t::kEm + glo.NomeComputador + t::kDesde +
                              platform::FormatDateBr(hoje) + t::kAs +
                              platform::FormatTimeColons(agora);
  // Texts too long for their fields are cut by the record; a number out of
  // its field's range (a time-out no row can hold) is refused, and so is
  // the row: a row with a blank field would be taken for another.
  const bool preenchido =
      registro_.SetText(t::kCampoSemaforo, nome_) && registro_.SetInteger(t::kCampoData, hoje) &&
      registro_.SetInteger(t::kCampoHora, agora) && registro_.SetText(t::kCampoObs, descricao_) &&
      registro_.SetInteger(t::kCampoTimeOut, timeout_) &&
      registro_.SetInteger(t::kCampoPodeInterromper, pode_interromper_ ? 1 : 0) &&
      registro_.SetText(t::kCampoUsuario, usuario);
  if (preenchido && tabela_.Add(registro_)) return true;
  tables::TableError erro = preenchido ? tabela_.error() : tables::TableError();
  if (!preenchido) erro.text = registro_.error();
  DefineErro(t::kErro + erro.text + " (" + std::to_string(erro.number) + t::kAdicionarMeio +
             std::string(text::Clip(nome_)) + t::kAdicionarFim);
  return false;
}

}  // namespace coordination
