// The conversions made on the configuration tables themselves: 15, 11, 14,
// 17, 18 and 21. Each changes its tables inside transactions that are
// committed only when every record went through, and is marked done only
// after the commit.
#include <cstdint>
#include <string>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "installation/conversoes.h"
#include "installation/conversoes_textos.h"
#include "text/case.h"
#include "text/clip.h"
#include "text/fields.h"
#include "tables/field_value.h"
#include "tables/record.h"
#include "tables/table.h"

namespace installation {

namespace t = conversoes_textos;

namespace {

using Tabela = tables::Table;
using Registro = tables::Record;

constexpr const char* kCnpjByte3 = "CONFIGCNPJ:BYTE3";
constexpr const char* kCnpjExtra1 = "CONFIGCNPJ:EXTRA1";
constexpr const char* kCnpjExtra3 = "CONFIGCNPJ:EXTRA3";
constexpr const char* kCnpjExtra4 = "CONFIGCNPJ:EXTRA4";
constexpr const char* kCnpjExtra5 = "CONFIGCNPJ:EXTRA5";
constexpr const char* kCertificadoId = "CERTIFICADO:ID";
constexpr const char* kCertificadoByte1 = "CERTIFICADO:BYTE1";
constexpr const char* kCertificadoChave = "CERTIFICADO:IK_ID";
constexpr const char* kConfigNome = "CONFIG:NOME";
constexpr const char* kXId = "CONFIGX:IDCONFIGX";
constexpr const char* kXNome = "CONFIGX:NOME";
constexpr const char* kXEmail = "CONFIGX:EMAILCONTADOR";
constexpr const char* kXConfirmado = "CONFIGX:EMAILCONTADORCONFIRMADO";
constexpr const char* kMailId = "CONFIGXMAIL:IDCONFIGX";
constexpr const char* kMailEmail = "CONFIGXMAIL:EMAIL";
constexpr const char* kMailConfirmado = "CONFIGXMAIL:EMAILCONFIRMADO";
constexpr const char* kMailChave = "CONFIGXMAIL:PK_EMAIL";

// Rolls back and closes a table whose conversion did not reach its commit,
// so that a failure leaves every record as it was.
class Desfaz {
 public:
  explicit Desfaz(Tabela& tabela) : tabela_(tabela) {}
  ~Desfaz() {
    if (!tabela_.is_open()) return;
    tabela_.Abandon();
  }
  Desfaz(const Desfaz&) = delete;
  Desfaz& operator=(const Desfaz&) = delete;

