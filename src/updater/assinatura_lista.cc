/*
 * Reads the minisign public keys this installation trusts and checks a signature text against data
 * and an expected trusted comment. Keys come from SKYFETCH_CHAVES when it holds any non-blank
 * text, otherwise from the ini file. Key texts that do not parse are kept in ignoradas, not
 * dropped. VerificaAssinatura returns "" when the signature is good, otherwise a reason for the
 * log.
 */
#include "updater/assinatura_lista.h"

#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/system_info.h"
#include "text/case.h"
#include "updater/versao_propria.h"

namespace updater {
namespace {

constexpr int kChavesNoIni = 9;

// A text that is not a valid key is kept as given, so the caller can report it.
void Adiciona(std::string_view texto, ChavesConfiaveis* confiaveis) {
  auto chave = platform::minisign::ReadPublicKey(texto);
  if (chave.ok()) {
    confiaveis->chaves.push_back(*chave);
  } else {
    confiaveis->ignoradas.emplace_back(texto);
  }
}

}  // namespace

ChavesConfiaveis LeChavesConfiaveis(const std::string& pasta_sistema) {
  ChavesConfiaveis confiaveis;
  const std::string ambiente = platform::GetEnv("SKYFETCH_CHAVES");
  std::size_t inicio = ambiente.find_first_not_of(" \t\r\n");
  // A variable of only blanks counts as unset. Once it holds anything, the ini is never read, even
  // if none of its keys parse.
  if (inicio != std::string::npos) {
    while (inicio != std::string::npos) {
      const std::size_t fim = ambiente.find_first_of(" \t\r\n", inicio);
      Adiciona(std::string_view(ambiente).substr(inicio, fim - inicio), &confiaveis);
      // When fim is npos, the search from npos also gives npos and the loop ends. The substr above
      // then took the rest of the text.
      inicio = ambiente.find_first_not_of(" \t\r\n", fim);
    }
    return confiaveis;
  }
  const std::string ini = platform::JoinPath(pasta_sistema, "skyfetch.ini");
  for (int n = 1; n <= kChavesNoIni; ++n) {
    const std::string valor = platform::IniRead(ini, "Assinatura", "Chave" + std::to_string(n));
    // A blank ChaveN is skipped, so gaps among Chave1..Chave9 are allowed.
    if (!valor.empty()) Adiciona(valor, &confiaveis);
  }
  return confiaveis;
}

std::string ComentarioConfiavel(std::string_view label, int versao, int release, int compilacao) {
  return "skyfetch " + std::string(label) + " " + VersaoTexto(versao, release, compilacao);
}

std::string VerificaAssinatura(std::string_view dados, std::string_view assinatura,
                               std::string_view comentario_esperado,
                               const std::vector<platform::minisign::PublicKey>& chaves) {
  const auto lida = platform::minisign::ReadSignature(assinatura);
  if (!lida.ok()) return "assinatura ilegível: " + lida.status().text();
  const platform::minisign::Verdict veredito = platform::minisign::Verify(*lida, dados, chaves);
  // The reason names the signature's key id, so the log shows which unknown key signed.
  if (veredito == platform::minisign::Verdict::kUnknownKey) {
    return std::string(platform::minisign::VerdictText(veredito)) + " (" +
           platform::minisign::KeyIdText(lida->key_id) + ")";
  }
  if (veredito != platform::minisign::Verdict::kValid) {
    return platform::minisign::VerdictText(veredito);
  }
  // Labels are compared as the family names its systems: without case.
  if (text::Minusculas(lida->trusted_comment) != text::Minusculas(comentario_esperado)) {
    return "assinada para \"" + lida->trusted_comment + "\", não para \"" +
           std::string(comentario_esperado) + "\"";
  }
  return "";
}

}  // namespace updater
