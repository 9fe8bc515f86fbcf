// Signed component lists: the public keys this installation trusts, and the
// rule a list (and Skyfetch's own archive) must pass before anything of its
// version is staged or installed. A list is signed by the maker with a
// minisign key, in a signature file beside it (name + ".minisig") whose
// trusted comment names what was signed: "skyfetch <label> <v>.<r>.<c>".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/minisign.h"

namespace updater {

inline constexpr char kExtensaoAssinatura[] = ".minisig";

struct ChavesConfiaveis {
  std::vector<platform::minisign::PublicKey> chaves;
  // What was given for a key but is none, as given.
  std::vector<std::string> ignoradas;
};

// The environment's SKYFETCH_CHAVES (keys separated by spaces, tabs or line
// ends), else "skyfetch.ini" in the system folder, [Assinatura] Chave1 ...
// Chave9.
ChavesConfiaveis LeChavesConfiaveis(const std::string& pasta_sistema);

// "skyfetch <label> <v>.<r>.<c>": the trusted comment of what is signed.
std::string ComentarioConfiavel(std::string_view label, int versao, int release, int compilacao);

// Checks data against the text of its signature file: "" when a trusted key
// signed exactly these bytes with the expected trusted comment, else why not
// (for the log).
std::string VerificaAssinatura(std::string_view dados, std::string_view assinatura,
                               std::string_view comentario_esperado,
                               const std::vector<platform::minisign::PublicKey>& chaves);

}  // namespace updater
