#include "maintenance/manutencao_tabela.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "dictionary/catalogo.h"
#include "maintenance/manutencao_textos.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "tables/field_text.h"
#include "tables/field_value.h"
#include "tables/owner_password.h"
#include "tables/record.h"
#include "text/case.h"
#include "text/clip.h"

namespace maintenance {
namespace {

namespace t = manutencao_textos;

constexpr int kTentativas = 2;            // attempts of the per-table step
constexpr int kAberturasExclusivas = 5;   // exclusive opens before the reindex gives up
constexpr double kPausaAbertura = 2.0;    // seconds between them
constexpr int kReconstrucoes = 3;         // key rebuilds, a duplicate sweep between two
constexpr int kFechamentos = 100;         // closes tried after the write test
constexpr int kMaiorSalva = 999999;       // highest number of a saved copy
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

// Name of a saved copy: three digits with leading zeros below 1000.
std::string NomeSalva(const std::string& caminho, int numero) {
  char digitos[16];
  std::snprintf(digitos, sizeof digitos, "%03d", numero);
  return caminho + "." + digitos;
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
      (void)tabela.Rollback();
      for (int i = 0; i < kFechamentos && !tabela.Close(); ++i) {
      }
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
    if (erro.number == tables::kInvalidDataFile && !ultima) {
      const std::string parametros = std::string(t::kConverteOwners) +
                                     std::to_string(clock_.Today()) + t::kParametroTabela + "\"" +
                                     caminho + "\"";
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
    if (IsDamaged(erro) && !ultima) {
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
  if (!SaveRemovedRecords(tabela, repetidos, resultado)) return false;
  if (!tabela.BeginTransaction()) {
    Falha(resultado, t::kErroVarredura + WithFile(tabela.error()));
    return false;
  }
  for (const std::int64_t numero : repetidos) {
    tables::Record registro(*decl_);
    if (!tabela.ReadRecordNumber(numero, &registro) || !tabela.Delete()) {
      const tables::TableError erro = tabela.error();
      (void)tabela.Rollback();
      Falha(resultado, t::kErroVarredura + WithFile(erro));
      return false;
    }
  }
  if (!tabela.Commit()) {
    const tables::TableError erro = tabela.error();
    (void)tabela.Rollback();
    Falha(resultado, t::kErroVarredura + WithFile(erro));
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
  const platform::Status status = platform::WriteFileAtomic(nome, texto, fs_);
  if (!status.ok()) {
    Falha(resultado, t::kErroGravarRemovidos + nome + ": " + WithStatus(status));
    return false;
  }
  resultado->removidos = nome;
  return true;
}

void ManutencaoTabela::Repara(const std::string& caminho, ResultadoTabela* resultado) {
  const std::string exemplo = caminho + t::kExtensaoExemplo;
  const std::string corrigido = caminho + t::kExtensaoCorrigido;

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
      (void)platform::RemoveFile(exemplo, fs_);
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
    (void)platform::RemoveFile(exemplo, fs_);
    return;
  }
  (void)platform::RemoveFile(exemplo, fs_);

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
  for (int n = 1; n <= kMaiorSalva; ++n) {
    const std::string nome = NomeSalva(caminho, n);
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
  tables::Table original(fs_);
  original.Point(*decl_, caminho);
  if (!original.Open(tables::OpenMode::kExclusive) &&
      original.error().number == tables::kAccessDenied) {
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
    Falha(resultado, t::kErroRenomear + WithStatus(status));
    (void)platform::RenameFile(salva, caminho, fs_);
    return;
  }
  original.Close();
  resultado->reparada = true;
  resultado->salva = salva;
}

}  // namespace maintenance
