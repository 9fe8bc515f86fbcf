// Fields of a 44-digit access key ("chave de acesso") read without opening the
// document, and the CNPJ/CPF and state-code helpers that go with them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fiscal {

// Result of CampoChaveAcesso. An unknown field name is a programming
// error of the caller: valor is then blank and erro holds the message with
// which the caller must end the program (exit code 1).
struct CampoChave {
  std::string valor;  // at most 100 characters
  std::string erro;   // empty when the field name is known
  bool ok() const { return erro.empty(); }
};

// The field named campo ("ano", "mes", "cnpj", "serie", "uf", ...; compared
// trimmed and without letter case, accented or not) of an access key. A key
// may carry the "*xml-" prefix of stored XML names. Keys shorter than 44
// characters, or with letters, give blank or partial fields, never an error.
// A blank key gives a blank value before the field name is looked at.
CampoChave CampoChaveAcesso(std::string_view campo, std::string_view chave);

// The stop message for an unknown field name.
std::string MensagemCampoNaoEsperado(std::string_view campo);

// Digits only, then 8 digits as 99.999.999, 11 as 999.999.999-99 and 14 as
// 99.999.999/9999-99; any other count is returned as the digits alone.
std::string FormataCnpjCpf(std::string_view texto);

// Digits only; an empty result is valid (a blank field is not flagged).
// Otherwise exactly 14 digits whose two check digits hold.
bool CnpjValido(std::string_view texto);

// Digits only; exactly 11 digits whose two check digits hold.
bool CpfValido(std::string_view texto);

// Two-letter abbreviation of an IBGE state code ("35" -> "SP"); two blanks for
// any other code.
std::string SiglaUf(std::string_view codigo);

// Check digit of an access key: modulo 11 of the first 43 digits with weights
// 2..9 repeating from the right; a remainder of 0 or 1 gives 0. The text must
// be 43 or 44 characters whose first 43 are digits; otherwise nullopt.
std::optional<int> DigitoChaveAcesso(std::string_view chave);

// 44 digits whose last one is the check digit of the first 43.
bool ChaveAcessoValida(std::string_view chave);

}  // namespace fiscal