 private:
  Tabela& tabela_;
};

bool EmBranco(std::string_view texto) { return text::Apara(texto).empty(); }

bool EhNumero(std::string_view texto) {
  std::int64_t numero = 0;
  return tables::ParseInteger(text::Apara(texto), &numero);
}

// A "|" piece read as a number: def when blank, 0 when it is no number.
std::int64_t NumeroDoCampo(std::string_view texto, int n, std::string_view def) {
  std::int64_t numero = 0;
  return tables::ParseInteger(text::Campo(texto, n, def), &numero) ? numero : 0;
}

}  // namespace

bool Conversoes::ConverteTabela(int numero, const tables::TableDecl& decl, bool feita_sem_tabela,
                                const std::function<Passo(Tabela&, Registro&)>& muda) {
  const std::string caminho = CaminhoDados(decl.file_name);
  if (!platform::PathExists(caminho)) return feita_sem_tabela ? MarcaFeita(numero) : true;
  Tabela tabela(util_.env().files);
  Desfaz desfaz(tabela);
  if (!AbreTabela(numero, tabela, decl, caminho)) return false;
  const bool ok =
      Percorre(numero, tabela, [&](Registro& registro) { return muda(tabela, registro); });
  return ok && ConfirmaTabela(numero, tabela) && MarcaFeita(numero);
}

// Certificate references move from EXTRA1 into EXTRA4.
bool Conversoes::Conversao15() {
  return ConverteTabela(15, dictionary::DeclaracaoConfigCNPJ(), true,
                        [&](Tabela& cnpj, Registro& registro) {
    const std::string extra1 = registro.Clipped(kCnpjExtra1);
    // A record already moved keeps its reference: two computers starting
    // together may both make this conversion.
    if (EmBranco(extra1)) return Passo::kMantem;
    if (!DefineTexto(15, cnpj, registro, kCnpjExtra4, extra1) ||
        !DefineTexto(15, cnpj, registro, kCnpjExtra1, "")) {
      return Passo::kFalhou;
    }
    return Passo::kGrava;
  });
}

// The per-company mark EXTRA3 = "1" moves to the certificate the company
// uses (BYTE1 = 1); EXTRA3 is then free.
bool Conversoes::Conversao11() {
  const tables::TableDecl& decl_cnpj = dictionary::DeclaracaoConfigCNPJ();
  const tables::TableDecl& decl_certificado = dictionary::DeclaracaoCertificado();
  const std::string caminho_cnpj = CaminhoDados(decl_cnpj.file_name);
  const std::string caminho_certificado = CaminhoDados(decl_certificado.file_name);
  if (!platform::PathExists(caminho_cnpj) || !platform::PathExists(caminho_certificado)) {
    return true;
  }
  // The references it follows are in EXTRA4 only once 15 is made.
  if (!Feita(15)) return true;
  Tabela cnpj(util_.env().files);
  Tabela certificados(util_.env().files);
  Desfaz desfaz_cnpj(cnpj);
  Desfaz desfaz_certificados(certificados);
  if (!AbreTabela(11, cnpj, decl_cnpj, caminho_cnpj) ||
      !AbreTabela(11, certificados, decl_certificado, caminho_certificado)) {
    return false;
  }
  bool ok = Percorre(11, cnpj, [&](Registro& registro) {
    if (text::Apara(registro.Clipped(kCnpjExtra3)) != "1") return Passo::kMantem;
    return MarcaCertificado(certificados, registro.Clipped(kCnpjExtra4)) ? Passo::kMantem
                                                                         : Passo::kFalhou;
  });
  ok = ok && Percorre(11, cnpj, [&](Registro& registro) {
    if (registro.Clipped(kCnpjExtra3).empty()) return Passo::kMantem;
    return DefineTexto(11, cnpj, registro, kCnpjExtra3, "") ? Passo::kGrava : Passo::kFalhou;
  });
  // Certificates first: should the second commit fail, a second run finds
  // them marked already and changes nothing more there.
  return ok && ConfirmaTabela(11, certificados) && ConfirmaTabela(11, cnpj) && MarcaFeita(11);
}

bool Conversoes::MarcaCertificado(Tabela& certificados, std::string_view referencia) {
  const std::string procurado(text::Apara(referencia));
  if (procurado.empty() || text::Maiusculas(procurado) == t::kReferenciaExterna) return true;
  Registro certificado(*certificados.decl());
  if (!certificado.SetText(kCertificadoId, procurado)) return true;  // longer than any ID
  bool achado = certificados.Get(kCertificadoChave, &certificado);
  if (!achado) {
    if (certificados.error().number != tables::kRecordNotFound) {
      return FalhaTabela(11, t::kLer, certificados);
    }
    // IDs stored with blanks in front are not found by the key.
    if (!certificados.SetOrder()) return FalhaTabela(11, t::kLer, certificados);
    while (!achado && certificados.Next(&certificado)) {
      achado = text::Apara(certificado.Clipped(kCertificadoId)) == procurado;
    }
    if (!achado && certificados.error().number != tables::kRecordNotAvailable) {
      return FalhaTabela(11, t::kLer, certificados);
    }
  }
  if (!achado || certificado.Integer(kCertificadoByte1) != 0) return true;
  if (!DefineTexto(11, certificados, certificado, kCertificadoByte1, "1")) return false;
  if (!certificados.Put(certificado)) return FalhaTabela(11, t::kGravar, certificados);
  return true;
}

// Companies with a certificate reference get BYTE3 = 1.
bool Conversoes::Conversao14() {
  const tables::TableDecl& decl = dictionary::DeclaracaoConfigCNPJ();
  // The references it tests are in EXTRA4 only once 15 is made.
  if (!Feita(15) && platform::PathExists(CaminhoDados(decl.file_name))) return true;
  return ConverteTabela(14, decl, true, [&](Tabela& cnpj, Registro& registro) {
    if (EmBranco(registro.Clipped(kCnpjExtra4)) || registro.Integer(kCnpjByte3) == 1) {
      return Passo::kMantem;
    }
    if (!registro.SetInteger(kCnpjByte3, 1)) {
      FalhaTamanho(14, kCnpjByte3, cnpj.current_record_number(), cnpj);
      return Passo::kFalhou;
    }
    return Passo::kGrava;
  });
}

// The simplified DANFE configurations get their new names.
bool Conversoes::Conversao17() {
  return ConverteTabela(17, dictionary::DeclaracaoConfig(), true,
                        [&](Tabela& config, Registro& registro) {
    const std::string nome = registro.Clipped(kConfigNome);
    std::string_view novo;
    if (nome == t::kDanfeSimplificado) novo = t::kDanfeSimplificadoNovo;
    if (nome == t::kDanfeSimplificadoCifrao) novo = t::kDanfeSimplificadoBarra;
    if (novo.empty()) return Passo::kMantem;
    return DefineTexto(17, config, registro, kConfigNome, novo) ? Passo::kGrava : Passo::kFalhou;
  });
}

// Export configurations get a name when they have none, and the
// accountant's address becomes the first of their mail records.
bool Conversoes::Conversao18() {
  const tables::TableDecl& decl_x = dictionary::DeclaracaoConfigX();
  const tables::TableDecl& decl_mail = dictionary::DeclaracaoConfigXMail();
  const std::string caminho_x = CaminhoDados(decl_x.file_name);
  if (!platform::PathExists(caminho_x)) return MarcaFeita(18);
  Tabela exportacoes(util_.env().files);
  Tabela emails(util_.env().files);
  Desfaz desfaz_exportacoes(exportacoes);
  Desfaz desfaz_emails(emails);
  if (!AbreTabela(18, exportacoes, decl_x, caminho_x) ||
      !AbreTabela(18, emails, decl_mail, CaminhoDados(decl_mail.file_name))) {
    return false;
  }
  const bool ok = Percorre(18, exportacoes, [&](Registro& registro) {
    Passo passo = Passo::kMantem;
    if (EmBranco(registro.Clipped(kXNome))) {
      const std::string nome = t::kNomeExportacao + std::to_string(registro.Integer(kXId));
      if (!DefineTexto(18, exportacoes, registro, kXNome, nome)) return Passo::kFalhou;
      passo = Passo::kGrava;
    }
    if (!EmBranco(registro.Clipped(kXEmail)) && !CopiaEmail(emails, registro)) {
      return Passo::kFalhou;
    }
    return passo;
  });
  // Mail records first: a second run finds them and adds none twice.
  return ok && ConfirmaTabela(18, emails) && ConfirmaTabela(18, exportacoes) && MarcaFeita(18);
}

bool Conversoes::CopiaEmail(Tabela& emails, const Registro& exportacao) {
  Registro email(*emails.decl());
  if (!email.SetInteger(kMailId, exportacao.Integer(kXId))) {
    return FalhaTamanho(18, kMailId, emails.current_record_number(), emails);
  }
  if (!DefineTexto(18, emails, email, kMailEmail, exportacao.Clipped(kXEmail)) ||
      !DefineTexto(18, emails, email, kMailConfirmado, exportacao.Clipped(kXConfirmado))) {
    return false;
  }
  Registro existente = email;
  if (emails.Get(kMailChave, &existente)) return true;
  if (emails.error().number != tables::kRecordNotFound) return FalhaTabela(18, t::kLer, emails);
  if (!emails.Add(email)) return FalhaTabela(18, t::kGravar, emails);
  return true;
}

// Pieces 8 and 9 of EXTRA3 move into pieces 3 and 4 of EXTRA5; pieces 6 to
// 11 of EXTRA3 and the dates and times of EXTRA5 (1, 2, 5, 6) are cleared.
// Without the table it waits.
bool Conversoes::Conversao21() {
  return ConverteTabela(21, dictionary::DeclaracaoConfigCNPJ(), false,
                        [&](Tabela& cnpj, Registro& registro) {
    const std::string extra3_antes = registro.Clipped(kCnpjExtra3);
    const std::string extra5_antes = registro.Clipped(kCnpjExtra5);
    // Moved already (by a run whose mark was lost): pieces 8 and 9 are gone
    // and 3 and 4 hold their numbers. Moving again would put the defaults
    // over them and clear what was written since.
    if (EmBranco(text::Campo(extra3_antes, 8)) &&
        EmBranco(text::Campo(extra3_antes, 9)) &&
        EhNumero(text::Campo(extra5_antes, 3)) &&
        EhNumero(text::Campo(extra5_antes, 4))) {
      return Passo::kMantem;
    }
    const std::int64_t peca8 = NumeroDoCampo(extra3_antes, 8, "1");
    const std::int64_t peca9 = NumeroDoCampo(extra3_antes, 9, "1");
    std::string extra3 = extra3_antes;
    for (int n = 6; n <= 11; ++n) text::DefineCampo(extra3, n, "");
    std::string extra5 = extra5_antes;
    for (int n : {1, 2, 5, 6}) text::DefineCampo(extra5, n, "");
    text::DefineCampo(extra5, 3, std::to_string(peca8));
    text::DefineCampo(extra5, 4, std::to_string(peca9));
    if (extra3 == extra3_antes && extra5 == extra5_antes) return Passo::kMantem;
    if (!DefineTexto(21, cnpj, registro, kCnpjExtra3, extra3) ||
        !DefineTexto(21, cnpj, registro, kCnpjExtra5, extra5)) {
      return Passo::kFalhou;
    }
    return Passo::kGrava;
  });
}

}  // namespace installation
