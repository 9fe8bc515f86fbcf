/*
 * Generates demo NF-e from a std::mt19937_64 seeded at construction. The constructor draws a pool
 * of issuers and a pool of recipients once. Each Novo then draws one document from them: a date in
 * the month, a time, 1 to 3 items from a fixed product list, totals, ICMS, a protocol, and an
 * access key with its check digit. The static Preenche functions copy one document into a record
 * of the NFe, Prod, NFeSit, NFeXML or NFeInfo table. Every draw advances the same engine, so a
 * document depends on the seed and on all earlier calls.
 */
#include "tpsfix/gerador_documentos.h"

#include <cstdio>

#include "platform/clock.h"
#include "fiscal/chave_acesso.h"

namespace tpsfix {
namespace {

// municipio is the 7-digit IBGE code; codigo_uf holds the 2 digits that open the access key of an
// issuer from that city.
struct Cidade {
  const char* nome;
  const char* municipio;
  const char* uf;
  const char* codigo_uf;
  const char* cep;
};

constexpr Cidade kCidades[] = {
    {"São Paulo", "3550308", "SP", "35", "01310-100"},
    {"Campinas", "3509502", "SP", "35", "13010-001"},
    {"Rio de Janeiro", "3304557", "RJ", "33", "20040-002"},
    {"Belo Horizonte", "3106200", "MG", "31", "30130-003"},
    {"Curitiba", "4106902", "PR", "41", "80010-000"},
    {"Porto Alegre", "4314902", "RS", "43", "90010-150"},
    {"Florianópolis", "4205407", "SC", "42", "88010-400"},
    {"Salvador", "2927408", "BA", "29", "40020-000"},
    {"Recife", "2611606", "PE", "26", "50030-230"},
    {"Goiânia", "5208707", "GO", "52", "74003-010"},
};

constexpr const char* kRamos[] = {"Comercial", "Distribuidora", "Indústria", "Atacadista",
                                  "Transportes", "Papelaria", "Materiais Elétricos"};
constexpr const char* kSobrenomes[] = {"Almeida", "Oliveira", "Souza", "Ferreira", "Conceição",
                                       "Araújo", "Pereira", "Barbosa"};
constexpr const char* kFormas[] = {"Ltda", "S.A.", "ME", "EIRELI"};

struct Produto {
  const char* descricao;
  const char* ncm;
  std::int64_t preco;  // ten-thousandths of a real
};

// Prices are in ten-thousandths, so 25000 is 2.50 reais; a product's position in this array gives
// its code.
constexpr Produto kProdutos[] = {
    {"Caneta esferográfica azul", "96081000", 25000},
    {"Papel sulfite A4 500 folhas", "48025610", 289000},
    {"Cabo elétrico flexível 2,5 mm 100 m", "85444900", 2499000},
    {"Parafuso sextavado 8 mm (cento)", "73181500", 457500},
    {"Café torrado e moído 500 g", "09012100", 189900},
    {"Detergente neutro 5 L", "34022000", 329000},
    {"Lâmpada LED 9 W", "85395000", 129900},
    {"Cadeira de escritório giratória", "94013000", 6499000},
};

// These are the sizes of the pools the constructor draws. Changing them shifts every later draw,
// so a seed no longer gives the same documents.
constexpr int kEmitentes = 6;
constexpr int kDestinatarios = 20;

// Cents as "123.45".
std::string Reais(std::int64_t centavos) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%lld.%02lld", static_cast<long long>(centavos / 100),
                static_cast<long long>(centavos % 100));
  return texto;
}

// Ten-thousandths as "1.2345".
std::string DecimaisQuatro(std::int64_t valor) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%lld.%04lld", static_cast<long long>(valor / 10000),
                static_cast<long long>(valor % 10000));
  return texto;
}

// Treats hora - 1 as hundredths of a second since midnight: hora 2880001 gives 2880000, that is 8
// h 0 min 0 s, printed as "T08:00:00".
std::string DataHoraXml(std::int32_t dia, std::int32_t hora) {
  const platform::CivilDate data = platform::CivilFromDayNumber(dia);
  const std::int32_t centesimos = hora - 1;
  char texto[32];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d", data.year, data.month,
                data.day, centesimos / 360000, centesimos / 6000 % 60, centesimos / 100 % 60);
  return texto;
}

