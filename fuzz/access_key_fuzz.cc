// The access-key reader: every field of any key text (with or without the
// "*xml-" prefix), the check digit and the CNPJ/CPF helpers.
#include <string>
#include <string_view>

#include "fiscal/chave_acesso.h"
#include "fuzz_input.h"

namespace {

const char* const kCampos[] = {"ano", "mes", "mês", "emissao", "mes/ano", "cnpj",
                               "cnpj_formatado", "nf", "tpemis", "modelo", "serie",
                               "tipodocumento", "uf", "codigo", " CNPJ "};

bool AllDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view chave = fuzz::Text(data, size);
  for (const char* campo : kCampos) {
    const fiscal::CampoChave c = fiscal::CampoChaveAcesso(campo, chave);
    FUZZ_CHECK(c.ok());
  }
  // The field name is the caller's; a key's text must not be taken for one.
  const fiscal::CampoChave desconhecido = fiscal::CampoChaveAcesso(chave, "33150308370779000149550010001100931002410775");
  FUZZ_CHECK(desconhecido.ok() || desconhecido.valor.empty());

  const std::optional<int> digito = fiscal::DigitoChaveAcesso(chave);
  if (digito) FUZZ_CHECK(*digito >= 0 && *digito <= 9);
  if (fiscal::ChaveAcessoValida(chave)) {
    FUZZ_CHECK(chave.size() == 44 && AllDigits(chave) && digito == chave[43] - '0');
  }
  // A 43-digit body with its own check digit is a valid key.
  if (size >= 43 && AllDigits(chave.substr(0, 43))) {
    const std::string body(chave.substr(0, 43));
    const std::optional<int> d = fiscal::DigitoChaveAcesso(body);
    FUZZ_CHECK(d.has_value());
    FUZZ_CHECK(fiscal::ChaveAcessoValida(body + static_cast<char>('0' + *d)));
  }
  (void)fiscal::CnpjValido(chave);
  (void)fiscal::CpfValido(chave);
  (void)fiscal::SiglaUf(chave);
  const std::string formatado = fiscal::FormataCnpjCpf(chave);
  FUZZ_CHECK(fiscal::FormataCnpjCpf(formatado) == formatado);
  return 0;
}
