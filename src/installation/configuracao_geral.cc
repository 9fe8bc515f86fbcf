#include "installation/configuracao_geral.h"

#include <vector>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "installation/conversoes_textos.h"
#include "text/case.h"
#include "text/clip.h"
#include "tables/field_value.h"
#include "tables/record.h"
#include "tables/table.h"

namespace installation {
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

std::string TextoErro(const tables::TableError& erro) {
  return "Erro " + std::to_string(erro.number) + " - " + erro.text + " " + erro.file;
}

// The monitor setting's record, group and variable set; with its content
// when completo.
tables::Record RegistroMonitor(bool completo) {
  tables::Record registro(dictionary::DeclaracaoConfigG());
  // Constant texts that fit their text fields: these cannot fail.
  (void)registro.SetText(kCampoGrupo, kGrupoMonitor);
  (void)registro.SetText(kCampoVar, kVarPastaLocal);
  if (completo) (void)registro.SetText(kCampoConteudo, kConteudoInicial);
  return registro;
}

}  // namespace

ConfiguracaoGeral::ConfiguracaoGeral(runtime::Globais& glo, runtime::Utilitario& util) : glo_(glo), util_(util) {}

std::string ConfiguracaoGeral::Caminho() const {
  return platform::JoinPath(glo_.PastaDados, kArquivo);
}

bool ConfiguracaoGeral::ComMonitor() const {
  return text::Maiusculas(text::Apara(glo_.Sistema)) != kSistemaSemMonitor;
}

bool ConfiguracaoGeral::DefineBaseNova() {
  const std::string caminho = Caminho();
  if (util_.ExisteArquivo(caminho)) {
    // An empty table while conversion 0 is not recorded is what a first start
    // of an earlier release left when it ended early: it made the table
    // first and recorded the conversions last.
    namespace t = conversoes_textos;
    const std::string controle = platform::JoinPath(glo_.PastaDados, t::kArquivoControle);
    std::int64_t conversao0 = 0;
    if (tables::ParseInteger(platform::IniRead(controle, t::kSecao,
                                               std::string(t::kPrefixoChave) + "0"),
                             &conversao0) &&
        conversao0 > 0) {
      return true;
    }
    tables::Table tabela(util_.env().files);
    tabela.Point(dictionary::DeclaracaoConfigG(), caminho);
    std::int64_t registros = -1;
    // A table that cannot be read counts as an existing database.
    if (!tabela.Open(tables::OpenMode::kSharedReadOnly) || !tabela.Records(&registros) ||
        registros != 0) {
      return true;
    }
  }
  glo_.BaseNova = true;
  // A new database tree may not have its data folder yet (the daily check
  // makes the tree later); the conversion record is written there first.
  if (!util_.ExisteArquivo(glo_.PastaDados)) util_.CriaCaminho(glo_.PastaDados);
  return util_.ExisteArquivo(glo_.PastaDados);
}

bool ConfiguracaoGeral::GaranteMonitorPastaLocal() {
  if (!ComMonitor()) return true;
  if (glo_.BaseNova && !util_.ExisteArquivo(Caminho())) return true;
  const auto& decl = dictionary::DeclaracaoConfigG();
  tables::Table tabela(util_.env().files);
  tabela.Point(decl, Caminho());
  if (!tabela.Open(glo_.BaseNova ? tables::OpenMode::kShared
                                 : tables::OpenMode::kSharedReadOnly)) {
    util_.DefineErro(TextoErro(tabela.error()));
    return false;
  }
  tables::Record registro = RegistroMonitor(false);
  if (tabela.Get(kChave, &registro)) return true;
  if (tabela.error().number != tables::kRecordNotFound) {
    util_.DefineErro(TextoErro(tabela.error()));
    return false;
  }
  if (!glo_.BaseNova) return true;
  if (tabela.Add(RegistroMonitor(true))) return true;
  util_.DefineErro(TextoErro(tabela.error()));
  return false;
}

bool ConfiguracaoGeral::ConcluiBaseNova() {
  if (!glo_.BaseNova) return true;
  tables::Table tabela(util_.env().files);
  tabela.Point(dictionary::DeclaracaoConfigG(), Caminho());
  std::vector<tables::Record> registros;
  if (ComMonitor()) registros.push_back(RegistroMonitor(true));
  if (tabela.CreateIfAbsent(registros)) return true;
  // Made meanwhile by another computer, or left empty by an interrupted
  // start of an earlier release.
  if (tabela.error().number == tables::kFileExists) return GaranteMonitorPastaLocal();
  util_.DefineErro(TextoErro(tabela.error()));
  return false;
}

}  // namespace installation
