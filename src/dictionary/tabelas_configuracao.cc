// Declarations of the configuration tables: settings, accounts, mail senders
// and export registrations, all kept in the data folder (the database locator
// in the base folder).

#include "dictionary/campos.h"
#include "dictionary/declaracoes.h"

namespace dictionary {

// The database locator, kept in the base folder's "Dados" folder: it tells
// where the configuration folder of this installation is.
const tables::TableDecl& DeclaracaoConfigBD() {
  // Built once, on the first call: C++11 initialises a function-local static a single time even
  // when callers run at once. The six texts lie end to end. PASTACONFIGURACAO fills bytes 0–499
  // and EXTRA1 to EXTRA5 follow in 100-byte steps, so the last one ends at 900 + 100 = 1000, the
  // record_bytes. With no keys there is no primary key, so ChaveVarredura gives nullptr and the
  // duplicate sweep passes this table by.
  static const tables::TableDecl decl{
      .label = "CONFIGBD",
      .catalogue_name = "ConfigBD.tps",
      .file_name = "ConfigBD.tps",
      .location = tables::TableLocation::kBaseFolder,
      .record_bytes = 1000,
      .password = true,
      .description = "Database locator: the configuration folder chosen for this installation.",
      .fields = {
          String("CONFIGBD:PASTACONFIGURACAO", 500, 0),
          String("CONFIGBD:EXTRA1", 100, 500),  // "ProgramData" when the base folder is there
          String("CONFIGBD:EXTRA2", 100, 600),
          String("CONFIGBD:EXTRA3", 100, 700),
          String("CONFIGBD:EXTRA4", 100, 800),
          String("CONFIGBD:EXTRA5", 100, 900),
      },
  };
  return decl;
}

// The 5000-byte DETALHES spans bytes 120–5119, so SENHA starts at 5120. The inclusion date and
// time take 4 bytes each (5270, 5274) and DESATIVADO takes one byte at 5278. The fifteen 100-byte
// texts after it run to 6679 + 100 = 6779.
const tables::TableDecl& DeclaracaoCertificado() {
  // The only key is the primary IK_ID over the certificate identifier, compared without letter
  // case, so the duplicate sweep compares ID values. No relation in Relacoes() names CERTIFICADO.
  static const tables::TableDecl decl{
      .label = "CERTIFICADO",
      .catalogue_name = "Certificado.tps",
      .file_name = "Certificado.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 6779,
      .password = true,
      .description = "Digital certificates: identifier, validity, details and password.",
      .fields = {
          String("CERTIFICADO:ID", 100, 0),
          String("CERTIFICADO:VALIDADEINICIAL", 10, 100),
          String("CERTIFICADO:VALIDADEFINAL", 10, 110),
          String("CERTIFICADO:DETALHES", 5000, 120),
          String("CERTIFICADO:SENHA", 150, 5120),
          Date("CERTIFICADO:DATAINCLUSAO", 5270),
          Time("CERTIFICADO:HORAINCLUSAO", 5274),
          Byte("CERTIFICADO:DESATIVADO", 5278),
          String("CERTIFICADO:EXTRA1", 100, 5279),
          String("CERTIFICADO:EXTRA2", 100, 5379),
          String("CERTIFICADO:EXTRA3", 100, 5479),
          String("CERTIFICADO:EXTRA4", 100, 5579),
          String("CERTIFICADO:EXTRA5", 100, 5679),
          // The reserved BYTEn and LONGn fields of this table are texts.
          String("CERTIFICADO:BYTE1", 100, 5779),
          String("CERTIFICADO:BYTE2", 100, 5879),
          String("CERTIFICADO:BYTE3", 100, 5979),
          String("CERTIFICADO:BYTE4", 100, 6079),
          String("CERTIFICADO:BYTE5", 100, 6179),
          String("CERTIFICADO:LONG1", 100, 6279),
          String("CERTIFICADO:LONG2", 100, 6379),
          String("CERTIFICADO:LONG3", 100, 6479),
          String("CERTIFICADO:LONG4", 100, 6579),
          String("CERTIFICADO:LONG5", 100, 6679),
      },
      .keys = {
          {.name = "CERTIFICADO:IK_ID",
           .components = {"CERTIFICADO:ID"},
           .nocase = true, .opt = true, .primary = true, .description = "p/ID"},
      },
  };
  return decl;
}

// IDACESSO is a 17-digit decimal with no places and fills 9 bytes (0–8), so COMPUTADOR starts at
// 9. The two MEMO folders sit outside the fixed record, with offset -1 from Memo(). That is why
// record_bytes stops at EXTRA5's end, 993 + 100 = 1093, and counts none of their 2000 characters
// each.
const tables::TableDecl& DeclaracaoAcesso() {
  // The primary key over IDACESSO is auto-numbered. IK_STATUS carries the dup flag, so many rows
  // may hold the same STATUS text.
  static const tables::TableDecl decl{
      .label = "ACESSO",
      .catalogue_name = "Acesso.tps",
      .file_name = "Acesso.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 1093,
      .password = true,
      .description = "Uses of the family's programs per computer and user: entry, exit and last-refresh times, status and the folders in use.",
      .fields = {
          Decimal("ACESSO:IDACESSO", 17, 0, 0),
          String("ACESSO:COMPUTADOR", 200, 9),
          String("ACESSO:USUARIO", 200, 209),
          Date("ACESSO:DATAENTRADA", 409),
          Time("ACESSO:HORAENTRADA", 413),
          Date("ACESSO:DATASAIDA", 417),
          Time("ACESSO:HORASAIDA", 421),
          Date("ACESSO:DATAATUALIZACAO", 425),
          Time("ACESSO:HORAATUALIZACAO", 429),
          String("ACESSO:STATUS", 100, 433),
          String("ACESSO:TIPOUNIDADEORIGINAL", 30, 533),
          String("ACESSO:TIPOUNIDADECONFIGURACAO", 30, 563),
          String("ACESSO:EXTRA1", 100, 593),
          String("ACESSO:EXTRA2", 100, 693),
          String("ACESSO:EXTRA3", 100, 793),
          String("ACESSO:EXTRA4", 100, 893),
          String("ACESSO:EXTRA5", 100, 993),
          Memo("ACESSO:PASTAORIGINAL", 2000),
          Memo("ACESSO:PASTACONFIGURACAO", 2000),
      },
      .keys = {
          {.name = "ACESSO:PK_IDACESSO",
           .components = {"ACESSO:IDACESSO"},
           .nocase = true, .opt = true, .primary = true, .auto_numbered = true, .description = "p/ID"},
          {.name = "ACESSO:IK_STATUS",
           .components = {"ACESSO:STATUS"},
           .dup = true, .nocase = true, .opt = true, .description = "p/Status"},
      },
  };
  return decl;
}

// Dates and times take 4 bytes each: the first registration sits at 100 and 104, the last at 108
// and 112. MODOOPERACAO then fills 116–145, which makes 146.
const tables::TableDecl& DeclaracaoMonitor() {
  // In Relacoes(), MONITOR is the parent of MONITORU by COMPUTADOR under a cascading rule.
  // Deleting a computer here through the framework therefore deletes its MONITORU rows too.
  static const tables::TableDecl decl{
      .label = "MONITOR",
      .catalogue_name = "Monitor.tps",
      .file_name = "Monitor.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 146,
      .password = true,
      .description = "Computers that registered with the monitor program: first and last registration and operating mode.",
      .fields = {
          String("MONITOR:COMPUTADOR", 100, 0),
          Date("MONITOR:DATAPRIMEIROREGISTRO", 100),
          Time("MONITOR:HORAPRIMEIROREGISTRO", 104),
          Date("MONITOR:DATAULTIMOREGISTRO", 108),
          Time("MONITOR:HORAULTIMOREGISTRO", 112),
          String("MONITOR:MODOOPERACAO", 30, 116),
      },
      .keys = {
          {.name = "MONITOR:PK_COMPUTADOR",
           .components = {"MONITOR:COMPUTADOR"},
           .nocase = true, .opt = true, .primary = true, .description = "p/Computador"},
      },
  };
  return decl;
}

// The layout is MONITOR's with the 100-byte USUARIO inserted at 100, so every later offset is
// MONITOR's plus 100. For example, MODOOPERACAO moves from 116 to 216, and the record ends at 246.
const tables::TableDecl& DeclaracaoMonitorU() {
  // The primary key is COMPUTADOR followed by USUARIO, so the duplicate sweep compares the pair.
  // Its first component is the field that Relacoes() links to MONITOR:COMPUTADOR.
  static const tables::TableDecl decl{
      .label = "MONITORU",
      .catalogue_name = "MonitorU.tps",
      .file_name = "MonitorU.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 246,
      .password = true,
      .description = "Users seen per registered computer (child of MONITOR).",
      .fields = {
          String("MONITORU:COMPUTADOR", 100, 0),
          String("MONITORU:USUARIO", 100, 100),
          Date("MONITORU:DATAPRIMEIROREGISTRO", 200),
          Time("MONITORU:HORAPRIMEIROREGISTRO", 204),
          Date("MONITORU:DATAULTIMOREGISTRO", 208),
          Time("MONITORU:HORAULTIMOREGISTRO", 212),
          String("MONITORU:MODOOPERACAO", 30, 216),
      },
      .keys = {
          {.name = "MONITORU:PK_COMPUTADOR",
           .components = {"MONITORU:COMPUTADOR", "MONITORU:USUARIO"},
           .nocase = true, .opt = true, .primary = true, .description = "p/Computador"},
      },
  };
  return decl;
}

// The record starts with the 4-byte IDCONFIG, then NOME (4–18), DESCRICAO (19–118) and two flag
// bytes. The 200-byte subject follows at 121, the 5000-byte body at 321, and three flag bytes at
// 5321–5323, for 5324 in all.
const tables::TableDecl& DeclaracaoConfig() {
  // CONFIG is the parent of CONFIGV, CONFIGC, CONFIGVN and CONFIGJ, all linked by IDCONFIG under
  // cascading deletes. Defaults are written as text even for byte fields: ANEXARDANFE starts at
  // "1" and ANEXARXML at "0". IK_NOME has no dup flag, unlike the dup secondary keys of the other
  // tables in this file.
  static const tables::TableDecl decl{
      .label = "CONFIG",
      .catalogue_name = "Config.tps",
      .file_name = "Config.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 5324,
      .password = true,
      .description = "Named configurations for printing and e-mailing documents.",
      .fields = {
          Long("CONFIG:IDCONFIG", 0),
          String("CONFIG:NOME", 15, 4),
          String("CONFIG:DESCRICAO", 100, 19),
          Byte("CONFIG:PADRAO", 119),
          Byte("CONFIG:ENVIAREMAIL", 120),
          String("CONFIG:ASSUNTOEMAIL", 200, 121),
          String("CONFIG:CORPOEMAIL", 5000, 321),
          Byte("CONFIG:ANEXARXML", 5321),
          Byte("CONFIG:ANEXARDANFE", 5322),
          Byte("CONFIG:ALTURALINHAPRODUTOS", 5323),
      },
      .keys = {
          {.name = "CONFIG:PK_IDCONFIG",
           .components = {"CONFIG:IDCONFIG"},
           .nocase = true, .opt = true, .primary = true, .auto_numbered = true, .description = "p/ID"},
          {.name = "CONFIG:IK_NOME",
           .components = {"CONFIG:NOME"},
           .nocase = true, .opt = true, .description = "p/Nome"},
      },
      .defaults = {
          {"CONFIG:PADRAO", "0"},
          {"CONFIG:ASSUNTOEMAIL", "Nota Fiscal Eletrônica"},
          {"CONFIG:ANEXARXML", "0"},
          {"CONFIG:ANEXARDANFE", "1"},
      },
  };
  return decl;
}

// Each row is one variable and its value: VAR (50 bytes at 4) and CONTEUDO (500 bytes at 54)
// follow the parent's IDCONFIG and end at 554.
const tables::TableDecl& DeclaracaoConfigV() {
  // The primary key pairs IDCONFIG with VAR, so the sweep compares a variable name within its
  // configuration. IDCONFIG is the field that Relacoes() links to CONFIG:IDCONFIG.
  static const tables::TableDecl decl{
      .label = "CONFIGV",
      .catalogue_name = "ConfigV.tps",
      .file_name = "ConfigV.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 554,
      .password = true,
      .description = "Variable/value pairs of a configuration (child of CONFIG).",
      .fields = {
          Long("CONFIGV:IDCONFIG", 0),
          String("CONFIGV:VAR", 50, 4),
          String("CONFIGV:CONTEUDO", 500, 54),
      },
      .keys = {
          {.name = "CONFIGV:PK_IDCONFIG",
           .components = {"CONFIGV:IDCONFIG", "CONFIGV:VAR"},
           .nocase = true, .opt = true, .primary = true, .description = "p/ID"},
      },
  };
  return decl;
}

// POSICAODETALHAMENTO is a single byte at 4, so the 5000-byte text starts at 5 and ends at 5005.
const tables::TableDecl& DeclaracaoConfigVN() {
  // Unlike the other children of CONFIG, this primary key holds IDCONFIG alone. The sweep
  // therefore compares only the configuration, not the position or the text.
  static const tables::TableDecl decl{
      .label = "CONFIGVN",
      .catalogue_name = "ConfigVN.tps",
      .file_name = "ConfigVN.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 5005,
      .password = true,
      .description = "Detail text of a configuration (child of CONFIG).",
      .fields = {
          Long("CONFIGVN:IDCONFIG", 0),
          Byte("CONFIGVN:POSICAODETALHAMENTO", 4),
          String("CONFIGVN:TEXTODETALHAMENTO", 5000, 5),
      },
      .keys = {
          {.name = "CONFIGVN:PK_IDCONFIG",
           .components = {"CONFIGVN:IDCONFIG"},
           .nocase = true, .opt = true, .primary = true, .description = "p/ID"},
      },
  };
  return decl;
}

// FONTE fills 213–312. The font size (313) and the bold and italic flags (314, 315) take a byte
// each. MASCARA and TAG are 30 bytes each, and the two flags at 376 and 377 bring the total to
// 378.
const tables::TableDecl& DeclaracaoConfigC() {
  // The primary key is IDCONFIG plus TAG, so within a configuration a column is told apart by its
  // source tag. The defaults fall inside the valid values: LARGURA "10" lies in the range 1 ..
  // 999, and ALINHAMENTO "E" is the first of E, C and D. Those values pair with their texts by
  // position, E with Esquerda and D with Direita.
  static const tables::TableDecl decl{
      .label = "CONFIGC",
      .catalogue_name = "ConfigC.tps",
      .file_name = "ConfigC.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 378,
      .password = true,
      .description = "Columns of the printed form of a configuration: position, titles, width, alignment, font, mask and source tag (child of CONFIG).",
      .fields = {
          Long("CONFIGC:IDCONFIG", 0),
          Long("CONFIGC:POSICAO", 4),
          String("CONFIGC:TITULO1", 100, 8),
          String("CONFIGC:TITULO2", 100, 108),
          Long("CONFIGC:LARGURA", 208),
          String("CONFIGC:ALINHAMENTO", 1, 212),
          String("CONFIGC:FONTE", 100, 213),
          Byte("CONFIGC:TAMANHOFONTE", 313),
          Byte("CONFIGC:NEGRITO", 314),
          Byte("CONFIGC:ITALICO", 315),
          String("CONFIGC:MASCARA", 30, 316),
          String("CONFIGC:TAG", 30, 346),
          Byte("CONFIGC:REDIMENSIONAR", 376),
          Byte("CONFIGC:XMLAUXILIAR", 377),
      },
      .keys = {
          {.name = "CONFIGC:PK_IDCONFIG",
           .components = {"CONFIGC:IDCONFIG", "CONFIGC:TAG"},
           .nocase = true, .opt = true, .primary = true, .description = "p/ID"},
      },
      .defaults = {
          {"CONFIGC:LARGURA", "10"},
          {"CONFIGC:ALINHAMENTO", "E"},
          {"CONFIGC:FONTE", "Arial"},
          {"CONFIGC:TAMANHOFONTE", "5"},
      },
      .valid_values = {
          {.field = "CONFIGC:LARGURA",
           .label = "Largura do campo no formulário do DANFE",
           .range_low = "1",
           .range_high = "999",
           .range_text = "1 .. 999"},
          {.field = "CONFIGC:ALINHAMENTO",
           .label = "Alinhamento do conteúdo do campo",
           .values = {"E", "C", "D"},
           .texts = {"Esquerda", "Centralizado", "Direita"}},
      },
  };
  return decl;
}

// After IDCONFIG and the 18-character CNPJ (4–21), nine one-character switches fill 22–30. Three
// 100-byte texts follow at 31, 131 and 231, ending at 331.
const tables::TableDecl& DeclaracaoConfigJ() {
  // The primary key pairs IDCONFIG with CNPJ, and its IDCONFIG is what Relacoes() links back to
  // CONFIG. IK_CNPJ is dup, so the same company may appear under several configurations.
  static const tables::TableDecl decl{
      .label = "CONFIGJ",
      .catalogue_name = "ConfigJ.tps",
      .file_name = "ConfigJ.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 331,
      .password = true,
      .description = "Per-company switches of a configuration (child of CONFIG).",
      .fields = {
          Long("CONFIGJ:IDCONFIG", 0),
          String("CONFIGJ:CNPJ", 18, 4),
          String("CONFIGJ:PADRAO", 1, 22),
          String("CONFIGJ:GERARDANFE", 1, 23),
          String("CONFIGJ:ENVIAREMAIL", 1, 24),
          String("CONFIGJ:UPLOADFTP", 1, 25),
          String("CONFIGJ:OUTRO1", 1, 26),
          String("CONFIGJ:OUTRO2", 1, 27),
          String("CONFIGJ:OUTRO3", 1, 28),
          String("CONFIGJ:OUTRO4", 1, 29),
          String("CONFIGJ:OUTRO5", 1, 30),
          String("CONFIGJ:OUTRO6", 100, 31),
          String("CONFIGJ:OUTRO7", 100, 131),
          String("CONFIGJ:OUTRO8", 100, 231),
      },
      .keys = {
          {.name = "CONFIGJ:PK_IDCONFIG",
           .components = {"CONFIGJ:IDCONFIG", "CONFIGJ:CNPJ"},
           .nocase = true, .opt = true, .primary = true, .description = "p/ID"},
          {.name = "CONFIGJ:IK_CNPJ",
           .components = {"CONFIGJ:CNPJ"},
           .dup = true, .nocase = true, .opt = true, .description = "p/CNPJ"},
      },
  };
  return decl;
}

// Three texts lie end to end: GRUPO at 0–49, VAR at 50–99 and CONTEUDO at 100–599.
const tables::TableDecl& DeclaracaoConfigG() {
  // No relation in Relacoes() names this table. Group and variable together form the primary key
  // that the duplicate sweep compares, without letter case.
  static const tables::TableDecl decl{
      .label = "CONFIGG",
      .catalogue_name = "ConfigG.tps",
      .file_name = "ConfigG.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 600,
      .password = true,
      .description = "General settings as group/variable/value rows.",
      .fields = {
          String("CONFIGG:GRUPO", 50, 0),
          String("CONFIGG:VAR", 50, 50),
          String("CONFIGG:CONTEUDO", 500, 100),
      },
      .keys = {
          {.name = "CONFIGG:PK_GRUPO",
           .components = {"CONFIGG:GRUPO", "CONFIGG:VAR"},
           .nocase = true, .opt = true, .primary = true, .description = "p/Grupo"},
      },
  };
  return decl;
}

// Two flag bytes sit at 0 and 1. The administrator e-mail (2–101) and password (102–151) follow,
// then five 100-byte extras up to 652.
const tables::TableDecl& DeclaracaoConfigN() {
  // No keys are declared, so ChaveVarredura returns nullptr for this table and it never takes part
  // in a duplicate sweep.
  static const tables::TableDecl decl{
      .label = "CONFIGN",
      .catalogue_name = "ConfigN.tps",
      .file_name = "ConfigN.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 652,
      .password = true,
      .description = "General options, among them the administrator's e-mail and password.",
      .fields = {
          Byte("CONFIGN:BLOQUEARDANFESEMPROTOCOLO", 0),
          Byte("CONFIGN:SOLICITARSENHACONFIGURACAO", 1),
          String("CONFIGN:EMAILADMINISTRADOR", 100, 2),
          String("CONFIGN:SENHAADMINISTRADOR", 50, 102),
          String("CONFIGN:EXTRA1", 100, 152),
          String("CONFIGN:EXTRA2", 100, 252),
          String("CONFIGN:EXTRA3", 100, 352),
          String("CONFIGN:EXTRA4", 100, 452),
          String("CONFIGN:EXTRA5", 100, 552),
      },
  };
  return decl;
}

// ENVIAREMAIL is the lone byte at 0, so the subject runs 1–200 and the body 201–5200. Three option
// bytes at 5201–5203 come before the extras, which end at 5604 + 100 = 5704.
const tables::TableDecl& DeclaracaoConfigCNFe() {
  // The subject and ANEXARXML defaults match CONFIG's. Having no keys, the table has no primary
  // key and no part in the duplicate sweep.
  static const tables::TableDecl decl{
      .label = "CONFIGCNFE",
      .catalogue_name = "ConfigCNFe.tps",
      .file_name = "ConfigCNFe.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 5704,
      .password = true,
      .description = "E-mail sending options.",
      .fields = {
          Byte("CONFIGCNFE:ENVIAREMAIL", 0),
          String("CONFIGCNFE:ASSUNTOEMAIL", 200, 1),
          String("CONFIGCNFE:CORPOEMAIL", 5000, 201),
          Byte("CONFIGCNFE:ANEXARXML", 5201),
          Byte("CONFIGCNFE:SOLICITARCONFIRMACAOLEITURA", 5202),
          Byte("CONFIGCNFE:PRIORIDADE", 5203),
          String("CONFIGCNFE:EXTRA1", 100, 5204),
          String("CONFIGCNFE:EXTRA2", 100, 5304),
          String("CONFIGCNFE:EXTRA3", 100, 5404),
          String("CONFIGCNFE:EXTRA4", 100, 5504),
          String("CONFIGCNFE:EXTRA5", 100, 5604),
      },
      .defaults = {
          {"CONFIGCNFE:ASSUNTOEMAIL", "Nota Fiscal Eletrônica"},
          {"CONFIGCNFE:ANEXARXML", "0"},
      },
  };
  return decl;
}

// CNPJ takes 18 characters (0–17) and NOME 60 (18–77), then three flag bytes fill 78–80. EXTRA1 to
// EXTRA3 are 50 bytes and EXTRA4 to EXTRA6 are 100, ending at 431 + 100 = 531.
const tables::TableDecl& DeclaracaoConfigCNPJ() {
  // The primary key is the CNPJ alone. IK_NOME is dup, so several companies may share one name.
  static const tables::TableDecl decl{
      .label = "CONFIGCNPJ",
      .catalogue_name = "ConfigCNPJ.tps",
      .file_name = "ConfigCNPJ.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 531,
      .password = true,
      .description = "Companies (CNPJ and name) known to the installation.",
      .fields = {
          String("CONFIGCNPJ:CNPJ", 18, 0),
          String("CONFIGCNPJ:NOME", 60, 18),
          Byte("CONFIGCNPJ:BYTE1", 78),
          Byte("CONFIGCNPJ:BYTE2", 79),
          Byte("CONFIGCNPJ:BYTE3", 80),
          String("CONFIGCNPJ:EXTRA1", 50, 81),
          String("CONFIGCNPJ:EXTRA2", 50, 131),
          String("CONFIGCNPJ:EXTRA3", 50, 181),
          String("CONFIGCNPJ:EXTRA4", 100, 231),
          String("CONFIGCNPJ:EXTRA5", 100, 331),
          String("CONFIGCNPJ:EXTRA6", 100, 431),
      },
      .keys = {
          {.name = "CONFIGCNPJ:PK_CNPJ",
           .components = {"CONFIGCNPJ:CNPJ"},
           .nocase = true, .opt = true, .primary = true, .description = "p/CNPJ"},
          {.name = "CONFIGCNPJ:IK_NOME",
           .components = {"CONFIGCNPJ:NOME"},
           .dup = true, .nocase = true, .opt = true, .description = "p/Nome/Razão Social"},
      },
  };
  return decl;
}

// The 2000-byte PASTA (54–2053) takes most of the record. After it come two option bytes, five
// 100-byte extras at 2056–2555 and ten single bytes at 2556–2565, which make 2566.
const tables::TableDecl& DeclaracaoConfigP() {
  // IDCONFIGP is the auto-numbered primary key. IK_TIPO is dup, so one type may list several
  // folders. By default files are not deleted (EXCLUIRARQUIVOS "0") and subfolders are included
  // (SUBPASTAS "1").
  static const tables::TableDecl decl{
      .label = "CONFIGP",
      .catalogue_name = "ConfigP.tps",
      .file_name = "ConfigP.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 2566,
      .password = true,
      .description = "Folders by type, with their delete and subfolder options.",
      .fields = {
          Long("CONFIGP:IDCONFIGP", 0),
          String("CONFIGP:TIPO", 50, 4),
          String("CONFIGP:PASTA", 2000, 54),
          Byte("CONFIGP:EXCLUIRARQUIVOS", 2054),
          Byte("CONFIGP:SUBPASTAS", 2055),
          String("CONFIGP:EXTRA1", 100, 2056),
          String("CONFIGP:EXTRA2", 100, 2156),
          String("CONFIGP:EXTRA3", 100, 2256),
          String("CONFIGP:EXTRA4", 100, 2356),
          String("CONFIGP:EXTRA5", 100, 2456),
          Byte("CONFIGP:BYTE1", 2556),
          Byte("CONFIGP:BYTE2", 2557),
          Byte("CONFIGP:BYTE3", 2558),
          Byte("CONFIGP:BYTE4", 2559),
          Byte("CONFIGP:BYTE5", 2560),
          Byte("CONFIGP:BYTE6", 2561),
          Byte("CONFIGP:BYTE7", 2562),
          // LONG1 to LONG3 are single bytes in this table.
          Byte("CONFIGP:LONG1", 2563),
          Byte("CONFIGP:LONG2", 2564),
          Byte("CONFIGP:LONG3", 2565),
      },
      .keys = {
          {.name = "CONFIGP:PK_IDCONFIGP",
           .components = {"CONFIGP:IDCONFIGP"},
           .nocase = true, .opt = true, .primary = true, .auto_numbered = true, .description = "p/ID"},
          {.name = "CONFIGP:IK_TIPO",
           .components = {"CONFIGP:TIPO"},
           .dup = true, .nocase = true, .opt = true, .description = "p/Tipo"},
      },
      .defaults = {
          {"CONFIGP:EXCLUIRARQUIVOS", "0"},
          {"CONFIGP:SUBPASTAS", "1"},
      },
  };
  return decl;
}

// Two parallel groups of separation options share one order and one set of widths: four bytes, a
// 20-byte format and one byte. The EMI: group fills 2055–2079 and the plain group 2080–2104, each
// field 25 bytes after its twin. Here the five LONGn are real 4-byte longs at 2610–2626, so the
// total is 2626 + 4 = 2630.
const tables::TableDecl& DeclaracaoConfigMemo() {
  // The two groups default differently: the EMI: group leaves SEPARAREMITENTE without a default,
  // and the plain group leaves SEPARARDESTINATARIO without one. "Ano\\Mês" is C++ source, so the
  // stored text has a single backslash. Both NOMEXMLSALVO lists put "3" first and default to it,
  // so the default pairs with the first text. The codes 1, 2, 4, 5 and 6 then pair by position
  // with the texts after it.
  static const tables::TableDecl decl{
      .label = "CONFIGMEMO",
      .catalogue_name = "ConfigMemo.tps",
      .file_name = "ConfigMemo.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 2630,
      .password = true,
      .description = "Rules for copying stored documents into folders.",
      .fields = {
          Long("CONFIGMEMO:IDCONFIGMEMO", 0),
          String("CONFIGMEMO:DESCRICAO", 50, 4),
          String("CONFIGMEMO:PASTA", 2000, 54),
          Byte("CONFIGMEMO:SEPARARDOCUMENTOSEMITIDOSPORMIM", 2054),
          Byte("CONFIGMEMO:EMI:SEPARARTIPODOCUMENTO", 2055),
          Byte("CONFIGMEMO:EMI:SEPARAREMITENTE", 2056),
          Byte("CONFIGMEMO:EMI:SEPARARDESTINATARIO", 2057),
          Byte("CONFIGMEMO:EMI:SEPARAREMISSAO", 2058),
          String("CONFIGMEMO:EMI:FORMATOEMISSAO", 20, 2059),
          Byte("CONFIGMEMO:EMI:NOMEXMLSALVO", 2079),
          Byte("CONFIGMEMO:SEPARARTIPODOCUMENTO", 2080),
          Byte("CONFIGMEMO:SEPARAREMITENTE", 2081),
          Byte("CONFIGMEMO:SEPARARDESTINATARIO", 2082),
          Byte("CONFIGMEMO:SEPARAREMISSAO", 2083),
          String("CONFIGMEMO:FORMATOEMISSAO", 20, 2084),
          Byte("CONFIGMEMO:NOMEXMLSALVO", 2104),
          Byte("CONFIGMEMO:BYTE1", 2105),
          Byte("CONFIGMEMO:BYTE2", 2106),
          Byte("CONFIGMEMO:BYTE3", 2107),
          Byte("CONFIGMEMO:BYTE4", 2108),
          Byte("CONFIGMEMO:BYTE5", 2109),
          String("CONFIGMEMO:STRING1", 100, 2110),
          String("CONFIGMEMO:STRING2", 100, 2210),
          String("CONFIGMEMO:STRING3", 100, 2310),
          String("CONFIGMEMO:STRING4", 100, 2410),
          String("CONFIGMEMO:STRING5", 100, 2510),
          Long("CONFIGMEMO:LONG1", 2610),
          Long("CONFIGMEMO:LONG2", 2614),
          Long("CONFIGMEMO:LONG3", 2618),
          Long("CONFIGMEMO:LONG4", 2622),
          Long("CONFIGMEMO:LONG5", 2626),
      },
      .keys = {
          {.name = "CONFIGMEMO:PK_IDCONFIGMEMO",
           .components = {"CONFIGMEMO:IDCONFIGMEMO"},
           .nocase = true, .opt = true, .primary = true, .auto_numbered = true, .description = "p/ID"},
          {.name = "CONFIGMEMO:IK_DESCRICAO",
           .components = {"CONFIGMEMO:DESCRICAO"},
           .dup = true, .nocase = true, .opt = true, .description = "p/Descrição"},
      },
      .defaults = {
          {"CONFIGMEMO:SEPARARDOCUMENTOSEMITIDOSPORMIM", "1"},
          {"CONFIGMEMO:EMI:SEPARARTIPODOCUMENTO", "1"},
          {"CONFIGMEMO:EMI:SEPARARDESTINATARIO", "1"},
          {"CONFIGMEMO:EMI:SEPARAREMISSAO", "1"},
          {"CONFIGMEMO:SEPARARTIPODOCUMENTO", "1"},
          {"CONFIGMEMO:SEPARAREMITENTE", "1"},
          {"CONFIGMEMO:SEPARAREMISSAO", "1"},
          {"CONFIGMEMO:EMI:FORMATOEMISSAO", "Ano\\Mês"},
          {"CONFIGMEMO:FORMATOEMISSAO", "Ano\\Mês"},
          {"CONFIGMEMO:EMI:NOMEXMLSALVO", "3"},
          {"CONFIGMEMO:NOMEXMLSALVO", "3"},
      },
      .valid_values = {
          {.field = "CONFIGMEMO:EMI:NOMEXMLSALVO",
           .label = "Como deve ser o nome do XML salvo?",
           .values = {"3", "1", "2", "4", "5", "6"},
           .texts = {"Manter o nome original", "Chave de acesso", "Número+Série", "Ano da emissão+Número+Série", "Ano-Mês da emissão+Número+Série", "Ano-Mês-Dia da emissão+Número+Série"}},
          {.field = "CONFIGMEMO:NOMEXMLSALVO",
           .label = "Como deve ser o nome do XML salvo?",
           .values = {"3", "1", "2", "4", "5", "6"},
           .texts = {"Manter o nome original", "Chave de acesso", "Número+Série", "Ano da emissão+Número+Série", "Ano-Mês da emissão+Número+Série", "Ano-Mês-Dia da emissão+Número+Série"}},
      },
  };
  return decl;
}

// The record starts like CONFIGMEMO's, with an ID, a 50-byte description and a 2000-byte folder,
// but has a single group of options at 2054–2079. Five bytes, five 100-byte strings and five
// 4-byte longs follow, ending at 2601 + 4 = 2605.
const tables::TableDecl& DeclaracaoConfigCons() {
  // QUANDOCOPIAR has the valid values 1, 2 and 3, paired by position with their texts, but no
  // default. The separation defaults match CONFIGMEMO's plain group: type, sender and issue date
  // at "1", and recipient with none.
  static const tables::TableDecl decl{
      .label = "CONFIGCONS",
      .catalogue_name = "ConfigCons.tps",
      .file_name = "ConfigCons.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 2605,
      .password = true,
      .description = "Rules for copying the XML files of status queries into folders.",
      .fields = {
          Long("CONFIGCONS:IDCONFIGCONS", 0),
          String("CONFIGCONS:DESCRICAO", 50, 4),
          String("CONFIGCONS:PASTA", 2000, 54),
          Byte("CONFIGCONS:SEPARARTIPODOCUMENTO", 2054),
          Byte("CONFIGCONS:SEPARAREMITENTE", 2055),
          Byte("CONFIGCONS:SEPARARDESTINATARIO", 2056),
          Byte("CONFIGCONS:SEPARAREMISSAO", 2057),
          String("CONFIGCONS:FORMATOEMISSAO", 20, 2058),
          Byte("CONFIGCONS:INCLUIRXMLDOCUMENTO", 2078),
          Byte("CONFIGCONS:QUANDOCOPIAR", 2079),
          Byte("CONFIGCONS:BYTE1", 2080),
          Byte("CONFIGCONS:BYTE2", 2081),
          Byte("CONFIGCONS:BYTE3", 2082),
          Byte("CONFIGCONS:BYTE4", 2083),
          Byte("CONFIGCONS:BYTE5", 2084),
          String("CONFIGCONS:STRING1", 100, 2085),
          String("CONFIGCONS:STRING2", 100, 2185),
          String("CONFIGCONS:STRING3", 100, 2285),
          String("CONFIGCONS:STRING4", 100, 2385),
          String("CONFIGCONS:STRING5", 100, 2485),
          Long("CONFIGCONS:LONG1", 2585),
          Long("CONFIGCONS:LONG2", 2589),
          Long("CONFIGCONS:LONG3", 2593),
          Long("CONFIGCONS:LONG4", 2597),
          Long("CONFIGCONS:LONG5", 2601),
      },
      .keys = {
          {.name = "CONFIGCONS:PK_IDCONFIGCONS",
           .components = {"CONFIGCONS:IDCONFIGCONS"},
           .nocase = true, .opt = true, .primary = true, .auto_numbered = true, .description = "p/ID"},
          {.name = "CONFIGCONS:IK_DESCRICAO",
           .components = {"CONFIGCONS:DESCRICAO"},
           .dup = true, .nocase = true, .opt = true, .description = "p/Descrição"},
      },
      .defaults = {
          {"CONFIGCONS:SEPARARTIPODOCUMENTO", "1"},
          {"CONFIGCONS:SEPARAREMITENTE", "1"},
          {"CONFIGCONS:SEPARAREMISSAO", "1"},
          {"CONFIGCONS:FORMATOEMISSAO", "Ano\\Mês"},
      },
      .valid_values = {
          {.field = "CONFIGCONS:QUANDOCOPIAR",
           .label = "Quando copiar o XML da situação",
           .values = {"1", "2", "3"},
           .texts = {"Sempre que consultar", "Sempre que a situação mudar", "Apenas uma vez"}},
      },
  };
  return decl;
}

// Each DECIMALn holds 13 digits with 2 places and takes 7 bytes (at 2050, 2057 and 2064). The
// fixed record therefore ends at 2064 + 7 = 2071, and the six MEMO texts lie outside it.
const tables::TableDecl& DeclaracaoConfigAd() {
  // The primary key over IDAD has neither the nocase flag nor the auto_numbered flag. Most keys in
  // this file carry nocase.
  static const tables::TableDecl decl{
      .label = "CONFIGAD",
      .catalogue_name = "ConfigAd.tps",
      .file_name = "ConfigAd.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 2071,
      .password = true,
      .description = "Entries with a validity period, link, image and texts.",
      .fields = {
          Long("CONFIGAD:IDAD", 0),
          Date("CONFIGAD:INICIO", 4),
          Date("CONFIGAD:FIM", 8),
          String("CONFIGAD:LINK", 300, 12),
          String("CONFIGAD:IMAGEM", 200, 312),
          String("CONFIGAD:CHAVE", 20, 512),
          Date("CONFIGAD:DATACONSULTA", 532),
          Time("CONFIGAD:HORACONSULTA", 536),
          String("CONFIGAD:EXTRA1", 300, 540),
          String("CONFIGAD:EXTRA2", 300, 840),
          String("CONFIGAD:EXTRA3", 300, 1140),
          String("CONFIGAD:EXTRA4", 300, 1440),
          String("CONFIGAD:EXTRA5", 300, 1740),
          Byte("CONFIGAD:BYTE1", 2040),
          Byte("CONFIGAD:BYTE2", 2041),
          Byte("CONFIGAD:BYTE3", 2042),
          Byte("CONFIGAD:BYTE4", 2043),
          Byte("CONFIGAD:BYTE5", 2044),
          Byte("CONFIGAD:BYTE6", 2045),
          Byte("CONFIGAD:BYTE7", 2046),
          // LONG1 to LONG3 are single bytes in this table.
          Byte("CONFIGAD:LONG1", 2047),
          Byte("CONFIGAD:LONG2", 2048),
          Byte("CONFIGAD:LONG3", 2049),
          Decimal("CONFIGAD:DECIMAL1", 13, 2, 2050),
          Decimal("CONFIGAD:DECIMAL2", 13, 2, 2057),
          Decimal("CONFIGAD:DECIMAL3", 13, 2, 2064),
          Memo("CONFIGAD:TEXTO1", 5000),
          Memo("CONFIGAD:TEXTO2", 5000),
          Memo("CONFIGAD:TEXTO3", 5000),
          Memo("CONFIGAD:TEXTO4", 5000),
          Memo("CONFIGAD:TEXTO5", 5000),
          Memo("CONFIGAD:TEXTOIMAGEM", 1000),
      },
      .keys = {
          {.name = "CONFIGAD:PK_IDAD",
           .components = {"CONFIGAD:IDAD"},
           .opt = true, .primary = true, .description = "p/id"},
      },
  };
  return decl;
}

// Creation and change each record a date, time, computer and user, at 204–411 and 412–619.
// COMPUTADORLOGADO at 620 and the last site login date and time at 720 and 724 close the record at
// 728.
const tables::TableDecl& DeclaracaoConfigO() {
  // IK_USUARIO has neither dup nor nocase, so user names are compared with their letter case. The
  // auto-numbered primary key over IDCONFIGO is named PK_IDCONFIG.
  static const tables::TableDecl decl{
      .label = "CONFIGO",
      .catalogue_name = "ConfigO.tps",
      .file_name = "ConfigO.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 728,
      .password = true,
      .description = "User accounts: user, password, who created and changed them, and the last site login.",
      .fields = {
          Long("CONFIGO:IDCONFIGO", 0),
          String("CONFIGO:USUARIO", 100, 4),
          String("CONFIGO:SENHA", 100, 104),
          Date("CONFIGO:DATAINCLUSAO", 204),
          Time("CONFIGO:HORAINCLUSAO", 208),
          String("CONFIGO:COMPUTADORINCLUSAO", 100, 212),
          String("CONFIGO:USUARIOINCLUSAO", 100, 312),
          Date("CONFIGO:DATAALTERACAO", 412),
          Time("CONFIGO:HORAALTERACAO", 416),
          String("CONFIGO:COMPUTADORALTERACAO", 100, 420),
          String("CONFIGO:USUARIOALTERACAO", 100, 520),
          String("CONFIGO:COMPUTADORLOGADO", 100, 620),
          Date("CONFIGO:DATAULTIMOLOGINSITE", 720),
          Time("CONFIGO:HORAULTIMOLOGINSITE", 724),
      },
      .keys = {
          {.name = "CONFIGO:PK_IDCONFIG",
           .components = {"CONFIGO:IDCONFIGO"},
           .nocase = true, .opt = true, .primary = true, .auto_numbered = true, .description = "p/ID"},
          {.name = "CONFIGO:IK_USUARIO",
           .components = {"CONFIGO:USUARIO"},
           .opt = true, .description = "p/Usuário"},
      },
  };
  return decl;
}

// TPNF is one character, and EMITIDAS and RECEBIDAS three each, the length of their "Sim"
// defaults. DIASEXPORTAR is a single byte at 129 and holds its default 30. IDREMETENTE, 4 bytes at
// 270, carries the mail account that the relation checks.
const tables::TableDecl& DeclaracaoConfigX() {
  // CONFIGX is a child of REMETENTE under a restricting rule, so a sender with configurations
  // cannot be deleted. It is also the parent of CONFIGXCNPJ and CONFIGXMAIL under cascading rules.
  // FORMATO defaults to "zip", one of its two valid values, and both secondary keys are dup.
  static const tables::TableDecl decl{
      .label = "CONFIGX",
      .catalogue_name = "ConfigX.tps",
      .file_name = "ConfigX.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 806,
      .password = true,
      .description = "Configurations for exporting documents to an accountant by e-mail.",
      .fields = {
          Long("CONFIGX:IDCONFIGX", 0),
          String("CONFIGX:CNPJ", 18, 4),
          String("CONFIGX:NOME", 100, 22),
          String("CONFIGX:TPNF", 1, 122),
          String("CONFIGX:EMITIDAS", 3, 123),
          String("CONFIGX:RECEBIDAS", 3, 126),
          Byte("CONFIGX:DIASEXPORTAR", 129),
          String("CONFIGX:FORMATO", 10, 130),
          String("CONFIGX:EMAILCONTADOR", 100, 140),
          String("CONFIGX:EMAILCONTADORCONFIRMADO", 30, 240),
          Long("CONFIGX:IDREMETENTE", 270),
          Date("CONFIGX:ULTIMAEXPORTACAO", 274),
          Time("CONFIGX:HORA", 278),
          String("CONFIGX:IDRANDOMICO", 24, 282),
          String("CONFIGX:EXTRA1", 100, 306),
          String("CONFIGX:EXTRA2", 100, 406),
          String("CONFIGX:EXTRA3", 100, 506),
          String("CONFIGX:EXTRA4", 100, 606),
          String("CONFIGX:EXTRA5", 100, 706),
      },
      .keys = {
          {.name = "CONFIGX:PK_IDCONFIGX",
           .components = {"CONFIGX:IDCONFIGX"},
           .nocase = true, .opt = true, .primary = true, .auto_numbered = true, .description = "p/Id"},
          {.name = "CONFIGX:IK_CNPJ",
           .components = {"CONFIGX:CNPJ"},
           .dup = true, .nocase = true, .opt = true, .description = "p/CNPJ"},
          {.name = "CONFIGX:IK_IDREMETENTE",
           .components = {"CONFIGX:IDREMETENTE"},
           .dup = true, .nocase = true, .opt = true, .description = "p/ID do remetente"},
      },
      .defaults = {
          {"CONFIGX:EMITIDAS", "Sim"},
          {"CONFIGX:RECEBIDAS", "Sim"},
          {"CONFIGX:DIASEXPORTAR", "30"},
          {"CONFIGX:FORMATO", "zip"},
      },
      .valid_values = {
          {.field = "CONFIGX:FORMATO",
           .label = "Formato de exportação das Notas Fiscais Eletrônicas",
           .values = {"dnx", "zip"},
           .texts = {"Formato natural do Merivault (recomendado)", "Zip"}},
      },
  };
  return decl;
}

// Two lot records sit side by side, each a 4-byte long, date and time. The last lot sent sits at
// 22, 26 and 30, and the last lot confirmed at 34, 38 and 42.
const tables::TableDecl& DeclaracaoConfigXCNPJ() {
  // The primary key is IDCONFIGX plus CNPJINDIVIDUAL, the same pair that Relacoes() uses to link
  // the CONFIGXNFE rows below. IDCONFIGX alone links the table up to CONFIGX.
  static const tables::TableDecl decl{
      .label = "CONFIGXCNPJ",
      .catalogue_name = "ConfigXCNPJ.tps",
      .file_name = "ConfigXCNPJ.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 546,
      .password = true,
      .description = "Lots sent and confirmed per company of an export configuration (child of CONFIGX).",
      .fields = {
          Long("CONFIGXCNPJ:IDCONFIGX", 0),
          String("CONFIGXCNPJ:CNPJINDIVIDUAL", 18, 4),
          Long("CONFIGXCNPJ:ULTIMOLOTEENVIADO", 22),
          Date("CONFIGXCNPJ:ULTIMAEXPORTACAO", 26),
          Time("CONFIGXCNPJ:HORA", 30),
          Long("CONFIGXCNPJ:ULTIMOLOTECONFIRMADO", 34),
          Date("CONFIGXCNPJ:ULTIMACONFIRMACAO", 38),
          Time("CONFIGXCNPJ:HORACONFIRMACAO", 42),
          String("CONFIGXCNPJ:EXTRA1", 100, 46),
          String("CONFIGXCNPJ:EXTRA2", 100, 146),
          String("CONFIGXCNPJ:EXTRA3", 100, 246),
          String("CONFIGXCNPJ:EXTRA4", 100, 346),
          String("CONFIGXCNPJ:EXTRA5", 100, 446),
      },
      .keys = {
          {.name = "CONFIGXCNPJ:PK_IDCONFIGX",
           .components = {"CONFIGXCNPJ:IDCONFIGX", "CONFIGXCNPJ:CNPJINDIVIDUAL"},
           .nocase = true, .opt = true, .primary = true, .description = "p/ID"},
      },
  };
  return decl;
}

// The 60-character CHAVEACESSO at 22 is followed by the lot, the export date and time, and two
// 50-byte extras, ending at 144 + 50 = 194.
const tables::TableDecl& DeclaracaoConfigXNFe() {
  // The primary key extends the parent's two-field key with CHAVEACESSO. IK_CHAVEACESSO is dup, so
  // one access key may be listed under several lots or configurations.
  static const tables::TableDecl decl{
      .label = "CONFIGXNFE",
      .catalogue_name = "ConfigXNFe.tps",
      .file_name = "ConfigXNFe.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 194,
      .password = true,
      .description = "Documents sent in each lot (child of CONFIGXCNPJ).",
      .fields = {
          Long("CONFIGXNFE:IDCONFIGX", 0),
          String("CONFIGXNFE:CNPJINDIVIDUAL", 18, 4),
          String("CONFIGXNFE:CHAVEACESSO", 60, 22),
          Long("CONFIGXNFE:LOTE", 82),
          Date("CONFIGXNFE:DATAEXPORTACAO", 86),
          Time("CONFIGXNFE:HORA", 90),
          String("CONFIGXNFE:EXTRA1", 50, 94),
          String("CONFIGXNFE:EXTRA2", 50, 144),
      },
      .keys = {
          {.name = "CONFIGXNFE:PK_IDCONFIGX",
           .components = {"CONFIGXNFE:IDCONFIGX", "CONFIGXNFE:CNPJINDIVIDUAL", "CONFIGXNFE:CHAVEACESSO"},
           .nocase = true, .opt = true, .primary = true, .description = "p/ID"},
          {.name = "CONFIGXNFE:IK_CHAVEACESSO",
           .components = {"CONFIGXNFE:CHAVEACESSO"},
           .dup = true, .nocase = true, .opt = true, .description = "p/ChaveAcesso"},
      },
  };
  return decl;
}

// EMAIL takes 100 bytes at 4 and its confirmation text 30 bytes at 104. Three 100-byte extras
// follow, up to 434.
const tables::TableDecl& DeclaracaoConfigXMail() {
  // The primary key is IDCONFIGX plus EMAIL without the nocase flag, so two addresses that differ
  // only in letter case are different keys. IDCONFIGX links the row to CONFIGX under cascading
  // deletes.
  static const tables::TableDecl decl{
      .label = "CONFIGXMAIL",
      .catalogue_name = "ConfigXMail.tps",
      .file_name = "ConfigXMail.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 434,
      .password = true,
      .description = "Further recipient addresses of an export configuration (child of CONFIGX).",
      .fields = {
          Long("CONFIGXMAIL:IDCONFIGX", 0),
          String("CONFIGXMAIL:EMAIL", 100, 4),
          String("CONFIGXMAIL:EMAILCONFIRMADO", 30, 104),
          String("CONFIGXMAIL:EXTRA1", 100, 134),
          String("CONFIGXMAIL:EXTRA2", 100, 234),
          String("CONFIGXMAIL:EXTRA3", 100, 334),
      },
      .keys = {
          {.name = "CONFIGXMAIL:PK_EMAIL",
           .components = {"CONFIGXMAIL:IDCONFIGX", "CONFIGXMAIL:EMAIL"},
           .opt = true, .primary = true, .description = "p/Email"},
      },
  };
  return decl;
}

// The key fields come first: CNPJ (0–17), the 4-byte IDCONFIGX at 18 and the 24-character
// IDRANDOMICO at 22. REGIMPL and CONFIRM use these same offsets for their first three fields.
const tables::TableDecl& DeclaracaoRegImp() {
  // The three-field primary key is what Relacoes() links to REGIMPL under cascading deletes.
  // DESATIVADO defaults to "0".
  static const tables::TableDecl decl{
      .label = "REGIMP",
      .catalogue_name = "RegImp.tps",
      .file_name = "RegImp.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 772,
      .password = true,
      .description = "Import registrations per company and export configuration, with the first and last import and the last lot imported.",
      .fields = {
          String("REGIMP:CNPJ", 18, 0),
          Long("REGIMP:IDCONFIGX", 18),
          String("REGIMP:IDRANDOMICO", 24, 22),
          String("REGIMP:NOME", 100, 46),
          String("REGIMP:EMAIL", 100, 146),
          Byte("REGIMP:EMAILCONFIRMADO", 246),
          Date("REGIMP:DATAPRIMEIRAIMPORTACAO", 247),
          Time("REGIMP:HORAPRIMEIRAIMPORTACAO", 251),
          Long("REGIMP:ULTIMOLOTEIMPORTADO", 255),
          Date("REGIMP:DATAULTIMAIMPORTACAO", 259),
          Time("REGIMP:HORAULTIMAIMPORTACAO", 263),
          Date("REGIMP:ULTIMAREQUISICAOREENVIO", 267),
          Byte("REGIMP:DESATIVADO", 271),
          String("REGIMP:EXTRA1", 100, 272),
          String("REGIMP:EXTRA2", 100, 372),
          String("REGIMP:EXTRA3", 100, 472),
          String("REGIMP:EXTRA4", 100, 572),
          String("REGIMP:EXTRA5", 100, 672),
      },
      .keys = {
          {.name = "REGIMP:PK_CNPJ",
           .components = {"REGIMP:CNPJ", "REGIMP:IDCONFIGX", "REGIMP:IDRANDOMICO"},
           .nocase = true, .opt = true, .primary = true, .description = "p/CNPJ"},
      },
      .defaults = {
          {"REGIMP:DESATIVADO", "0"},
      },
  };
  return decl;
}

// After the parent's three fields come LOTE at 46, the 15-character SITUACAO at 50, and its date
// and time at 65 and 69. Then come the document count at 73, the request count as one byte at 77
// and the last request date at 78, ending at 82.
const tables::TableDecl& DeclaracaoRegImpL() {
  // The primary key is the parent's three fields plus LOTE, so the sweep compares lots within one
  // registration.
  static const tables::TableDecl decl{
      .label = "REGIMPL",
      .catalogue_name = "RegImpL.tps",
      .file_name = "RegImpL.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 82,
      .password = true,
      .description = "Lots imported per registration (child of REGIMP).",
      .fields = {
          String("REGIMPL:CNPJ", 18, 0),
          Long("REGIMPL:IDCONFIGX", 18),
          String("REGIMPL:IDRANDOMICO", 24, 22),
          Long("REGIMPL:LOTE", 46),
          String("REGIMPL:SITUACAO", 15, 50),
          Date("REGIMPL:DATASITUACAO", 65),
          Time("REGIMPL:HORA", 69),
          Long("REGIMPL:DOCUMENTOS", 73),
          Byte("REGIMPL:REQUISICOES", 77),
          Date("REGIMPL:ULTIMAREQUISICAO", 78),
      },
      .keys = {
          {.name = "REGIMPL:PK_CNPJ",
           .components = {"REGIMPL:CNPJ", "REGIMPL:IDCONFIGX", "REGIMPL:IDRANDOMICO", "REGIMPL:LOTE"},
           .nocase = true, .opt = true, .primary = true, .description = "p/CNPJ"},
      },
  };
  return decl;
}

// The record matches REGIMPL's first four fields, 18 + 4 + 24 + 4 = 50 bytes.
const tables::TableDecl& DeclaracaoConfirm() {
  // Its only key is dup and not primary, so ChaveVarredura returns nullptr and the duplicate sweep
  // never treats this table.
  static const tables::TableDecl decl{
      .label = "CONFIRM",
      .catalogue_name = "Confirm.tps",
      .file_name = "Confirm.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 50,
      .password = true,
      .description = "Lots per company, export configuration and identifier.",
      .fields = {
          String("CONFIRM:CNPJINDIVIDUAL", 18, 0),
          Long("CONFIRM:IDCONFIGX", 18),
          String("CONFIRM:IDRANDOMICO", 24, 22),
          Long("CONFIRM:LOTE", 46),
      },
      .keys = {
          {.name = "CONFIRM:IK_CNPJ",
           .components = {"CONFIRM:CNPJINDIVIDUAL", "CONFIRM:IDCONFIGX", "CONFIRM:IDRANDOMICO"},
           .dup = true, .nocase = true, .opt = true, .description = "p//CNPJ"},
      },
  };
  return decl;
}

// The ports are 4-byte longs, SMTP_PORTA at 214 and POP_PORTA at 268, with the defaults "25" and
// "110". PADRAO is three characters and SMTP_AUTENTICAR a byte at 452.
const tables::TableDecl& DeclaracaoRemetente() {
  // Under Relacoes(), deleting a sender through the framework is refused while any REMETENTEI or
  // CONFIGX row holds its IDREMETENTE. The auto-numbered primary key supplies that ID.
  static const tables::TableDecl decl{
      .label = "REMETENTE",
      .catalogue_name = "Remetente.tps",
      .file_name = "Remetente.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 856,
      .password = true,
      .description = "Mail accounts used for sending.",
      .fields = {
          Long("REMETENTE:IDREMETENTE", 0),
          String("REMETENTE:EMAIL", 100, 4),
          String("REMETENTE:NOMEEXIBICAO", 60, 104),
          String("REMETENTE:SMTP_SERVIDOR", 50, 164),
          Long("REMETENTE:SMTP_PORTA", 214),
          String("REMETENTE:POP_SERVIDOR", 50, 218),
          Long("REMETENTE:POP_PORTA", 268),
          String("REMETENTE:NOMECONTA", 100, 272),
          String("REMETENTE:SENHA", 50, 372),
          String("REMETENTE:ENVIAREMAIL", 30, 422),
          Byte("REMETENTE:SMTP_AUTENTICAR", 452),
          String("REMETENTE:PADRAO", 3, 453),
          String("REMETENTE:APELIDO", 100, 456),
          String("REMETENTE:EXTRA1", 100, 556),
          String("REMETENTE:EXTRA2", 100, 656),
          String("REMETENTE:EXTRA3", 100, 756),
      },
      .keys = {
          {.name = "REMETENTE:PK_IDREMETENTE",
           .components = {"REMETENTE:IDREMETENTE"},
           .nocase = true, .opt = true, .primary = true, .auto_numbered = true, .description = "p/ID"},
      },
      .defaults = {
          {"REMETENTE:SMTP_PORTA", "25"},
          {"REMETENTE:POP_PORTA", "110"},
      },
  };
  return decl;
}

// GRAVARLOG is three characters at 4. Two 100-byte strings, three bytes at 207–209 and three
// 4-byte longs at 210, 214 and 218 follow, ending at 222.
const tables::TableDecl& DeclaracaoRemetenteI() {
  // IDREMETENTE alone is the primary key, so the sweep compares the options rows by account ID
  // alone.
  static const tables::TableDecl decl{
      .label = "REMETENTEI",
      .catalogue_name = "RemetenteI.tps",
      .file_name = "RemetenteI.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 222,
      .password = true,
      .description = "Further options of a mail account (child of REMETENTE).",
      .fields = {
          Long("REMETENTEI:IDREMETENTE", 0),
          String("REMETENTEI:GRAVARLOG", 3, 4),
          String("REMETENTEI:STRING1", 100, 7),
          String("REMETENTEI:STRING2", 100, 107),
          Byte("REMETENTEI:BYTE1", 207),
          Byte("REMETENTEI:BYTE2", 208),
          Byte("REMETENTEI:BYTE3", 209),
          Long("REMETENTEI:LONG1", 210),
          Long("REMETENTEI:LONG2", 214),
          Long("REMETENTEI:LONG3", 218),
      },
      .keys = {
          {.name = "REMETENTEI:PK_IDREMETENTE",
           .components = {"REMETENTEI:IDREMETENTE"},
           .nocase = true, .opt = true, .primary = true, .description = "p/idRemetente"},
      },
  };
  return decl;
}

// The fields are REMETENTE's from EMAIL through SMTP_AUTENTICAR, each 4 bytes earlier because no
// IDREMETENTE comes first (SMTP_PORTA 214 → 210). The record ends at 448 + 1 = 449.
const tables::TableDecl& DeclaracaoUsuarioEmail() {
  // Having no keys, the table has no primary key and no part in the duplicate sweep. Its port
  // defaults match REMETENTE's.
  static const tables::TableDecl decl{
      .label = "USUARIOEMAIL",
      .catalogue_name = "UsuarioEmail.tps",
      .file_name = "UsuarioEmail.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 449,
      .password = true,
      .description = "The user's mail account.",
      .fields = {
          String("USUARIOEMAIL:EMAIL", 100, 0),
          String("USUARIOEMAIL:NOMEEXIBICAO", 60, 100),
          String("USUARIOEMAIL:SMTP_SERVIDOR", 50, 160),
          Long("USUARIOEMAIL:SMTP_PORTA", 210),
          String("USUARIOEMAIL:POP_SERVIDOR", 50, 214),
          Long("USUARIOEMAIL:POP_PORTA", 264),
          String("USUARIOEMAIL:NOMECONTA", 100, 268),
          String("USUARIOEMAIL:SENHA", 50, 368),
          String("USUARIOEMAIL:ENVIAREMAIL", 30, 418),
          Byte("USUARIOEMAIL:SMTP_AUTENTICAR", 448),
      },
      .defaults = {
          {"USUARIOEMAIL:SMTP_PORTA", "25"},
          {"USUARIOEMAIL:POP_PORTA", "110"},
      },
  };
  return decl;
}

// USUARIO is 15 characters and SENHA 20, then come the document and status texts and a 100-byte
// note. The 4-byte SALDO sits at 175 with its date and time after it, and a flag byte at 187 comes
// before the extras that end at 688.
const tables::TableDecl& DeclaracaoConsulte() {
  // CONSULTE is the parent of CONSULTEJ by USUARIO under cascading deletes. The primary key
  // compares user names without letter case.
  static const tables::TableDecl decl{
      .label = "CONSULTE",
      .catalogue_name = "Consulte.tps",
      .file_name = "Consulte.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 688,
      .password = true,
      .description = "Accounts of the document status query service (user, password, balance).",
      .fields = {
          String("CONSULTE:USUARIO", 15, 0),
          String("CONSULTE:SENHA", 20, 15),
          String("CONSULTE:DOCUMENTOS", 20, 35),
          String("CONSULTE:SITUACAO", 20, 55),
          String("CONSULTE:OBS", 100, 75),
          Long("CONSULTE:SALDO", 175),
          Date("CONSULTE:DATASALDO", 179),
          Time("CONSULTE:HORASALDO", 183),
          Byte("CONSULTE:AGUARDANDOSALDO", 187),
          String("CONSULTE:EXTRA1", 100, 188),
          String("CONSULTE:EXTRA2", 100, 288),
          String("CONSULTE:EXTRA3", 100, 388),
          String("CONSULTE:EXTRA4", 100, 488),
          String("CONSULTE:EXTRA5", 100, 588),
      },
      .keys = {
          {.name = "CONSULTE:PK_USUARIO",
           .components = {"CONSULTE:USUARIO"},
           .nocase = true, .opt = true, .primary = true, .description = "p/Usuario"},
      },
  };
  return decl;
}

// USUARIO keeps CONSULTE's 15-character width at offset 0, so the linked fields have the same
// size. CNPJ fills 15–32 and the two one-character flags sit at 33 and 34.
const tables::TableDecl& DeclaracaoConsulteJ() {
  // The primary key is USUARIO plus CNPJ, and its USUARIO is the field that Relacoes() links to
  // CONSULTE:USUARIO.
  static const tables::TableDecl decl{
      .label = "CONSULTEJ",
      .catalogue_name = "ConsulteJ.tps",
      .file_name = "ConsulteJ.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 535,
      .password = true,
      .description = "Companies enabled per query account (child of CONSULTE).",
      .fields = {
          String("CONSULTEJ:USUARIO", 15, 0),
          String("CONSULTEJ:CNPJ", 18, 15),
          String("CONSULTEJ:EMITIDAS", 1, 33),
          String("CONSULTEJ:DESTINADAS", 1, 34),
          String("CONSULTEJ:EXTRA1", 100, 35),
          String("CONSULTEJ:EXTRA2", 100, 135),
          String("CONSULTEJ:EXTRA3", 100, 235),
          String("CONSULTEJ:EXTRA4", 100, 335),
          String("CONSULTEJ:EXTRA5", 100, 435),
      },
      .keys = {
          {.name = "CONSULTEJ:PK_USUARIO",
           .components = {"CONSULTEJ:USUARIO", "CONSULTEJ:CNPJ"},
           .nocase = true, .opt = true, .primary = true, .description = "p/Usuario"},
      },
  };
  return decl;
}

// A single 20-character text fills the whole 20-byte record. With no keys, the table has no part
// in the duplicate sweep.
const tables::TableDecl& DeclaracaoControle() {
  static const tables::TableDecl decl{
      .label = "CONTROLE",
      .catalogue_name = "Controle.tps",
      .file_name = "Controle.tps",
      .location = tables::TableLocation::kDataFolder,
      .record_bytes = 20,
      .password = true,
      .description = "A date-and-time text.",
      .fields = {
          String("CONTROLE:DATAHORA", 20, 0),
      },
  };
  return decl;
}

}  // namespace dictionary