// Weights run 2, 3, and so on up to peso_maximo from the rightmost digit, then start again at 2; a
// remainder of 0 or 1 gives 0. For "12" with maximum 9: 2*2 + 1*3 = 7, 7 % 11 = 7, so the digit is
// 11 - 7 = 4.
int DigitoMod11(std::string_view digitos, int peso_maximo) {
  int soma = 0;
  int peso = 2;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == peso_maximo ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

std::string CnpjComDigitos(std::string_view base) {
  std::string cnpj(base);
  // The second check digit is computed over the base plus the first check digit, 13 digits, with
  // the same weights.
  cnpj += static_cast<char>('0' + DigitoMod11(cnpj, 9));
  cnpj += static_cast<char>('0' + DigitoMod11(cnpj, 9));
  return cnpj;
}

GeradorDocumentos::GeradorDocumentos(std::uint64_t semente) : aleatorio_(semente) {
  for (int i = 0; i < kEmitentes; ++i) emitentes_.push_back(NovaEmpresa());
  for (int i = 0; i < kDestinatarios; ++i) destinatarios_.push_back(NovaEmpresa());
}

std::string GeradorDocumentos::Digitos(int quantos) {
  std::string texto;
  for (int i = 0; i < quantos; ++i) texto += static_cast<char>('0' + aleatorio_() % 10);
  return texto;
}

Empresa GeradorDocumentos::NovaEmpresa() {
  // One draw picks the city, eight draws make the CNPJ base, then three draws pick the branch,
  // surname and legal form.
  const Cidade& cidade = kCidades[aleatorio_() % std::size(kCidades)];
  Empresa empresa;
  // Eight random digits and "0001" make the 12-digit base, so the CNPJ has 14 digits.
  empresa.cnpj = CnpjComDigitos(Digitos(8) + "0001");
  empresa.nome = std::string(kRamos[aleatorio_() % std::size(kRamos)]) + " " +
                 kSobrenomes[aleatorio_() % std::size(kSobrenomes)] + " " +
                 kFormas[aleatorio_() % std::size(kFormas)];
  empresa.municipio = cidade.municipio;
  empresa.cidade = cidade.nome;
  empresa.uf = cidade.uf;
  empresa.codigo_uf = cidade.codigo_uf;
  empresa.cep = cidade.cep;
  return empresa;
}

Documento GeradorDocumentos::Novo(int ano, int mes, std::int32_t numero, int ultimo_dia) {
  Documento doc;
  doc.numero = numero;
  doc.emitente = emitentes_[aleatorio_() % emitentes_.size()];
  doc.destinatario = destinatarios_[aleatorio_() % destinatarios_.size()];
  // Counts the month's days: starting from 28, it steps up while DayNumber of the next day is
  // positive, never past 31.
  int dias = 28;
  while (dias < 31 && platform::DayNumber(ano, mes, dias + 1) > 0) ++dias;
  // ultimo_dia caps the range only when it is positive and below the month's length; 0 keeps the
  // whole month.
  if (ultimo_dia > 0 && ultimo_dia < dias) dias = ultimo_dia;
  doc.emissao = platform::DayNumber(ano, mes, 1 + static_cast<int>(aleatorio_() % dias));
  // The issue time falls between 8:00:00 and 17:59:59.
  doc.hora = platform::TimeValue(8 + static_cast<int>(aleatorio_() % 10),
                                 static_cast<int>(aleatorio_() % 60),
                                 static_cast<int>(aleatorio_() % 60));
  doc.codigo = Digitos(8);
  // One to three items, each product drawn independently, so a product can repeat within a
  // document.
  const int itens = 1 + static_cast<int>(aleatorio_() % 3);
  for (int i = 0; i < itens; ++i) {
    const Produto& produto = kProdutos[aleatorio_() % std::size(kProdutos)];
    ItemDocumento item;
    // The code comes from the product's index: the third product (index 2) gives "P1002".
    item.codigo = "P" + std::to_string(1000 + (&produto - kProdutos));
    item.descricao = produto.descricao;
    item.ncm = produto.ncm;
    // Whole units from 1 to 50 stored in ten-thousandths, so quantidade / 10000 below loses
    // nothing.
    item.quantidade = (1 + static_cast<std::int64_t>(aleatorio_() % 50)) * 10000;
    item.unitario = produto.preco;
    // quantity x price in ten-thousandths squared: to cents, rounded.
    item.total = (item.quantidade / 10000 * item.unitario + 50) / 100;
    doc.total_produtos += item.total;
    doc.itens.push_back(item);
  }
  // ICMS is 18% of the products' total, rounded to the cent: a total of 750 gives (13500 + 50) /
  // 100 = 135.
  doc.icms = (doc.total_produtos * 18 + 50) / 100;
  // The first digit of the issuer's UF code plus 14 random digits make the 15-digit protocol.
  doc.protocolo = doc.emitente.codigo_uf.substr(0, 1) + Digitos(14);

  char ano_mes[8];
  std::snprintf(ano_mes, sizeof ano_mes, "%02d%02d", ano % 100, mes);
  char numero_texto[16];
  std::snprintf(numero_texto, sizeof numero_texto, "%09d", numero);
  // The key is 2 (cUF) + 4 (YYMM) + 14 (CNPJ) + 2 (model 55) + 3 (series 001) + 9 (number) + 1
  // (emission type) + 8 (cNF) = 43 digits; the check digit makes 44.
  const std::string sem_digito = doc.emitente.codigo_uf + ano_mes + doc.emitente.cnpj + "55" +
                                 "001" + numero_texto + "1" + doc.codigo;
  // When DigitoChaveAcesso gives no value, 0 is appended as the check digit.
  doc.chave = sem_digito + std::to_string(fiscal::DigitoChaveAcesso(sem_digito).value_or(0));
  return doc;
}

// Fills the record in one && chain: the first setter that fails stops it, leaving the record
// partly filled and carrying that setter's error. CDV is the key's 44th digit, and VBC, VPROD and
// VNF all carry the products' total.
bool GeradorDocumentos::PreencheNFe(const Documento& doc, tables::Record* r) {
  r->Clear();
  const std::string xml_data = DataHoraXml(doc.emissao, doc.hora);
  return r->SetText("NFE:CHAVEACESSO", doc.chave) && r->SetText("NFE:CUF", doc.emitente.codigo_uf) &&
         r->SetText("NFE:CNF", doc.codigo) && r->SetText("NFE:NATOP", "Venda de mercadoria") &&
         r->SetText("NFE:INDPAG", "0") && r->SetText("NFE:MOD", "55") &&
         r->SetText("NFE:SERIE", "1") && r->SetInteger("NFE:NNF", doc.numero) &&
         r->SetInteger("NFE:DEMI", doc.emissao) && r->SetInteger("NFE:DSAIENT", doc.emissao) &&
         r->SetInteger("NFE:HORASAIDA", doc.hora) && r->SetText("NFE:TPNF", "1") &&
         r->SetText("NFE:CMUNFG", doc.emitente.municipio) && r->SetText("NFE:TPIMP", "1") &&
         r->SetText("NFE:TPEMIS", "1") && r->SetText("NFE:CDV", doc.chave.substr(43)) &&
         r->SetText("NFE:TPAMB", "1") && r->SetText("NFE:FINNFE", "1") &&
         r->SetText("NFE:PROCEMI", "0") && r->SetText("NFE:VERPROC", "4.00") &&
         r->SetText("NFE:EMIT:CNPJ", doc.emitente.cnpj) &&
         r->SetText("NFE:EMIT:XNOME", doc.emitente.nome) &&
         r->SetText("NFE:EMIT:CMUN", doc.emitente.municipio) &&
         r->SetText("NFE:EMIT:XMUN", doc.emitente.cidade) &&
         r->SetText("NFE:EMIT:UF", doc.emitente.uf) && r->SetText("NFE:EMIT:CEP", doc.emitente.cep) &&
         r->SetText("NFE:EMIT:CPAIS", "1058") && r->SetText("NFE:EMIT:XPAIS", "Brasil") &&
         r->SetText("NFE:DEST:CNPJ", doc.destinatario.cnpj) &&
         r->SetText("NFE:DEST:XNOME", doc.destinatario.nome) &&
         r->SetText("NFE:DEST:CMUN", doc.destinatario.municipio) &&
         r->SetText("NFE:DEST:XMUN", doc.destinatario.cidade) &&
         r->SetText("NFE:DEST:UF", doc.destinatario.uf) &&
         r->SetText("NFE:DEST:CEP", doc.destinatario.cep) &&
         r->SetText("NFE:VBC", Reais(doc.total_produtos)) && r->SetText("NFE:VICMS", Reais(doc.icms)) &&
         r->SetText("NFE:VPROD", Reais(doc.total_produtos)) &&
         r->SetText("NFE:VNF", Reais(doc.total_produtos)) &&
         r->SetText("NFE:TRANSP:MODFRETE", "0") && r->SetText("NFE:INFPROT:TPAMB", "1") &&
         r->SetText("NFE:INFPROT:VERAPLIC", "SVRS202401") &&
         r->SetText("NFE:INFPROT:CHNFE", doc.chave) &&
         r->SetText("NFE:INFPROT:DHRECBTO", xml_data) &&
         r->SetText("NFE:INFPROT:NPROT", doc.protocolo) &&
         r->SetText("NFE:INFPROT:CSTAT", "100") &&
         r->SetText("NFE:INFPROT:XMOTIVO", "Autorizado o uso da NF-e") &&
         r->SetText("NFE:INFCPL", "Documento emitido por ME ou EPP optante pelo Simples Nacional. "
                                  "Pedido " + std::to_string(doc.numero) + ".");
}

// item is a 0-based index below doc.itens.size(), and NITEM numbers it from 1. Item ICMS is
// rounded per item, so the items' sum can differ by cents from the document's icms.
bool GeradorDocumentos::PreencheProd(const Documento& doc, int item, tables::Record* r) {
  r->Clear();
  const ItemDocumento& i = doc.itens[item];
  return r->SetText("PROD:CHAVEACESSO", doc.chave) && r->SetInteger("PROD:NITEM", item + 1) &&
         r->SetText("PROD:CPROD", i.codigo) && r->SetText("PROD:XPROD", i.descricao) &&
         r->SetText("PROD:NCM", i.ncm) && r->SetText("PROD:CFOP", "5102") &&
         r->SetText("PROD:UCOM", "UN") && r->SetText("PROD:QCOM", DecimaisQuatro(i.quantidade)) &&
         r->SetText("PROD:VUNCOM", DecimaisQuatro(i.unitario)) &&
         r->SetText("PROD:VPROD", Reais(i.total)) && r->SetText("PROD:UTRIB", "UN") &&
         r->SetText("PROD:QTRIB", DecimaisQuatro(i.quantidade)) &&
         r->SetText("PROD:VUNTRIB", DecimaisQuatro(i.unitario)) &&
         r->SetText("PROD:ICMS:ORIG", "0") && r->SetText("PROD:ICMS:CST", "00") &&
         r->SetText("PROD:ICMS:VBC", Reais(i.total)) && r->SetText("PROD:ICMS:PICMS", "18.00") &&
         r->SetText("PROD:ICMS:VICMS", Reais((i.total * 18 + 50) / 100));
}

// Every document is recorded as authorized, on its issue date and time.
bool GeradorDocumentos::PreencheNFeSit(const Documento& doc, tables::Record* r) {
  r->Clear();
  return r->SetText("NFESIT:CHAVEACESSO", doc.chave) && r->SetText("NFESIT:AMBITO", "1") &&
         r->SetInteger("NFESIT:DATASITUACAO", doc.emissao) && r->SetInteger("NFESIT:HORA", doc.hora) &&
         r->SetText("NFESIT:SITUACAO", "Autorizada") && r->SetText("NFESIT:USUARIO", "DEMO");
}

bool GeradorDocumentos::PreencheNFeXML(const Documento& doc, tables::Record* r) {
  r->Clear();
  // Builds a minimal procNFe from the same key, number, date, CNPJs and total as the NFe record.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe" +
      doc.chave + "\"><ide><nNF>" + std::to_string(doc.numero) + "</nNF><dhEmi>" +
      DataHoraXml(doc.emissao, doc.hora) + "</dhEmi></ide><emit><CNPJ>" + doc.emitente.cnpj +
      "</CNPJ></emit><dest><CNPJ>" + doc.destinatario.cnpj + "</CNPJ></dest><total><vNF>" +
      Reais(doc.total_produtos) + "</vNF></total></infNFe></NFe></nfeProc>";
  // TAMANHO is the byte length of the very string stored in ARQUIVO.
  return r->SetText("NFEXML:CHAVEACESSO", doc.chave) &&
         r->SetText("NFEXML:NOMEARQUIVOXML", doc.chave + "-procNFe.xml") &&
         r->SetInteger("NFEXML:DATAARQUIVO", doc.emissao) && r->SetInteger("NFEXML:HORA", doc.hora) &&
         r->SetInteger("NFEXML:TAMANHO", static_cast<std::int64_t>(xml.size())) &&
         r->SetText("NFEXML:ARQUIVO", xml);
}

// The situation and memorization fields both take the issue date and time.
bool GeradorDocumentos::PreencheNFeInfo(const Documento& doc, tables::Record* r) {
  r->Clear();
  return r->SetText("NFEINFO:CHAVEACESSO", doc.chave) && r->SetText("NFEINFO:TIPODOCUMENTO", "NFe") &&
         r->SetText("NFEINFO:ORIGEMDOCUMENTO", "Demonstração") && r->SetText("NFEINFO:CRT", "1") &&
         r->SetText("NFEINFO:CFOP", "5102") && r->SetText("NFEINFO:SITUACAO", "Autorizada") &&
         r->SetInteger("NFEINFO:DATASITUACAO", doc.emissao) &&
         r->SetInteger("NFEINFO:HORASITUACAO", doc.hora) &&
         r->SetInteger("NFEINFO:DATAMEMORIZACAO", doc.emissao) &&
         r->SetInteger("NFEINFO:HORAMEMORIZACAO", doc.hora);
}

}  // namespace tpsfix
