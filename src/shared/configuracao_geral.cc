/*
 * Makes sure the general settings table exists in the data folder and holds the monitor's
 * local-folder record. CriaSeAusente should run first: when it creates the table it sets
 * glo_.BaseNova, and GaranteMonitorPastaLocal reads that flag to choose between a writable and a
 * read-only open and to decide whether a missing record is added. Both methods open their own
 * tables::Table on the path from Caminho(). Table errors reach the caller only through util_'s
 * last error, formatted by TextoErro.
 */
#include "shared/configuracao_geral.h"

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "shared/limpa_texto.h"
#include "tables/record.h"
#include "tables/table.h"

namespace shared {
namespace {

constexpr std::string_view kArquivo = "ConfigG.tps";
constexpr std::string_view kSistemaSemMonitor = "QUORVIST3";
constexpr std::string_view kChave = "CONFIGG:PK_GRUPO";
constexpr std::string_view kCampoGrupo = "CONFIGG:GRUPO";
constexpr std::string_view kCampoVar = "CONFIGG:VAR";
constexpr std::string_view kCampoConteudo = "CONFIGG:CONTEUDO";
constexpr std::string_view kGrupoMonitor = "*CFG MONITOR";
constexpr std::string_view kVarPastaLocal = "veltrixpastalocal";
constexpr std::string_view kConteudoInicial = "1";

// Number, text and file of the table error in one line, for example number 2, text "x", file "f"
// give "Erro 2 - x f".
std::string TextoErro(const tables::TableError& erro) {
  return "Erro " + std::to_string(erro.number) + " - " + erro.text + " " + erro.file;
}

}  // namespace

ConfiguracaoGeral::ConfiguracaoGeral(Globais& glo, Utilitario& util) : glo_(glo), util_(util) {}

std::string ConfiguracaoGeral::Caminho() const {
  return platform::JoinPath(glo_.PastaDados, kArquivo);
}

bool ConfiguracaoGeral::CriaSeAusente() {
  const std::string caminho = Caminho();
  // An existing file returns true at once, without being opened, and leaves BaseNova unchanged.
  if (util_.ExisteArquivo(caminho)) return true;
  glo_.BaseNova = true;
  // A new database tree may not have its data folder yet (the daily check
  // makes the tree later); without the table the next start would take the
  // database for new once more.
  if (!util_.ExisteArquivo(glo_.PastaDados)) util_.CriaCaminho(glo_.PastaDados);
  tables::Table tabela;
  tabela.Point(dictionary::DeclaracaoConfigG(), caminho);
  // Another computer may have made it meanwhile; that one is kept.
  if (tabela.CreateIfAbsent() || tabela.error().number == tables::kFileExists) return true;
  util_.DefineErro(TextoErro(tabela.error()));
  return false;
}

bool ConfiguracaoGeral::GaranteMonitorPastaLocal() {
  // Trimming and upper-casing glo_.Sistema first means its case and surrounding blanks do not
  // change the match.
  if (Maiusculas(Apara(glo_.Sistema)) == kSistemaSemMonitor) return true;
  const auto& decl = dictionary::DeclaracaoConfigG();
  tables::Table tabela;
  tabela.Point(decl, Caminho());
  // Only a new database is opened for writing, because only then can a record be added.
  if (!tabela.Open(glo_.BaseNova ? tables::OpenMode::kShared
                                 : tables::OpenMode::kSharedReadOnly)) {
    util_.DefineErro(TextoErro(tabela.error()));
    return false;
  }
  tables::Record registro(decl);
  (void)registro.SetText(kCampoGrupo, kGrupoMonitor);
  (void)registro.SetText(kCampoVar, kVarPastaLocal);
  if (tabela.Get(kChave, &registro)) return true;
  // Any failure other than a missing record is reported as an error.
  if (tabela.error().number != tables::kRecordNotFound) {
    util_.DefineErro(TextoErro(tabela.error()));
    return false;
  }
  // In an existing database a missing record is left missing and still counts as success.
  if (!glo_.BaseNova) return true;
  (void)registro.SetText(kCampoConteudo, kConteudoInicial);
  if (tabela.Add(registro)) return true;
  util_.DefineErro(TextoErro(tabela.error()));
  return false;
}

}  // namespace shared
