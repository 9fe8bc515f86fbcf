// The catalogue: its rows and order, the look-ups by file name and label, the
// duplicate-sweep keys and the relations between tables.

#include "dictionary/catalogo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "dictionary/declaracoes.h"

namespace dictionary {
namespace {

using tables::TableLocation;
using enum tables::TableLocation;

// The catalogue as the family's documentation lists it, row by row. Record
// lengths and sweep keys here are the catalogue's own figures, kept apart from
// the layouts so that the two are checked against each other.
struct LinhaCatalogo {
  // Position in the catalogue, used only in the failure trace.
  int numero;
  const char* nome_catalogo;
  const char* rotulo;
  TableLocation local;
  const char* aberto_como;  // name under which the family opens it
  int bytes;
  bool senha;
  const char* chave_varredura;  // "" when the table has no primary key
  std::vector<std::string> componentes;  // field names without the prefix
};

// Built once, on the first call, and returned by reference. Its order must match Catalogo's,
// because the test compares the two lists index by index.
const std::vector<LinhaCatalogo>& LinhasCatalogo() {
  // Where aberto_como differs from nome_catalogo (CHAVE, NFESIT, NFEO, NFEEVENT, NFEMANIF,
  // EMITENTE, MDAILY), the family opens the file under another spelling. MDAILY's kFixedName has
  // no extension. NSU's component 'DEST:CNPJ' keeps its own prefix and becomes 'NSU:DEST:CNPJ'.
  static const std::vector<LinhaCatalogo> linhas = {
      {1, "Certificado.tps", "CERTIFICADO", kDataFolder, "Certificado.tps", 6779, true, "CERTIFICADO:IK_ID", {"ID"}},
      {2, "Acesso.tps", "ACESSO", kDataFolder, "Acesso.tps", 1093, true, "ACESSO:PK_IDACESSO", {"IDACESSO"}},
      {3, "Monitor.tps", "MONITOR", kDataFolder, "Monitor.tps", 146, true, "MONITOR:PK_COMPUTADOR", {"COMPUTADOR"}},
      {4, "ConfigBD.tps", "CONFIGBD", kBaseFolder, "ConfigBD.tps", 1000, true, "", {}},
      {5, "ConfigCNFe.tps", "CONFIGCNFE", kDataFolder, "ConfigCNFe.tps", 5704, true, "", {}},
      {6, "ConfigJ.tps", "CONFIGJ", kDataFolder, "ConfigJ.tps", 331, true, "CONFIGJ:PK_IDCONFIG", {"IDCONFIG", "CNPJ"}},
      {7, "ConfigCNPJ.tps", "CONFIGCNPJ", kDataFolder, "ConfigCNPJ.tps", 531, true, "CONFIGCNPJ:PK_CNPJ", {"CNPJ"}},
      {8, "ConfigN.tps", "CONFIGN", kDataFolder, "ConfigN.tps", 652, true, "", {}},
      {9, "Email.tps", "EMAIL", kOtherPrograms, "Email.tps", 10722, false, "", {}},
      {10, "ConfigC.tps", "CONFIGC", kDataFolder, "ConfigC.tps", 378, true, "CONFIGC:PK_IDCONFIG", {"IDCONFIG", "TAG"}},
      {11, "ConfigP.tps", "CONFIGP", kDataFolder, "ConfigP.tps", 2566, true, "CONFIGP:PK_IDCONFIGP", {"IDCONFIGP"}},
      {12, "ConfigG.tps", "CONFIGG", kDataFolder, "ConfigG.tps", 600, true, "CONFIGG:PK_GRUPO", {"GRUPO", "VAR"}},
      {13, "ConfigV.tps", "CONFIGV", kDataFolder, "ConfigV.tps", 554, true, "CONFIGV:PK_IDCONFIG", {"IDCONFIG", "VAR"}},
      {14, "ConfigMemo.tps", "CONFIGMEMO", kDataFolder, "ConfigMemo.tps", 2630, true, "CONFIGMEMO:PK_IDCONFIGMEMO", {"IDCONFIGMEMO"}},
      {15, "RegImp.tps", "REGIMP", kDataFolder, "RegImp.tps", 772, true, "REGIMP:PK_CNPJ", {"CNPJ", "IDCONFIGX", "IDRANDOMICO"}},
      {16, "ConfigXCNPJ.tps", "CONFIGXCNPJ", kDataFolder, "ConfigXCNPJ.tps", 546, true, "CONFIGXCNPJ:PK_IDCONFIGX", {"IDCONFIGX", "CNPJINDIVIDUAL"}},
      {17, "ConfigXNFe.tps", "CONFIGXNFE", kDataFolder, "ConfigXNFe.tps", 194, true, "CONFIGXNFE:PK_IDCONFIGX", {"IDCONFIGX", "CNPJINDIVIDUAL", "CHAVEACESSO"}},
      {18, "ConsulteJ.tps", "CONSULTEJ", kDataFolder, "ConsulteJ.tps", 535, true, "CONSULTEJ:PK_USUARIO", {"USUARIO", "CNPJ"}},
      {19, "Consulte.tps", "CONSULTE", kDataFolder, "Consulte.tps", 688, true, "CONSULTE:PK_USUARIO", {"USUARIO"}},
      {20, "ConfigVN.tps", "CONFIGVN", kDataFolder, "ConfigVN.tps", 5005, true, "CONFIGVN:PK_IDCONFIG", {"IDCONFIG"}},
      {21, "Config.tps", "CONFIG", kDataFolder, "Config.tps", 5324, true, "CONFIG:PK_IDCONFIG", {"IDCONFIG"}},
      {22, "Confirm.tps", "CONFIRM", kDataFolder, "Confirm.tps", 50, true, "", {}},
      {23, "UsuarioEmail.tps", "USUARIOEMAIL", kDataFolder, "UsuarioEmail.tps", 449, true, "", {}},
      {24, "Controle.tps", "CONTROLE", kDataFolder, "Controle.tps", 20, true, "", {}},
      {25, "Remetente.tps", "REMETENTE", kDataFolder, "Remetente.tps", 856, true, "REMETENTE:PK_IDREMETENTE", {"IDREMETENTE"}},
      {26, "RemetenteI.tps", "REMETENTEI", kDataFolder, "RemetenteI.tps", 222, true, "REMETENTEI:PK_IDREMETENTE", {"IDREMETENTE"}},
      {27, "EmailsX.tps", "EMAILSX", kOtherPrograms, "EmailsX.tps", 2004, true, "", {}},
      {28, "DestEx.tps", "DESTEX", kDataFolder, "DestEx.tps", 1701, true, "DESTEX:PK_CHAVEACESSO", {"CHAVEACESSO"}},
      {29, "Contato.tps", "CONTATO", kDataFolder, "Contato.tps", 841, true, "", {}},
      {30, "Emails.tps", "EMAILS", kOtherPrograms, "Emails.tps", 5289, true, "EMAILS:PK_IDEMAILS", {"IDEMAILS"}},
      {31, "Manifest.tps", "MANIFEST", kDataFolder, "Manifest.tps", 1244, true, "MANIFEST:PK_IDMANIFEST", {"IDMANIFEST"}},
      {32, "Aviso.tps", "AVISO", kDataFolder, "Aviso.tps", 1421, true, "AVISO:PK_IDAVISO", {"IDAVISO"}},
      {33, "Chave.tps", "CHAVE", kDataFolder, "ChaveInf.tps", 553, true, "CHAVE:PK_CHAVEACESSO", {"CHAVEACESSO"}},
      {34, "CTe.tps", "CTE", kMonthFolder, "CTe.tps", 3072, true, "CTE:PK_CHAVEACESSO", {"CHAVEACESSO"}},
      {35, "MemoHoje.tps", "MEMOHOJE", kDataFolder, "MemoHoje.tps", 653, true, "", {}},
      {36, "NFe.tps", "NFE", kMonthFolder, "NFe.tps", 4381, true, "NFE:PK_CHAVEACESSO", {"CHAVEACESSO"}},
      {37, "NFESit.tps", "NFESIT", kMonthFolder, "NFeSit.tps", 539, true, "NFESIT:PK_CHAVEACESSO", {"CHAVEACESSO", "DATASITUACAO", "HORA", "AMBITO", "SITUACAO"}},
      {38, "ConsulteC.tps", "CONSULTEC", kYearFolder, "ConsulteC.tps", 408, true, "", {}},
      {39, "NFEo.tps", "NFEO", kMonthFolder, "NFeO.tps", 240, true, "NFEO:PK_CHAVEACESSO", {"CHAVEACESSO", "CAMPO"}},
      {40, "NFEEvent.tps", "NFEEVENT", kMonthFolder, "NFeEvent.tps", 396, true, "NFEEVENT:PK_CHAVEACESSO", {"CHAVEACESSO", "TIPO", "SEQUENCIA"}},
      {41, "Prod.tps", "PROD", kMonthFolder, "Prod.tps", 1278, true, "PROD:PK_CHAVEACESSO", {"CHAVEACESSO", "NITEM"}},
      {42, "Importacao.tps", "IMPORTACAO", kDataFolder, "Importacao.tps", 64, true, "", {}},
      {43, "NFeXML.tps", "NFEXML", kMonthFolder, "NFeXML.tps", 372, true, "NFEXML:PK_CHAVEACESSO", {"CHAVEACESSO"}},
      {44, "RegImpL.tps", "REGIMPL", kDataFolder, "RegImpL.tps", 82, true, "REGIMPL:PK_CNPJ", {"CNPJ", "IDCONFIGX", "IDRANDOMICO", "LOTE"}},
      {45, "ConfigX.tps", "CONFIGX", kDataFolder, "ConfigX.tps", 806, true, "CONFIGX:PK_IDCONFIGX", {"IDCONFIGX"}},
      {46, "Emitente.tps", "EMITENTE", kDataFolder, "Emitent.tps", 1659, true, "EMITENTE:PK_CNPJ", {"CNPJ"}},
      {47, "ConfigCons.tps", "CONFIGCONS", kDataFolder, "ConfigCons.tps", 2605, true, "CONFIGCONS:PK_IDCONFIGCONS", {"IDCONFIGCONS"}},
      {48, "NFeInfo.tps", "NFEINFO", kMonthFolder, "NFeInfo.tps", 1051, true, "NFEINFO:PK_CHAVEACESSO", {"CHAVEACESSO"}},
      {49, "ProdO.tps", "PRODO", kMonthFolder, "ProdO.tps", 755, true, "PRODO:PK_CHAVEACESSO", {"CHAVEACESSO", "NITEM"}},
      {50, "Memo.tps", "MEMO", kMonthFolder, "Memo.tps", 857, true, "MEMO:PK_IDPASTAMEMO", {"IDPASTAMEMO"}},
      {51, "InfoEmail.tps", "INFOEMAIL", kOtherPrograms, "InfoEmail.tps", 496, true, "", {}},
      {52, "ConfigXMail.tps", "CONFIGXMAIL", kDataFolder, "ConfigXMail.tps", 434, true, "CONFIGXMAIL:PK_EMAIL", {"IDCONFIGX", "EMAIL"}},
      {53, "NSU.tps", "NSU", kDataFolder, "NSU.tps", 541, true, "NSU:PK_NSU", {"DEST:CNPJ", "TIPODOCUMENTO", "NSU"}},
      {54, "NFEManif.tps", "NFEMANIF", kMonthFolder, "NFeManif.tps", 627, true, "NFEMANIF:PK_CHAVEACESSO", {"CHAVEACESSO", "DATAMANIFESTACAO", "HORA", "MANIFESTACAO"}},
      {55, "ConfigAd.tps", "CONFIGAD", kDataFolder, "ConfigAd.tps", 2071, true, "CONFIGAD:PK_IDAD", {"IDAD"}},
      {56, "MonitorU.tps", "MONITORU", kDataFolder, "MonitorU.tps", 246, true, "MONITORU:PK_COMPUTADOR", {"COMPUTADOR", "USUARIO"}},
      {57, "MDaily.tps", "MDAILY", kFixedName, "MDaily", 73, true, "MDAILY:PK_IDMENSAGEM", {"IDMENSAGEM"}},
      {58, "ConfigO.tps", "CONFIGO", kDataFolder, "ConfigO.tps", 728, true, "CONFIGO:PK_IDCONFIG", {"IDCONFIGO"}},
      {59, "NFeMVO.tps", "NFEMVO", kMonthFolder, "NFeMVO.tps", 101, true, "", {}},
  };
  return linhas;
}

// Row i of the expected list is checked against Catalogo()[i], so both the content and the order
// are fixed.
TEST(Catalogo, RowsInOrderWithNameLocationLengthPasswordAndSweepKey) {
  const auto& catalogo = Catalogo();
  const auto& linhas = LinhasCatalogo();
  ASSERT_EQ(catalogo.size(), linhas.size());
  for (size_t i = 0; i < linhas.size(); ++i) {
    const LinhaCatalogo& linha = linhas[i];
    const tables::TableDecl& decl = *catalogo[i];
    SCOPED_TRACE(std::to_string(linha.numero) + " " + linha.rotulo);
    EXPECT_EQ(decl.label, linha.rotulo);
    EXPECT_EQ(decl.catalogue_name, linha.nome_catalogo);
    EXPECT_EQ(decl.location, linha.local);
    EXPECT_EQ(decl.file_name, linha.aberto_como);
    EXPECT_EQ(decl.record_bytes, linha.bytes);
    EXPECT_EQ(decl.password, linha.senha);

    // ChaveVarredura gives null for a table without a primary key, and an empty chave_varredura
    // expects exactly that.
    const tables::KeyDecl* chave = ChaveVarredura(decl);
    if (std::string(linha.chave_varredura).empty()) {
      EXPECT_EQ(chave, nullptr);
      continue;
    }
    ASSERT_NE(chave, nullptr);
    EXPECT_EQ(chave->name, linha.chave_varredura);
    std::vector<std::string> esperados;
    // Components are stored with the table label in front, so CONFIGJ's 'IDCONFIG' becomes
    // 'CONFIGJ:IDCONFIG'.
    for (const std::string& c : linha.componentes) esperados.push_back(decl.label + ":" + c);
    EXPECT_EQ(chave->components, esperados);
  }
}

// Ties the password flag to the label: true for every catalogue table except EMAIL, and also true
// for ArqSmf, which lies outside the catalogue.
TEST(Catalogo, OnlyEmailIsOpenedWithoutThePassword) {
  for (const tables::TableDecl* decl : Catalogo()) {
    EXPECT_EQ(decl->password, decl->label != "EMAIL") << decl->label;
  }
  EXPECT_TRUE(DeclaracaoArqSmf().password);
}

// Names are lower-cased before insertion, so two names that differ only in letter case count as
// duplicates. The insert's second member is false on a repeat.
TEST(Catalogo, CatalogueNamesAndLabelsAreUniqueWithoutLetterCase) {
  std::set<std::string> nomes, rotulos;
  auto minusculas = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const tables::TableDecl* decl : Catalogo()) {
    EXPECT_TRUE(nomes.insert(minusculas(decl->catalogue_name)).second) << decl->catalogue_name;
    EXPECT_TRUE(rotulos.insert(minusculas(decl->label)).second) << decl->label;
  }
  // ArqSmf's label must not be among the catalogue's labels.
  EXPECT_FALSE(rotulos.count("arqsmf"));
}

// Each catalogue name is looked up as written, in all upper case and in all lower case, and every
// look-up must return the same declaration pointer.
TEST(ProcuraCatalogo, EveryCatalogueNameFindsItsDeclarationInAnyLetterCase) {
  for (const tables::TableDecl* decl : Catalogo()) {
    std::string maiusculas = decl->catalogue_name, minusculas = decl->catalogue_name;
    for (char& c : maiusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : minusculas) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(ProcuraCatalogo(decl->catalogue_name), decl) << decl->catalogue_name;
    EXPECT_EQ(ProcuraCatalogo(maiusculas), decl) << maiusculas;
    EXPECT_EQ(ProcuraCatalogo(minusculas), decl) << minusculas;
  }
}

// ProcuraCatalogo matches only whole catalogue names, ignoring letter case, after dropping any
// folder part with either separator. Names the family opens under, such as ChaveInf.tps, are not
// catalogue names. Spaces, a missing or added extension, and a trailing separator all fail.
TEST(ProcuraCatalogo, Cases) {
  const std::vector<std::tuple<std::string, std::string>> casos = {
      // file name, label found ("" = not in the catalogue)
      {"NFE.TPS", "NFE"},
      {"nfe.tps", "NFE"},
      {"NFe.tps", "NFE"},
      {"NFeO.tps", "NFEO"},          // catalogue name "NFEo.tps"
      {"NFeSit.tps", "NFESIT"},      // the family's spelling of "NFESit.tps"
      {"NFeManif.tps", "NFEMANIF"},
      {"NFeEvent.tps", "NFEEVENT"},
      {"Chave.tps", "CHAVE"},
      {"Emitente.tps", "EMITENTE"},
      {"ConfigBD.Tps", "CONFIGBD"},
      {"MDaily.tps", "MDAILY"},
      {"Email.tps", "EMAIL"},
      {"Emails.tps", "EMAILS"},
      {"EmailsX.tps", "EMAILSX"},
      // opened by the family under these names, but not catalogue names
      {"ChaveInf.tps", ""},
      {"Emitent.tps", ""},
      {"MDaily", ""},
      // other files of the data folder that the maintenance leaves alone
      {"ArqSmf.tps", ""},
      {"CtrlCnv.tps", ""},
      {"Process.tps", ""},
      {"ConfigI.tps", ""},
      {"ConfigVer.tps", ""},
      {"Downloads.tps", ""},
      // near misses
      {"", ""},
      {"NFe", ""},
      {"NFe.tps.bak", ""},
      {" NFe.tps", ""},
      {"NFe.tps ", ""},
      {"NFe.tp", ""},
      // a folder in front plays no part
      {"C:\\Corvane\\Dados\\2019\\07\\NFe.tps", "NFE"},
      {"/srv/dados/NFe.tps", "NFE"},
      {"/srv/dados/", ""},
      {"/srv/NFe.tps/ChaveInf.tps", ""},
  };
  for (const auto& [nome, rotulo] : casos) {
    const tables::TableDecl* decl = ProcuraCatalogo(nome);
    if (rotulo.empty()) {
      // The message reads decl->label only when the expectation fails, which means decl is not
      // null.
      EXPECT_EQ(decl, nullptr) << "'" << nome << "' found as " << decl->label;
    } else {
      ASSERT_NE(decl, nullptr) << nome;
      EXPECT_EQ(decl->label, rotulo) << nome;
    }
  }
}

// ProcuraRotulo covers the catalogue plus ArqSmf and ignores letter case. It rejects prefixes, a
// trailing colon, longer labels and file names.
TEST(ProcuraRotulo, FindsEveryDeclarationIncludingArqSmf) {
  for (const tables::TableDecl* decl : Catalogo()) {
    EXPECT_EQ(ProcuraRotulo(decl->label), decl) << decl->label;
  }
  EXPECT_EQ(ProcuraRotulo("ARQSMF"), &DeclaracaoArqSmf());
  EXPECT_EQ(ProcuraRotulo("arqsmf"), &DeclaracaoArqSmf());
  EXPECT_EQ(ProcuraRotulo("nfe"), &DeclaracaoNFe());
  EXPECT_EQ(ProcuraRotulo("ConfigXNFe"), &DeclaracaoConfigXNFe());
  for (const char* desconhecido : {"", "NF", "NFE:", "REMETENTEI2", "AUTOMEMO", "NFe.tps"}) {
    EXPECT_EQ(ProcuraRotulo(desconhecido), nullptr) << desconhecido;
  }
}

// ArqSmf has a declaration and a file name but no catalogue name, and no catalogue entry points to
// it.
TEST(ProcuraCatalogo, ArqSmfIsOutsideTheCatalogue) {
  const tables::TableDecl& arqsmf = DeclaracaoArqSmf();
  EXPECT_TRUE(arqsmf.catalogue_name.empty());
  EXPECT_EQ(arqsmf.file_name, "ArqSmf.tps");
  for (const tables::TableDecl* decl : Catalogo()) EXPECT_NE(decl, &arqsmf);
}

// Linear search of a declaration's fields by exact full name, label prefix included; null when no
// field matches.
const tables::FieldDecl* Campo(const tables::TableDecl& decl, const std::string& nome) {
  for (const tables::FieldDecl& f : decl.fields) {
    if (f.name == nome) return &f;
  }
  return nullptr;
}

// Relations are compared as a set of parent, child and delete rule, so their order in Relacoes
// does not matter. NFE has six children, and both of REMETENTE's links use kRestrito.
TEST(Relacoes, ParentsChildrenAndDeleteRules) {
  using enum RegraExclusao;
  // parent, child, delete rule
  const std::set<std::tuple<std::string, std::string, RegraExclusao>> esperadas = {
      {"CONSULTE", "CONSULTEJ", kCascata},   {"CONFIGXCNPJ", "CONFIGXNFE", kCascata},
      {"REGIMP", "REGIMPL", kCascata},       {"MONITOR", "MONITORU", kCascata},
      {"EMAILS", "EMAILSX", kCascata},       {"REMETENTE", "REMETENTEI", kRestrito},
      {"REMETENTE", "CONFIGX", kRestrito},   {"CONFIG", "CONFIGV", kCascata},
      {"CONFIG", "CONFIGC", kCascata},       {"CONFIG", "CONFIGVN", kCascata},
      {"CONFIG", "CONFIGJ", kCascata},       {"CONFIGX", "CONFIGXCNPJ", kCascata},
      {"CONFIGX", "CONFIGXMAIL", kCascata},  {"NFE", "CTE", kCascata},
      {"NFE", "PROD", kCascata},             {"NFE", "NFEXML", kCascata},
      {"NFE", "NFEO", kCascata},             {"NFE", "NFEINFO", kCascata},
      {"NFE", "NFEMANIF", kCascata},
  };
  std::set<std::tuple<std::string, std::string, RegraExclusao>> achadas;
  for (const Relacao& r : Relacoes()) {
    // A false insert means Relacoes lists the same triple twice, and the test reports the pair.
    EXPECT_TRUE(achadas.insert({r.pai, r.filho, r.regra}).second) << r.pai << " " << r.filho;
  }
  EXPECT_EQ(achadas, esperadas);
}

// Each link must name existing fields in both tables, with the same type and size on both sides.
TEST(Relacoes, LinkedFieldsExistAndHaveTheSameShapeOnBothSides) {
  for (const Relacao& r : Relacoes()) {
    SCOPED_TRACE(r.pai + " -> " + r.filho);
    const tables::TableDecl* pai = ProcuraRotulo(r.pai);
    const tables::TableDecl* filho = ProcuraRotulo(r.filho);
    ASSERT_NE(pai, nullptr);
    ASSERT_NE(filho, nullptr);
    // A relation without linked fields fails.
    ASSERT_FALSE(r.campos.empty());
    for (const CampoLigado& par : r.campos) {
      const tables::FieldDecl* campo_pai = Campo(*pai, par.pai);
      const tables::FieldDecl* campo_filho = Campo(*filho, par.filho);
      ASSERT_NE(campo_pai, nullptr) << par.pai;
      ASSERT_NE(campo_filho, nullptr) << par.filho;
      // Linked by equal values: the same field in both tables.
      EXPECT_EQ(campo_pai->name.substr(r.pai.size()), campo_filho->name.substr(r.filho.size()));
      EXPECT_EQ(campo_pai->type, campo_filho->type) << par.pai;
      EXPECT_EQ(campo_pai->size, campo_filho->size) << par.pai;
    }
  }
}

}  // namespace
}  // namespace dictionary
