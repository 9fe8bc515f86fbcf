// The table declarations of the data dictionary, one function per table.
// Each returns the same object for the life of the program. Most callers go
// through the catalogue (dictionary/catalogo.h) instead of naming a table.
#pragma once

#include "tables/declaration.h"

namespace dictionary {

// Configuration tables (data folder; the database locator in the base folder).
const tables::TableDecl& DeclaracaoConfigBD();
const tables::TableDecl& DeclaracaoCertificado();
const tables::TableDecl& DeclaracaoAcesso();
const tables::TableDecl& DeclaracaoMonitor();
const tables::TableDecl& DeclaracaoMonitorU();
const tables::TableDecl& DeclaracaoConfig();
const tables::TableDecl& DeclaracaoConfigV();
const tables::TableDecl& DeclaracaoConfigVN();
const tables::TableDecl& DeclaracaoConfigC();
const tables::TableDecl& DeclaracaoConfigJ();
const tables::TableDecl& DeclaracaoConfigG();
const tables::TableDecl& DeclaracaoConfigN();
const tables::TableDecl& DeclaracaoConfigCNFe();
const tables::TableDecl& DeclaracaoConfigCNPJ();
const tables::TableDecl& DeclaracaoConfigP();
const tables::TableDecl& DeclaracaoConfigMemo();
const tables::TableDecl& DeclaracaoConfigCons();
const tables::TableDecl& DeclaracaoConfigAd();
const tables::TableDecl& DeclaracaoConfigO();
const tables::TableDecl& DeclaracaoConfigX();
const tables::TableDecl& DeclaracaoConfigXCNPJ();
const tables::TableDecl& DeclaracaoConfigXNFe();
const tables::TableDecl& DeclaracaoConfigXMail();
const tables::TableDecl& DeclaracaoRegImp();
const tables::TableDecl& DeclaracaoRegImpL();
const tables::TableDecl& DeclaracaoConfirm();
const tables::TableDecl& DeclaracaoRemetente();
const tables::TableDecl& DeclaracaoRemetenteI();
const tables::TableDecl& DeclaracaoUsuarioEmail();
const tables::TableDecl& DeclaracaoConsulte();
const tables::TableDecl& DeclaracaoConsulteJ();
const tables::TableDecl& DeclaracaoControle();

// Document tables (month folders; CONSULTEC in the year folders).
const tables::TableDecl& DeclaracaoNFe();
const tables::TableDecl& DeclaracaoProd();
const tables::TableDecl& DeclaracaoProdO();
const tables::TableDecl& DeclaracaoNFeInfo();
const tables::TableDecl& DeclaracaoNFeO();
const tables::TableDecl& DeclaracaoNFeMVO();
const tables::TableDecl& DeclaracaoNFeSit();
const tables::TableDecl& DeclaracaoNFeXML();
const tables::TableDecl& DeclaracaoNFeEvent();
const tables::TableDecl& DeclaracaoNFeManif();
const tables::TableDecl& DeclaracaoCTe();
const tables::TableDecl& DeclaracaoMemo();
const tables::TableDecl& DeclaracaoConsulteC();

// Registers, mail and notices.
const tables::TableDecl& DeclaracaoChave();
const tables::TableDecl& DeclaracaoEmitente();
const tables::TableDecl& DeclaracaoDestEx();
const tables::TableDecl& DeclaracaoContato();
const tables::TableDecl& DeclaracaoManifest();
const tables::TableDecl& DeclaracaoNSU();
const tables::TableDecl& DeclaracaoMemoHoje();
const tables::TableDecl& DeclaracaoImportacao();
const tables::TableDecl& DeclaracaoAviso();
const tables::TableDecl& DeclaracaoMDaily();
const tables::TableDecl& DeclaracaoEmail();
const tables::TableDecl& DeclaracaoEmails();
const tables::TableDecl& DeclaracaoEmailsX();
const tables::TableDecl& DeclaracaoInfoEmail();

// The shared process table of the process semaphores. Not in the catalogue:
// the maintenance never treats it.
const tables::TableDecl& DeclaracaoArqSmf();

}  // namespace dictionary
