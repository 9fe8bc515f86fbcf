#include "maintenance/manutencao_tabela.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "dictionary/catalogo.h"
#include "maintenance/manutencao_textos.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "tables/field_text.h"
#include "tables/field_value.h"
#include "tables/owner_password.h"
#include "tables/readable_copy.h"
#include "tables/record.h"
#include "tables/repair_files.h"
#include "text/case.h"
#include "text/clip.h"

namespace maintenance {
namespace {

namespace t = manutencao_textos;

constexpr int kTentativas = 2;            // attempts of the per-table step
constexpr int kAberturasExclusivas = 5;   // exclusive opens before the reindex gives up
constexpr double kPausaAbertura = 2.0;    // seconds between them
constexpr int kReconstrucoes = 3;         // key rebuilds, a duplicate sweep between two
constexpr int kMaiorRemovidos = 9999;     // highest number of a day's file of removed records

bool IsDamaged(const tables::TableError& erro) {
  return erro.number == tables::kFileSystemError &&
         text::Minusculas(erro.driver_text).find(t::kDanificada) != std::string::npos;
}

// number + "-" + text + " - " + file: the details of the reindex step's messages.
std::string WithFile(const tables::TableError& erro) {
  return std::to_string(erro.number) + "-" + erro.text + " - " + erro.file;
}

// number + "-" + text + " - " + the driver's own text.
std::string WithDriverText(const tables::TableError& erro) {
  return std::to_string(erro.number) + "-" + erro.text + " - " + erro.driver_text;
}

std::string WithStatus(const platform::Status& status) {
  return std::to_string(status.code()) + "-" + status.text();
}

// Whether two key entries hold the same value as the key compares them.
bool SameKeyValue(const tables::TableDecl& decl, const tables::KeyDecl& chave,
                const tables::Record& a, const tables::Record& b) {
  for (const std::string& componente : chave.components) {
    const tables::FieldDecl* campo = decl.FindField(componente);
    const std::string va(text::Clip(a.Text(componente)));
    const std::string vb(text::Clip(b.Text(componente)));
    if (campo != nullptr && campo->type == tables::FieldType::kDecimal) {
      if (tables::CompareDecimals(va, vb) != 0) return false;
    } else if (chave.nocase) {
      if (tables::CompareWithoutCase(va, vb) != 0) return false;
    } else if (va != vb) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> ConcluiTrabalhosInterrompidos(const std::string& pasta,
                                                     platform::FileSystem& fs) {
  platform::RemoveStaleWorkFiles(pasta);
  std::vector<std::string> linhas;
  for (const tables::RepairRecoveryResult& r : tables::FinishInterruptedRepairs(
           pasta, tables::CurrentOwnerPassword(), dictionary::ProcuraRotulo, fs)) {
    switch (r.outcome) {
      case tables::RepairRecovery::kFinished:
        linhas.push_back(t::kReparoConcluido + r.table + t::kReparoConcluidoFim);
        break;
      case tables::RepairRecovery::kUndone:
        linhas.push_back(t::kReparoDesfeito + r.table + t::kReparoDesfeitoMeio + r.from +
                         t::kReparoDesfeitoFim);
        break;
      case tables::RepairRecovery::kFailed:
        linhas.push_back(t::kReparoNaoRetomado + r.table + ": " + WithStatus(r.status));
        break;
      case tables::RepairRecovery::kNothingToDo:
        break;
    }
  }
  return linhas;
}

bool ResultadoTabela::ok() const { return status == t::kStatusOk; }

bool ManutencaoTabela::ExecutaTpsfix(const std::string& executavel, const std::string& parametros,
                                     int* codigo, std::string* erro) {
  if (text::Clip(executavel).empty()) {
    *erro = t::kTpsfixNaoConfigurado;
    return false;
  }
  const platform::Status status = util_.ExecutaPrograma(executavel, parametros, true, codigo);
  if (!status.ok()) {
    *erro = WithStatus(status);
    return false;
  }
  return true;
}

ManutencaoTabela::ManutencaoTabela(const runtime::Globais& glo, runtime::Utilitario& util,
                                   platform::Clock& clock, runtime::Lancador& lancador,
                                   platform::FileSystem& fs)
    : glo_(glo), util_(util), clock_(clock), lancador_(lancador), fs_(fs) {}

void ManutencaoTabela::Falha(ResultadoTabela* resultado, std::string mensagem) {
  resultado->status = t::kStatusFalha;
  resultado->erro = std::move(mensagem);
}

ResultadoTabela ManutencaoTabela::Executa(const std::string& caminho, TipoManutencao tipo) {
  const std::int64_t inicio = clock_.MonotonicMs();
  ResultadoTabela resultado = Trata(caminho, tipo);
  resultado.duracao_ms = clock_.MonotonicMs() - inicio;
  return resultado;
}

ResultadoTabela ManutencaoTabela::Trata(const std::string& caminho_dado, TipoManutencao tipo) {
  ResultadoTabela resultado;
  resultado.status = t::kStatusOk;
  const std::string caminho(text::Clip(caminho_dado));
  decl_ = dictionary::ProcuraCatalogo(platform::FileName(caminho));
  if (decl_ == nullptr) return resultado;
  resultado.reconhecida = true;
  if (!ConcluiVarreduraInterrompida(caminho, &resultado)) return resultado;
  erro_abertura_ = tables::TableError();
  for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
    if (Tentativa(caminho, tipo, tentativa + 1 == kTentativas, &resultado) == Seguimento::kFim) {
      return resultado;
    }
  }
  return resultado;
}

ManutencaoTabela::Seguimento ManutencaoTabela::Tentativa(const std::string& caminho,
                                                         TipoManutencao tipo, bool ultima,
                                                         ResultadoTabela* resultado) {
  erro_abertura_ = tables::TableError();
  bool reparada = false;
  if (tipo == TipoManutencao::kReindexar) {
    tables::Table tabela(fs_);
    tabela.Point(*decl_, caminho);
    if (!tabela.Open(tables::OpenMode::kShared)) {
      erro_abertura_ = tabela.error();
    } else {
      // Damage is found where pages are read: look at every page before
      // anything is written, so that a damaged table goes to the repair as
      // it is. Then the write test: a blank record added inside a
      // transaction that is rolled back, leaving no trace in the file.
      bool gravou = tabela.CheckIntegrity();
      if (gravou) {
        tables::Record vazio(*decl_);
        gravou = tabela.BeginTransaction() && tabela.Add(vazio);
      }
      const tables::TableError erro = tabela.error();
      tabela.Abandon();
      // A write refused for unbuilt keys needs only the reindex below.
      if (!gravou && erro.number != tables::kKeysNotBuilt) {
        if (!IsDamaged(erro)) {
          Falha(resultado, t::kNecessarioFixar);
          return Seguimento::kFim;
        }
        erro_abertura_ = erro;
      }
    }
  }

  if (!erro_abertura_.ok()) {
    const tables::TableError& erro = erro_abertura_;
    const std::string abertura = std::string(t::kErroAbrir1) + std::to_string(erro.number) + "-" +
                                 erro.text + " - " + text::Minusculas(erro.driver_text);
    // A file that does not open for the owner password goes to the owner
    // conversion only when its pages do not decrypt either: most pages
    // decrypting means damage where the opening reads (the first page).
    const bool danificada =
        IsDamaged(erro) ||
        (erro.number == tables::kInvalidDataFile &&
         tables::MostPagesDecrypt(*decl_, caminho, tables::CurrentOwnerPassword(), fs_));
    if (erro.number == tables::kInvalidDataFile && !danificada && !ultima) {
      const std::string parametros = std::string(t::kConverteOwners) +
                                     std::to_string(clock_.Today()) + t::kParametroTabela + "\"" +
                                     caminho + "\"";
      // Whatever the conversion did, the next attempt's open tells.
      (void)lancador_.Executa(t::kQuorvist, parametros, /*espera=*/true);
      return Seguimento::kNovaTentativa;
    }
    if (erro.number == tables::kInvalidRecordDeclaration &&
        text::Minusculas(caminho).find(t::kEmitente) != std::string::npos) {
      const platform::Status status = platform::RemoveFile(caminho, fs_);
      if (!status.ok()) {
        Falha(resultado, abertura + " (" + WithStatus(status) + ")");
        return Seguimento::kFim;
      }
      resultado->excluida = true;
      erro_abertura_ = tables::TableError();
      return Seguimento::kFim;
    }
    if (danificada && !ultima) {
      Repara(caminho, resultado);
      return resultado->ok() ? Seguimento::kNovaTentativa : Seguimento::kFim;
    }
    Falha(resultado, abertura);
    return Seguimento::kFim;
  }

  if (tipo == TipoManutencao::kFixarCorrigir) {
    Repara(caminho, resultado);
    if (!resultado->ok()) return Seguimento::kFim;
    reparada = true;
  }
  if (tipo == TipoManutencao::kReindexar || reparada) {
    if (Reindexa(caminho, resultado) == Reindexacao::kDanificada) {
      if (ultima || reparada) {
        Falha(resultado, t::kErroReindexar + WithFile(erro_abertura_));
        return Seguimento::kFim;
      }
      Repara(caminho, resultado);
      return resultado->ok() ? Seguimento::kNovaTentativa : Seguimento::kFim;
    }
  }
  return Seguimento::kFim;
}

ManutencaoTabela::Reindexacao ManutencaoTabela::Reindexa(const std::string& caminho,
                                                         ResultadoTabela* resultado) {
  tables::Table tabela(fs_);
  bool aberta = false;
  for (int i = 0; i < kAberturasExclusivas && !aberta; ++i) {
    tabela.Close();
    tabela.Point(*decl_, caminho);
    aberta = tabela.Open(tables::OpenMode::kExclusive);
    if (!aberta) {
      if (IsDamaged(tabela.error())) {
        erro_abertura_ = tabela.error();
        return Reindexacao::kDanificada;
      }
      util_.Espera(kPausaAbertura);
    }
  }
  if (!aberta) {
    Falha(resultado, t::kErroAbrir2 + WithFile(tabela.error()));
    tabela.Close();
    return Reindexacao::kFalhou;
  }
  if (!tabela.Send(t::kFullBuild)) {
    Falha(resultado, t::kErroFullBuild + WithFile(tabela.error()));
    tabela.Close();
    return Reindexacao::kFalhou;
  }
  bool feita = false;
  for (int i = 0; i < kReconstrucoes && !feita; ++i) {
    if (tabela.BuildKeys()) {
      feita = true;
      break;
    }
    const tables::TableError erro = tabela.error();
    if (IsDamaged(erro)) {
      erro_abertura_ = erro;
      tabela.Close();
      return Reindexacao::kDanificada;
    }
    if (erro.number != tables::kDuplicateKey || i + 1 == kReconstrucoes) {
      Falha(resultado, t::kErroReindexar + WithFile(erro));
      tabela.Close();
      return Reindexacao::kFalhou;
    }
    if (!Varredura(tabela, resultado)) {
      tabela.Close();
      return Reindexacao::kFalhou;
    }
  }
  tabela.Close();
  return Reindexacao::kFeita;
}

bool ManutencaoTabela::Varredura(tables::Table& tabela, ResultadoTabela* resultado) {
  const tables::KeyDecl* chave = dictionary::ChaveVarredura(*decl_);
  if (chave == nullptr) return true;  // nothing to compare: the rebuild reports the 40
  // Equal values stand together in the key's order, by record number: every
  // entry equal to the one before it is a later copy. Only the numbers to
  // delete are kept.
  std::vector<std::int64_t> repetidos;
  tables::Record anterior(*decl_);
  bool tem_anterior = false;
  const bool leu = tabela.ReadKey(chave->name, [&](const tables::Table::KeyEntry& entrada) {
    if (tem_anterior && SameKeyValue(*decl_, *chave, anterior, entrada.values)) {
      repetidos.push_back(entrada.record_number);
    } else {
      anterior = entrada.values;
      tem_anterior = true;
    }
    return true;
  });
  if (!leu) {
    Falha(resultado, t::kErroVarredura + WithFile(tabela.error()));
    return false;
  }
  if (repetidos.empty()) return true;
  // The records go first to the pending file, then out of the table in one
  // transaction, then the pending file is published as their CSV: after a
  // kill anywhere, each record is in the table or in the pending file or
  // CSV, and the next run tells which from the table (see
  // ConcluiVarreduraInterrompida).
  if (!SaveRemovedRecords(tabela, repetidos, resultado)) return false;
  const std::string pendentes = tabela.path() + t::kRemovidosPendentes;
  const auto desiste = [&](const tables::TableError& erro) {
    // Taken back, or played back from its journal by the next open: the
    // records stay in the table, so their pending copy goes.
    (void)tabela.Rollback();
    platform::DiscardFile(pendentes, fs_);
    Falha(resultado, t::kErroVarredura + WithFile(erro));
    return false;
  };
  if (!tabela.BeginTransaction()) return desiste(tabela.error());
  for (const std::int64_t numero : repetidos) {
    tables::Record registro(*decl_);
    if (!tabela.ReadRecordNumber(numero, &registro) || !tabela.Delete()) {
      return desiste(tabela.error());
    }
  }
  if (!tabela.Commit()) return desiste(tabela.error());
  return PublicaRemovidos(tabela.path(), resultado);
}

namespace {

// The pending file of removed records, read back.
struct Pendentes {
  std::string csv;                    // the CSV's file name, in the table's folder
  std::vector<std::int64_t> numeros;  // the records' numbers
  std::string texto;                  // the CSV's text
};

std::string EscrevePendentes(const Pendentes& p) {
  std::string texto = p.csv + "\n";
  for (std::size_t i = 0; i < p.numeros.size(); ++i) {
    texto += (i > 0 ? " " : "") + std::to_string(p.numeros[i]);
  }
  return texto + "\n" + p.texto;
}

bool LePendentes(const std::string& conteudo, Pendentes* p) {
  const std::size_t fim_nome = conteudo.find('\n');
  if (fim_nome == std::string::npos || fim_nome == 0) return false;
  const std::size_t fim_numeros = conteudo.find('\n', fim_nome + 1);
  if (fim_numeros == std::string::npos) return false;
  p->csv = conteudo.substr(0, fim_nome);
  if (p->csv.find_first_of("/\\") != std::string::npos) return false;
  std::istringstream numeros(conteudo.substr(fim_nome + 1, fim_numeros - fim_nome - 1));
  std::int64_t numero = 0;
  while (numeros >> numero) {
    if (numero <= 0) return false;
    p->numeros.push_back(numero);
  }
  if (!numeros.eof() || p->numeros.empty()) return false;
  p->texto = conteudo.substr(fim_numeros + 1);
  return true;
}

}  // namespace

bool ManutencaoTabela::PublicaRemovidos(const std::string& caminho, ResultadoTabela* resultado) {
  const std::string pendentes = caminho + t::kRemovidosPendentes;
  std::string conteudo;
  Pendentes p;
  platform::Status status = platform::ReadFile(pendentes, &conteudo);
  if (!status.ok() || !LePendentes(conteudo, &p)) {
    Falha(resultado, t::kPendentesIlegiveis + pendentes +
                         (status.ok() ? std::string() : ": " + WithStatus(status)));
    return false;
  }
  const std::string nome = platform::JoinPath(platform::ParentFolder(caminho), p.csv);
  // A CSV already under its name was published by a run killed before it
  // removed the pending file.
  if (!platform::PathExists(nome)) {
    status = platform::WriteFileAtomic(nome, p.texto, fs_);
    if (!status.ok()) {
      Falha(resultado, t::kErroGravarRemovidos + nome + ": " + WithStatus(status));
      return false;
    }
  }
  resultado->removidos = nome;
  // The records are in their CSV: a pending file that stays is found
  // published by the next run, which removes it.
  platform::DiscardFile(pendentes, fs_);
  return true;
}

bool ManutencaoTabela::ConcluiVarreduraInterrompida(const std::string& caminho,
                                                    ResultadoTabela* resultado) {
  const std::string pendentes = caminho + t::kRemovidosPendentes;
  if (!platform::IsRegularFile(pendentes)) return true;
  std::string conteudo;
  Pendentes p;
  const platform::Status lido = platform::ReadFile(pendentes, &conteudo);
  if (!lido.ok() || !LePendentes(conteudo, &p)) {
    Falha(resultado, t::kPendentesIlegiveis + pendentes +
                         (lido.ok() ? std::string() : ": " + WithStatus(lido)));
    return false;
  }
  // The deletion is one transaction: either every listed record is still
  // in the table, or none of those numbers holds it any more.
  bool todos_presentes = false;
  {
    tables::Table tabela(fs_);
    tabela.Point(*decl_, caminho);
    if (tabela.OpenForReading()) {
      todos_presentes = true;
      tables::Record registro(*decl_);
      for (const std::int64_t numero : p.numeros) {
        if (!tabela.ReadRecordNumber(numero, &registro)) {
          todos_presentes = false;
          break;
        }
      }
    }
  }
  if (!todos_presentes) return PublicaRemovidos(caminho, resultado);
  const platform::Status status = platform::RemoveFile(pendentes, fs_);
  if (!status.ok()) {
    Falha(resultado, t::kErroVarredura + pendentes + ": " + WithStatus(status));
    return false;
  }
  return true;
}

bool ManutencaoTabela::SaveRemovedRecords(tables::Table& tabela, std::vector<std::int64_t> numeros,
                                          ResultadoTabela* resultado) {
  // In file order, as the table tool exports.
  std::sort(numeros.begin(), numeros.end());
  std::string texto = tables::CabecalhoCsv(*decl_);
  for (const std::int64_t numero : numeros) {
    tables::Record registro(*decl_);
    if (!tabela.ReadRecordNumber(numero, &registro)) {
      Falha(resultado, t::kErroVarredura + WithFile(tabela.error()));
      return false;
    }
    texto += tables::RegistroCsv(registro);
  }
  // One file per table and day; a later sweep of the same day takes the
  // next free number, so no earlier file is written over.
  const std::string base = tabela.path() + t::kRemovidos + platform::FormatDateIso(clock_.Today());
  std::string nome;
  for (int n = 1; n <= kMaiorRemovidos && nome.empty(); ++n) {
    const std::string candidato =
        base + (n == 1 ? std::string() : "-" + std::to_string(n)) + t::kExtensaoRemovidos;
    if (!platform::PathExists(candidato)) nome = candidato;
  }
  if (nome.empty()) {
    Falha(resultado, t::kErroGravarRemovidos + base + t::kExtensaoRemovidos + ": " +
                         t::kSemRemovidosLivre);
    return false;
  }
  // Written beside and renamed when whole: a file of that name is always
  // complete.
  const Pendentes pendentes{platform::FileName(nome), numeros, texto};
  const platform::Status status = platform::WriteFileAtomic(
      tabela.path() + t::kRemovidosPendentes, EscrevePendentes(pendentes), fs_);
  if (!status.ok()) {
    Falha(resultado, t::kErroGravarRemovidos + nome + ": " + WithStatus(status));
    return false;
  }
  return true;
}

void ManutencaoTabela::Repara(const std::string& caminho, ResultadoTabela* resultado) {
  const std::string exemplo = caminho + tables::kExampleSuffix;
  const std::string corrigido = caminho + tables::kRepairedSuffix;

  {
    tables::Table tabela(fs_);
    tabela.Point(*decl_, exemplo);
    if (!tabela.Create()) {
      Falha(resultado, t::kErroExemplo + WithDriverText(tabela.error()));
      return;
    }
  }
  if (platform::PathExists(corrigido)) {
    const platform::Status status = platform::RemoveFile(corrigido, fs_);
    if (!status.ok()) {
      Falha(resultado, t::kErroRemoverAntigo + corrigido + ": " + WithStatus(status));
      platform::DiscardFile(exemplo, fs_);
      return;
    }
  }

  const std::string senha = tables::CurrentOwnerPassword();
  const std::string parametros = platform::QuoteArgument(caminho + "?" + senha) + " " +
                                 platform::QuoteArgument(corrigido + "?" + senha) + " /K /A " +
                                 platform::QuoteArgument("/E:" + exemplo + "?" + senha);
  const std::string executavel = glo_.Componente(t::kTpsfix);
  int codigo = 0;
  std::string erro;
  const bool iniciou = ExecutaTpsfix(executavel, parametros, &codigo, &erro);
  if (!iniciou || codigo != 0) {
    Falha(resultado, std::string(t::kErroCorrigir) + std::to_string(iniciou ? codigo : -1) +
                         t::kErrorCode + (iniciou ? "0-" : erro));
    platform::DiscardFile(exemplo, fs_);
    return;
  }
  platform::DiscardFile(exemplo, fs_);

  {
    // What the tool wrote must be a whole table of this layout before it
    // takes the table's place.
    tables::Table tabela(fs_);
    tabela.Point(*decl_, corrigido);
    if (!tabela.Open(tables::OpenMode::kShared) || !tabela.CheckIntegrity()) {
      const tables::TableError e = tabela.error();
      tabela.Close();
      Falha(resultado, t::kErroTestarCorrigido + std::to_string(e.number) + " - " + e.text +
                           " - " + e.driver_text);
      return;
    }
    tabela.Close();
  }

  std::string salva;
  for (int n = 1; n <= tables::kHighestSavedCopy; ++n) {
    const std::string nome = tables::SavedCopyName(caminho, n);
    if (!platform::PathExists(nome)) {
      salva = nome;
      break;
    }
  }
  if (salva.empty()) {
    Falha(resultado, std::string(t::kErroBackup) + t::kSemSalvaLivre);
    return;
  }
  // A table another program has open is not moved from under it (its
  // writes would go to the saved copy): held exclusively while it is renamed.
  // Held, not opened: Windows renames no file the engine has open.
  tables::Table original(fs_);
  original.Point(*decl_, caminho);
  if (!original.HoldExclusively() && original.error().number == tables::kAccessDenied) {
    Falha(resultado, t::kErroBackup + WithDriverText(original.error()));
    return;
  }
  platform::Status status = platform::RenameFile(caminho, salva, fs_);
  if (!status.ok()) {
    Falha(resultado, t::kErroBackup + WithStatus(status));
    return;
  }
  status = platform::RenameFile(corrigido, caminho, fs_);
  if (!status.ok()) {
    std::string mensagem = t::kErroRenomear + WithStatus(status);
    // The original goes back under its name; where it cannot, the table is
    // only in its saved copy, and the message says where that is.
    if (!platform::RenameFile(salva, caminho, fs_).ok()) mensagem += t::kOriginalEm + salva;
    Falha(resultado, mensagem);
    return;
  }
  original.Close();
  resultado->reparada = true;
  resultado->salva = salva;
}

}  // namespace maintenance
