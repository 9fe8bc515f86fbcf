// Plausible fiscal documents for demos, tests and benchmarks: NF-e with
// valid access keys and CNPJs, dated in a given month, with their items,
// situation, XML and information records. The same seed gives the same
// documents.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tables/record.h"

namespace tpsfix {

// The 14 digits of a CNPJ: base (12 digits) followed by its two check digits.
std::string CnpjComDigitos(std::string_view base);

struct ItemDocumento {
  std::string codigo;       // CPROD
  std::string descricao;    // XPROD
  std::string ncm;
  std::int64_t quantidade;  // in ten-thousandths
  std::int64_t unitario;    // in ten-thousandths of a real
  std::int64_t total;       // in cents
};

struct Empresa {
  std::string cnpj;
  std::string nome;
  std::string municipio;   // IBGE code, 7 digits
  std::string cidade;
  std::string uf;          // "SP"
  std::string codigo_uf;   // "35"
  std::string cep;
};

struct Documento {
  std::string chave;        // 44 digits
  std::int32_t numero = 0;  // nNF
  std::string codigo;       // cNF, 8 digits
  std::int32_t emissao = 0; // day number in the month asked for
  std::int32_t hora = 0;    // time value
  Empresa emitente;
  Empresa destinatario;
  std::vector<ItemDocumento> itens;
  std::int64_t total_produtos = 0;  // cents
  std::int64_t icms = 0;            // cents
  std::string protocolo;            // 15 digits
};

class GeradorDocumentos {
 public:
  explicit GeradorDocumentos(std::uint64_t semente);

  // The numero-th NF-e (from 1) of the month: its access key carries the
  // year and month, the issuer's CNPJ, model 55, series 1 and numero. It is
  // dated up to ultimo_dia of the month (0: the month's last day).
  Documento Novo(int ano, int mes, std::int32_t numero, int ultimo_dia = 0);

  // Fill a record of the table from the document. Each returns false with
  // the record's error when a value does not fit (a fault of this code).
  static bool PreencheNFe(const Documento& doc, tables::Record* record);
  static bool PreencheProd(const Documento& doc, int item, tables::Record* record);
  static bool PreencheNFeSit(const Documento& doc, tables::Record* record);
  static bool PreencheNFeXML(const Documento& doc, tables::Record* record);
  static bool PreencheNFeInfo(const Documento& doc, tables::Record* record);

 private:
  Empresa NovaEmpresa();
  std::string Digitos(int quantos);

  std::mt19937_64 aleatorio_;
  std::vector<Empresa> emitentes_;
  std::vector<Empresa> destinatarios_;
};

}  // namespace tpsfix
