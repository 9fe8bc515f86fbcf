// The declarations: record layouts that add up, keys on existing fields,
// defaults and valid values that fit their fields, and spot checks of the
// transcription of types, keys and texts.

#include "dictionary/declaracoes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dictionary/catalogo.h"

namespace dictionary {
namespace {

using tables::FieldType;

// Width of a field in the fixed record, from the table driver's types, kept
// here apart from the engine's own so that each checks the other.
int Largura(const tables::FieldDecl& f) {
  // Width in bytes that a field takes in the fixed record. A decimal takes half its digit count,
  // rounded up: size 15 gives 8 bytes, size 17 gives 9. Memo and blob fields get 0 because they
  // are not laid out in the record.
  switch (f.type) {
    case FieldType::kString: return f.size;
    case FieldType::kByte: return 1;
    case FieldType::kLong: return 4;
    case FieldType::kReal: return 8;
    case FieldType::kDecimal: return (f.size + 1) / 2;
    case FieldType::kDate: return 4;
    case FieldType::kTime: return 4;
    case FieldType::kMemo:
    case FieldType::kBlob: return 0;
  }
  // Reached only for a type the switch does not list. The -1 then fails the width check in the
  // first test rather than passing silently.
  return -1;
}

// True for the types that take bytes in the fixed record. Memo and blob are stored outside it and
// have no offset.
bool NoRegistro(const tables::FieldDecl& f) {
  return f.type != FieldType::kMemo && f.type != FieldType::kBlob;
}

// Every table-wide test runs over this list: the catalogue with the ArqSmf declaration added at
// its end.
std::vector<const tables::TableDecl*> Todas() {
  std::vector<const tables::TableDecl*> todas = Catalogo();
  todas.push_back(&DeclaracaoArqSmf());
  return todas;
}

// Linear search by full field name. It returns the first match, or null when there is none, so
// callers ASSERT on the result before using it.
const tables::FieldDecl* Campo(const tables::TableDecl& decl, const std::string& nome) {
  for (const tables::FieldDecl& f : decl.fields) {
    if (f.name == nome) return &f;
  }
  return nullptr;
}

// Same search as Campo, over the key declarations.
const tables::KeyDecl* Chave(const tables::TableDecl& decl, const std::string& nome) {
  for (const tables::KeyDecl& k : decl.keys) {
    if (k.name == nome) return &k;
  }
  return nullptr;
}

// Walks the fields in declared order and adds up their widths. Each fixed field must start where
// the previous one ended: a 20-byte string at offset 187 puts the next field at 207.
TEST(Declaracoes, FieldsFollowEachOtherWithoutGapsAndFillTheRecord) {
  for (const tables::TableDecl* decl : Todas()) {
    SCOPED_TRACE(decl->label);
    int deslocamento = 0;
    // Set once a memo or blob field is seen. Any fixed field after that point fails, so all
    // out-of-record fields must come last.
    bool depois_dos_fixos = false;
    for (const tables::FieldDecl& f : decl->fields) {
      if (!NoRegistro(f)) {
        depois_dos_fixos = true;
        // Fields outside the record carry offset -1 instead of a position.
        EXPECT_EQ(f.offset, -1) << f.name;
        continue;
      }
      EXPECT_FALSE(depois_dos_fixos) << f.name << " comes after a memo field";
      EXPECT_GT(Largura(f), 0) << f.name;
      EXPECT_EQ(f.offset, deslocamento) << f.name;
      deslocamento += Largura(f);
    }
    // The summed widths must equal the declared record length. For ArqSmf, 100+4+4+100+150+4+1
    // gives the 363 checked below.
    EXPECT_EQ(deslocamento, decl->record_bytes);
  }
}

TEST(Declaracoes, EngineAgreesOnWidthsAndFindsEveryField) {
  for (const tables::TableDecl* decl : Todas()) {
    SCOPED_TRACE(decl->label);
    for (const tables::FieldDecl& f : decl->fields) {
      // The engine's FieldWidth must agree with the local Largura. FindField must return the very
      // element of decl->fields, compared by address, so a duplicate name found earlier in the
      // list would fail here.
      EXPECT_EQ(tables::FieldWidth(f), Largura(f)) << f.name;
      EXPECT_EQ(decl->FindField(f.name), &f) << f.name;
    }
  }
}

TEST(Declaracoes, NamesCarryTheLabelAndAreUnique) {
  for (const tables::TableDecl* decl : Todas()) {
    SCOPED_TRACE(decl->label);
    const std::string prefixo = decl->label + ":";
    std::set<std::string> nomes;
    for (const tables::FieldDecl& f : decl->fields) {
      // rfind with position 0 only matches at the start, so this is a starts-with test for
      // "LABEL:".
      EXPECT_EQ(f.name.rfind(prefixo, 0), 0u) << f.name;
      // The name must have something after the label and colon, not just the prefix.
      EXPECT_GT(f.name.size(), prefixo.size()) << f.name;
      // Field and key names go into one set, so a key may not reuse any field's name either.
      EXPECT_TRUE(nomes.insert(f.name).second) << f.name;
    }
    for (const tables::KeyDecl& k : decl->keys) {
      EXPECT_EQ(k.name.rfind(prefixo, 0), 0u) << k.name;
      EXPECT_TRUE(nomes.insert(k.name).second) << k.name;
    }
    EXPECT_FALSE(decl->description.empty());
    EXPECT_FALSE(decl->file_name.empty());
  }
}

// Only decimals may have places, and never more places than digits (PROD:VUNCOM has 17 digits, 4
// places). Strings and memos need a positive size.
TEST(Declaracoes, DecimalAndTextSizesAreSound) {
  for (const tables::TableDecl* decl : Todas()) {
    for (const tables::FieldDecl& f : decl->fields) {
      if (f.type == FieldType::kDecimal) {
        EXPECT_GT(f.size, 0) << f.name;
        EXPECT_LE(f.places, f.size) << f.name;
      } else {
        EXPECT_EQ(f.places, 0) << f.name;
      }
      if (f.type == FieldType::kString || f.type == FieldType::kMemo) {
        EXPECT_GT(f.size, 0) << f.name;
      }
    }
  }
}

TEST(Declaracoes, KeysAreOnRecordFieldsWithAtMostOnePrimary) {
  for (const tables::TableDecl* decl : Todas()) {
    SCOPED_TRACE(decl->label);
    int primarias = 0;
    for (const tables::KeyDecl& k : decl->keys) {
      EXPECT_FALSE(k.components.empty()) << k.name;
      std::set<std::string> vistos;
      for (const std::string& c : k.components) {
        const tables::FieldDecl* f = Campo(*decl, c);
        // ASSERT ends this test at the first key component that names no field, since f is
        // dereferenced next.
        ASSERT_NE(f, nullptr) << k.name << ": " << c;
        // A key may only use fields laid out in the record, never a memo or blob.
        EXPECT_TRUE(NoRegistro(*f)) << k.name << ": " << c;
        // A field listed twice in one key's components fails here.
        EXPECT_TRUE(vistos.insert(c).second) << k.name << ": " << c << " twice";
      }
      if (k.primary) {
        ++primarias;
        // A primary key may not allow duplicates.
        EXPECT_FALSE(k.dup) << k.name << ": a primary key is unique";
      }
      // The catalogue tables register every key with a description.
      if (!decl->catalogue_name.empty()) {
        EXPECT_FALSE(k.description.empty()) << k.name;
      }
    }
    // Zero primaries is allowed; CONFIGBD, for instance, has no keys at all.
    EXPECT_LE(primarias, 1);
  }
}

TEST(Declaracoes, DefaultsAndValidValuesFitTheirFields) {
  for (const tables::TableDecl* decl : Todas()) {
    SCOPED_TRACE(decl->label);
    for (const tables::DefaultValue& d : decl->defaults) {
      const tables::FieldDecl* f = Campo(*decl, d.field);
      ASSERT_NE(f, nullptr) << d.field;
      if (f->type == FieldType::kString) {
        // size() counts bytes, not characters, so an accented default uses more of the field than
        // its letter count.
        EXPECT_LE(static_cast<int>(d.value.size()), f->size) << d.field;
      } else {
        // std::stol throws on empty or non-numeric text, which fails the EXPECT. It still accepts
        // a number followed by other characters.
        EXPECT_NO_THROW((void)std::stol(d.value)) << d.field << " = " << d.value;
      }
    }
    for (const tables::ValidValues& v : decl->valid_values) {
      ASSERT_NE(Campo(*decl, v.field), nullptr) << v.field;
      EXPECT_FALSE(v.label.empty()) << v.field;
      // A rule is either a range with low, high and text, or a list with one text per value. Never
      // both.
      if (v.values.empty()) {
        EXPECT_FALSE(v.range_low.empty()) << v.field;
        EXPECT_FALSE(v.range_high.empty()) << v.field;
        EXPECT_FALSE(v.range_text.empty()) << v.field;
      } else {
        EXPECT_EQ(v.values.size(), v.texts.size()) << v.field;
        EXPECT_TRUE(v.range_low.empty() && v.range_high.empty()) << v.field;
      }
      // A new record must start with a value that the field accepts.
      for (const tables::DefaultValue& d : decl->defaults) {
        if (d.field != v.field) continue;
        if (v.values.empty()) {
          // Range bounds are strings compared as numbers. With CONFIGC:LARGURA's 1..999, a default
          // of "0" would fail the lower bound.
          EXPECT_GE(std::stol(d.value), std::stol(v.range_low)) << d.field;
          EXPECT_LE(std::stol(d.value), std::stol(v.range_high)) << d.field;
        } else {
          // List membership is an exact string match against the declared values.
          EXPECT_NE(std::find(v.values.begin(), v.values.end(), d.value), v.values.end()) << d.field;
        }
      }
    }
  }
}

TEST(Declaracoes, ArqSmfIsTheProcessTable) {
  const tables::TableDecl& arqsmf = DeclaracaoArqSmf();
  EXPECT_EQ(arqsmf.label, "ARQSMF");
  // 363 is the sum of the seven widths listed below.
  EXPECT_EQ(arqsmf.record_bytes, 363);
  struct Esperado {
    const char* nome;
    FieldType tipo;
    int tamanho;
  };
  const std::vector<Esperado> esperados = {
      {"ARQSMF:SEMAFORO", FieldType::kString, 100}, {"ARQSMF:DATASEMAFORO", FieldType::kDate, 0},
      {"ARQSMF:HORA", FieldType::kTime, 0},         {"ARQSMF:OBS", FieldType::kString, 100},
      {"ARQSMF:USUARIO", FieldType::kString, 150},  {"ARQSMF:TIMEOUT", FieldType::kLong, 0},
      {"ARQSMF:PODEINTERROMPER", FieldType::kByte, 0},
  };
  // The field count must match exactly, and the loop compares by index, so declaration order
  // matters as well as content.
  ASSERT_EQ(arqsmf.fields.size(), esperados.size());
  for (size_t i = 0; i < esperados.size(); ++i) {
    EXPECT_EQ(arqsmf.fields[i].name, esperados[i].nome);
    EXPECT_EQ(arqsmf.fields[i].type, esperados[i].tipo) << esperados[i].nome;
    EXPECT_EQ(arqsmf.fields[i].size, esperados[i].tamanho) << esperados[i].nome;
  }
  ASSERT_EQ(arqsmf.keys.size(), 1u);
  const tables::KeyDecl& chave = arqsmf.keys[0];
  EXPECT_EQ(chave.name, "ARQSMF:PK_SEMAFORO");
  EXPECT_EQ(chave.components, std::vector<std::string>{"ARQSMF:SEMAFORO"});
  EXPECT_TRUE(chave.primary);
  EXPECT_TRUE(chave.nocase);
  EXPECT_FALSE(chave.dup);
  // ChaveVarredura must hand back the address of this table's single key, not some other object.
  EXPECT_EQ(ChaveVarredura(arqsmf), &chave);
}

TEST(Declaracoes, ConfigBDIsTheDatabaseLocator) {
  const tables::TableDecl& configbd = DeclaracaoConfigBD();
  // CONFIGBD is placed in the base folder and declares no keys; all six fields are strings.
  EXPECT_EQ(configbd.location, tables::TableLocation::kBaseFolder);
  EXPECT_TRUE(configbd.keys.empty());
  const std::vector<std::pair<std::string, int>> esperados = {
      {"CONFIGBD:PASTACONFIGURACAO", 500}, {"CONFIGBD:EXTRA1", 100}, {"CONFIGBD:EXTRA2", 100},
      {"CONFIGBD:EXTRA3", 100},            {"CONFIGBD:EXTRA4", 100}, {"CONFIGBD:EXTRA5", 100},
  };
  ASSERT_EQ(configbd.fields.size(), esperados.size());
  for (size_t i = 0; i < esperados.size(); ++i) {
    EXPECT_EQ(configbd.fields[i].name, esperados[i].first);
    EXPECT_EQ(configbd.fields[i].type, FieldType::kString);
    EXPECT_EQ(configbd.fields[i].size, esperados[i].second);
  }
}

// One field of each kind, to catch a type or size that was transcribed wrong
// but keeps the record length (DATE for TIME, LONG for DATE, digits for places).
TEST(Declaracoes, FieldSpotChecks) {
  struct Caso {
    const char* rotulo;
    const char* campo;
    FieldType tipo;
    int tamanho;
    int casas;
    int deslocamento;
  };
  // Each case gives label, field, type, size, places and offset. A memo or blob expects offset -1.
  const std::vector<Caso> casos = {
      {"NFE", "NFE:EMIT:CNPJ", FieldType::kString, 20, 0, 187},
      {"NFE", "NFE:FISCO:VDAR", FieldType::kDecimal, 15, 2, 1211},
      {"NFE", "NFE:TRANSP:PICMSRET", FieldType::kDecimal, 5, 2, 3335},
      {"NFE", "NFE:HORASAIDA", FieldType::kTime, 0, 0, 149},
      {"NFE", "NFE:INFCPL", FieldType::kMemo, 5000, 0, -1},
      {"PROD", "PROD:VUNCOM", FieldType::kDecimal, 17, 4, 288},
      {"PROD", "PROD:IPI:QSELO", FieldType::kDecimal, 13, 0, 500},
      {"ACESSO", "ACESSO:IDACESSO", FieldType::kDecimal, 17, 0, 0},
      {"ACESSO", "ACESSO:PASTACONFIGURACAO", FieldType::kMemo, 2000, 0, -1},
      {"NFEINFO", "NFEINFO:PESOBRUTO", FieldType::kDecimal, 21, 6, 70},
      {"PRODO", "PRODO:PCREDSN", FieldType::kDecimal, 7, 4, 115},
      {"NFEXML", "NFEXML:ARQUIVO", FieldType::kBlob, 0, 0, -1},
      {"MANIFEST", "MANIFEST:NUMERO", FieldType::kReal, 0, 0, 240},
      {"NSU", "NSU:NSU", FieldType::kReal, 0, 0, 30},
      {"CHAVE", "CHAVE:DATAACESSO", FieldType::kDate, 0, 0, 203},
      {"CONFIGAD", "CONFIGAD:LONG1", FieldType::kByte, 0, 0, 2047},  // named LONG, kept a BYTE
      {"CONFIGAD", "CONFIGAD:TEXTOIMAGEM", FieldType::kMemo, 1000, 0, -1},
      {"CERTIFICADO", "CERTIFICADO:BYTE1", FieldType::kString, 100, 0, 5779},
      {"EMAIL", "EMAIL:PRIORIDADE", FieldType::kLong, 0, 0, 10018},
      {"CONTATO", "CONTATO:OBS", FieldType::kMemo, 15000, 0, -1},
      {"MDAILY", "MDAILY:DATAEXIBICAO", FieldType::kDate, 0, 0, 69},
      {"CONFIGMEMO", "CONFIGMEMO:EMI:NOMEXMLSALVO", FieldType::kByte, 0, 0, 2079},
  };
  for (const Caso& caso : casos) {
    // Tables are looked up by label. An unknown label fails the ASSERT before any field is read.
    const tables::TableDecl* decl = ProcuraRotulo(caso.rotulo);
    ASSERT_NE(decl, nullptr) << caso.rotulo;
    const tables::FieldDecl* f = Campo(*decl, caso.campo);
    ASSERT_NE(f, nullptr) << caso.campo;
    EXPECT_EQ(f->type, caso.tipo) << caso.campo;
    EXPECT_EQ(f->size, caso.tamanho) << caso.campo;
    EXPECT_EQ(f->places, caso.casas) << caso.campo;
    EXPECT_EQ(f->offset, caso.deslocamento) << caso.campo;
  }
}

TEST(Declaracoes, KeySpotChecks) {
  struct Caso {
    const char* rotulo;
    const char* chave;
    std::vector<std::string> componentes;
    bool dup, nocase, opt, primary, auto_numbered;
    const char* descricao;
  };
  // The booleans follow the struct: dup, nocase, opt, primary, auto_numbered. ACESSO's primary key
  // is unique, case-insensitive, optional, primary and auto-numbered.
  const std::vector<Caso> casos = {
      {"ACESSO", "ACESSO:PK_IDACESSO", {"ACESSO:IDACESSO"}, false, true, true, true, true, "p/ID"},
      {"ACESSO", "ACESSO:IK_STATUS", {"ACESSO:STATUS"}, true, true, true, false, false, "p/Status"},
      {"CONFIGAD", "CONFIGAD:PK_IDAD", {"CONFIGAD:IDAD"}, false, false, true, true, false, "p/id"},
      {"CONFIGO", "CONFIGO:IK_USUARIO", {"CONFIGO:USUARIO"}, false, false, true, false, false, "p/Usuário"},
      {"NFEMVO", "NFEMVO:PK_IDCONFIGO", {"NFEMVO:IDCONFIGO", "NFEMVO:MODELO", "NFEMVO:CHAVEACESSO"},
       true, false, true, false, false, "p/idConfigO"},
      {"INFOEMAIL", "INFOEMAIL:PK_ARQUIVO", {"INFOEMAIL:ARQUIVO"}, true, false, true, false, false, "p/Arquivo"},
      {"CONFIRM", "CONFIRM:IK_CNPJ", {"CONFIRM:CNPJINDIVIDUAL", "CONFIRM:IDCONFIGX", "CONFIRM:IDRANDOMICO"},
       true, true, true, false, false, "p//CNPJ"},
      {"MANIFEST", "MANIFEST:IK_EMITENTE",
       {"MANIFEST:DEST:CNPJ", "MANIFEST:EMIT:NOME", "MANIFEST:EMISSAO", "MANIFEST:NUMERO"},
       true, true, true, false, false, "p/Emitente"},
      {"CHAVE", "CHAVE:IK_DATAACESSO", {"CHAVE:DATAACESSO"}, true, false, true, false, false, "Por data de acesso"},
      {"EMAILS", "EMAILS:IK_ARQUIVO", {"EMAILS:ARQUIVO"}, false, true, true, false, false, "p/Arquivo"},
      {"MEMO", "MEMO:PK_IDPASTAMEMO", {"MEMO:IDPASTAMEMO"}, false, true, true, true, true, "p/idPastaMemo"},
  };
  for (const Caso& caso : casos) {
    const tables::TableDecl* decl = ProcuraRotulo(caso.rotulo);
    ASSERT_NE(decl, nullptr) << caso.rotulo;
    const tables::KeyDecl* k = Chave(*decl, caso.chave);
    ASSERT_NE(k, nullptr) << caso.chave;
    EXPECT_EQ(k->components, caso.componentes) << caso.chave;
    EXPECT_EQ(k->dup, caso.dup) << caso.chave;
    EXPECT_EQ(k->nocase, caso.nocase) << caso.chave;
    EXPECT_EQ(k->opt, caso.opt) << caso.chave;
    EXPECT_EQ(k->primary, caso.primary) << caso.chave;
    EXPECT_EQ(k->auto_numbered, caso.auto_numbered) << caso.chave;
    EXPECT_EQ(k->description, caso.descricao) << caso.chave;
  }
  // MEMO lists its folder key before its primary key; key order is kept.
  const tables::TableDecl& memo = DeclaracaoMemo();
  // Keys keep their declared order, so index 0 is the folder key even though the primary key
  // exists.
  ASSERT_EQ(memo.keys.size(), 2u);
  EXPECT_EQ(memo.keys[0].name, "MEMO:IK_PASTAMEMO");
}

TEST(Declaracoes, DefaultAndValidValueTexts) {
  const tables::TableDecl& configc = DeclaracaoConfigC();
  // Valid-value rules are read by index: LARGURA first, then the alignment list.
  ASSERT_EQ(configc.valid_values.size(), 2u);
  const tables::ValidValues& largura = configc.valid_values[0];
  EXPECT_EQ(largura.field, "CONFIGC:LARGURA");
  EXPECT_EQ(largura.label, "Largura do campo no formulário do DANFE");
  // Bounds and their display text are plain strings. The range test converts the bounds with stol.
  EXPECT_EQ(largura.range_low, "1");
  EXPECT_EQ(largura.range_high, "999");
  EXPECT_EQ(largura.range_text, "1 .. 999");
  const tables::ValidValues& alinhamento = configc.valid_values[1];
  EXPECT_EQ(alinhamento.values, (std::vector<std::string>{"E", "C", "D"}));
  EXPECT_EQ(alinhamento.texts, (std::vector<std::string>{"Esquerda", "Centralizado", "Direita"}));

  const tables::TableDecl& configmemo = DeclaracaoConfigMemo();
  ASSERT_EQ(configmemo.valid_values.size(), 2u);
  for (const tables::ValidValues& v : configmemo.valid_values) {
    EXPECT_EQ(v.label, "Como deve ser o nome do XML salvo?");
    // Values keep their declared order, "3" first, not numeric order. texts[i] describes
    // values[i].
    EXPECT_EQ(v.values, (std::vector<std::string>{"3", "1", "2", "4", "5", "6"}));
    ASSERT_EQ(v.texts.size(), 6u);
    EXPECT_EQ(v.texts[0], "Manter o nome original");
    EXPECT_EQ(v.texts[5], "Ano-Mês-Dia da emissão+Número+Série");
  }
  std::vector<std::string> formatos;
  for (const tables::DefaultValue& d : configmemo.defaults) {
    // Substring match collects every default whose field name contains FORMATOEMISSAO, in
    // declaration order.
    if (d.field.find("FORMATOEMISSAO") != std::string::npos) formatos.push_back(d.value);
  }
  // Each doubled backslash in the literal is one backslash, so each expected value is Ano\Mês.
  EXPECT_EQ(formatos, (std::vector<std::string>{"Ano\\Mês", "Ano\\Mês"}));

  const tables::TableDecl& config = DeclaracaoConfig();
  const std::vector<std::pair<std::string, std::string>> esperados = {
      {"CONFIG:PADRAO", "0"}, {"CONFIG:ASSUNTOEMAIL", "Nota Fiscal Eletrônica"},
      {"CONFIG:ANEXARXML", "0"}, {"CONFIG:ANEXARDANFE", "1"}};
  // CONFIG's defaults are compared one by one in order, and their count must match exactly.
  ASSERT_EQ(config.defaults.size(), esperados.size());
  for (size_t i = 0; i < esperados.size(); ++i) {
    EXPECT_EQ(config.defaults[i].field, esperados[i].first);
    EXPECT_EQ(config.defaults[i].value, esperados[i].second);
  }
  // NFeSit declares exactly one default, a text value.
  ASSERT_EQ(DeclaracaoNFeSit().defaults.size(), 1u);
  EXPECT_EQ(DeclaracaoNFeSit().defaults[0].value, "Não consultada");
}

}  // namespace
}  // namespace dictionary
