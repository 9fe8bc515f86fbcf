/*
 * Builds the dictionary's look-up tables: the ordered list of catalogued declarations, searches by
 * catalogue file name and by label, the sweep key, and the parent/child relations. Each list is a
 * function-local static, built on the first call and then returned by reference. Its pointers
 * point at the declarations' own static objects, so they stay valid for the whole run. Only
 * ProcuraRotulo also reaches ARQSMF, which the catalogue leaves out.
 */
#include "dictionary/catalogo.h"

#include <algorithm>
#include <cctype>

#include "dictionary/declaracoes.h"
#include "platform/path.h"
#include "text/case.h"

namespace dictionary {

namespace {

}  // namespace

const std::vector<const tables::TableDecl*>& Catalogo() {
  // Order matters because ProcuraCatalogo and ProcuraRotulo return the first match. The trailing
  // numbers count the entries in fives, 59 in all, with CONFIGBD fourth.
  static const std::vector<const tables::TableDecl*> catalogo = {
      &DeclaracaoCertificado(),   // 1
      &DeclaracaoAcesso(),
      &DeclaracaoMonitor(),
      &DeclaracaoConfigBD(),
      &DeclaracaoConfigCNFe(),    // 5
      &DeclaracaoConfigJ(),
      &DeclaracaoConfigCNPJ(),
      &DeclaracaoConfigN(),
      &DeclaracaoEmail(),
      &DeclaracaoConfigC(),       // 10
      &DeclaracaoConfigP(),
      &DeclaracaoConfigG(),
      &DeclaracaoConfigV(),
      &DeclaracaoConfigMemo(),
      &DeclaracaoRegImp(),        // 15
      &DeclaracaoConfigXCNPJ(),
      &DeclaracaoConfigXNFe(),
      &DeclaracaoConsulteJ(),
      &DeclaracaoConsulte(),
      &DeclaracaoConfigVN(),      // 20
      &DeclaracaoConfig(),
      &DeclaracaoConfirm(),
      &DeclaracaoUsuarioEmail(),
      &DeclaracaoControle(),
      &DeclaracaoRemetente(),     // 25
      &DeclaracaoRemetenteI(),
      &DeclaracaoEmailsX(),
      &DeclaracaoDestEx(),
      &DeclaracaoContato(),
      &DeclaracaoEmails(),        // 30
      &DeclaracaoManifest(),
      &DeclaracaoAviso(),
      &DeclaracaoChave(),
      &DeclaracaoCTe(),
      &DeclaracaoMemoHoje(),      // 35
      &DeclaracaoNFe(),
      &DeclaracaoNFeSit(),
      &DeclaracaoConsulteC(),
      &DeclaracaoNFeO(),
      &DeclaracaoNFeEvent(),      // 40
      &DeclaracaoProd(),
      &DeclaracaoImportacao(),
      &DeclaracaoNFeXML(),
      &DeclaracaoRegImpL(),
      &DeclaracaoConfigX(),       // 45
      &DeclaracaoEmitente(),
      &DeclaracaoConfigCons(),
      &DeclaracaoNFeInfo(),
      &DeclaracaoProdO(),
      &DeclaracaoMemo(),          // 50
      &DeclaracaoInfoEmail(),
      &DeclaracaoConfigXMail(),
      &DeclaracaoNSU(),
      &DeclaracaoNFeManif(),
      &DeclaracaoConfigAd(),      // 55
      &DeclaracaoMonitorU(),
      &DeclaracaoMDaily(),
      &DeclaracaoConfigO(),
      &DeclaracaoNFeMVO(),
  };
  return catalogo;
}

// Strips any folder part with platform::FileName and compares only the rest. For example, a path
// ending in "\Config.tps" and a bare "config.tps" both give CONFIG's declaration. A name that is
// empty after stripping returns nullptr before the loop runs.
const tables::TableDecl* ProcuraCatalogo(std::string_view file_name) {
  const std::string nome = platform::FileName(file_name);
  if (nome.empty()) return nullptr;
  for (const tables::TableDecl* decl : Catalogo()) {
    if (text::EqualsIgnoreCase(decl->catalogue_name, nome)) return decl;
  }
  return nullptr;
}

// Searches the catalogue first and then falls back to ARQSMF, the one declaration that Catalogo()
// does not hold. A label found in neither gives nullptr.
const tables::TableDecl* ProcuraRotulo(std::string_view label) {
  for (const tables::TableDecl* decl : Catalogo()) {
    if (text::EqualsIgnoreCase(decl->label, label)) return decl;
  }
  const tables::TableDecl& arqsmf = DeclaracaoArqSmf();
  return text::EqualsIgnoreCase(arqsmf.label, label) ? &arqsmf : nullptr;
}

// Tables that declare no primary key, such as CONFIGBD, CONFIGN, CONFIGCNFE, USUARIOEMAIL,
// CONTROLE and CONFIRM (whose only key is not primary), get nullptr here.
const tables::KeyDecl* ChaveVarredura(const tables::TableDecl& decl) {
  // Every catalogue row's sweep key is its table's primary key.
  return decl.PrimaryKey();
}

// Entries name tables by label and fields by full name, as plain text. Nothing here checks them
// against the declarations, so renaming a table or field there means renaming it here too.
const std::vector<Relacao>& Relacoes() {
  using enum RegraExclusao;
  // REMETENTE is the only parent under kRestrito: it cannot be deleted while REMETENTEI or CONFIGX
  // rows share its IDREMETENTE. Multi-field links list their pairs in key order; for example,
  // REGIMP reaches REGIMPL by CNPJ, then IDCONFIGX, then IDRANDOMICO.
  static const std::vector<Relacao> relacoes = {
      {"CONSULTE", "CONSULTEJ", {{"CONSULTE:USUARIO", "CONSULTEJ:USUARIO"}}, kCascata},
      {"CONFIGXCNPJ", "CONFIGXNFE",
       {{"CONFIGXCNPJ:IDCONFIGX", "CONFIGXNFE:IDCONFIGX"},
        {"CONFIGXCNPJ:CNPJINDIVIDUAL", "CONFIGXNFE:CNPJINDIVIDUAL"}},
       kCascata},
      {"REGIMP", "REGIMPL",
       {{"REGIMP:CNPJ", "REGIMPL:CNPJ"},
        {"REGIMP:IDCONFIGX", "REGIMPL:IDCONFIGX"},
        {"REGIMP:IDRANDOMICO", "REGIMPL:IDRANDOMICO"}},
       kCascata},
      {"MONITOR", "MONITORU", {{"MONITOR:COMPUTADOR", "MONITORU:COMPUTADOR"}}, kCascata},
      {"EMAILS", "EMAILSX", {{"EMAILS:IDEMAILS", "EMAILSX:IDEMAILS"}}, kCascata},
      {"REMETENTE", "REMETENTEI", {{"REMETENTE:IDREMETENTE", "REMETENTEI:IDREMETENTE"}}, kRestrito},
      {"REMETENTE", "CONFIGX", {{"REMETENTE:IDREMETENTE", "CONFIGX:IDREMETENTE"}}, kRestrito},
      {"CONFIG", "CONFIGV", {{"CONFIG:IDCONFIG", "CONFIGV:IDCONFIG"}}, kCascata},
      {"CONFIG", "CONFIGC", {{"CONFIG:IDCONFIG", "CONFIGC:IDCONFIG"}}, kCascata},
      {"CONFIG", "CONFIGVN", {{"CONFIG:IDCONFIG", "CONFIGVN:IDCONFIG"}}, kCascata},
      {"CONFIG", "CONFIGJ", {{"CONFIG:IDCONFIG", "CONFIGJ:IDCONFIG"}}, kCascata},
      {"CONFIGX", "CONFIGXCNPJ", {{"CONFIGX:IDCONFIGX", "CONFIGXCNPJ:IDCONFIGX"}}, kCascata},
      {"CONFIGX", "CONFIGXMAIL", {{"CONFIGX:IDCONFIGX", "CONFIGXMAIL:IDCONFIGX"}}, kCascata},
      {"NFE", "CTE", {{"NFE:CHAVEACESSO", "CTE:CHAVEACESSO"}}, kCascata},
      {"NFE", "PROD", {{"NFE:CHAVEACESSO", "PROD:CHAVEACESSO"}}, kCascata},
      {"NFE", "NFEXML", {{"NFE:CHAVEACESSO", "NFEXML:CHAVEACESSO"}}, kCascata},
      {"NFE", "NFEO", {{"NFE:CHAVEACESSO", "NFEO:CHAVEACESSO"}}, kCascata},
      {"NFE", "NFEINFO", {{"NFE:CHAVEACESSO", "NFEINFO:CHAVEACESSO"}}, kCascata},
      {"NFE", "NFEMANIF", {{"NFE:CHAVEACESSO", "NFEMANIF:CHAVEACESSO"}}, kCascata},
  };
  return relacoes;
}

}  // namespace dictionary
