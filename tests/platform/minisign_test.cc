// Signatures against the minisign tool itself, both ways, and what must
// never be taken for a signature or a key.
#include "platform/minisign.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace platform::minisign {
namespace {

using platform::testing::TempFolder;

#ifndef _WIN32
// Reads a whole file as bytes; a file that cannot be opened gives an empty string rather than an
// error, so a missing file only shows up when parsing what was read fails.
std::string Le(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces any existing file; the unnamed stream is closed at the end of this statement, so the
// file is complete before the caller reads it or runs the tool on it.
void Escreve(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Discards the command's output and returns std::system's raw status, which is zero only when the
// shell and the command succeeded, so callers compare it with 0.
int Roda(const std::string& comando) { return std::system((comando + " >/dev/null 2>&1").c_str()); }
#endif

// A key and a signature the minisign tool made: the same bytes verify on
// every system this runs on, without the tool.
TEST(MinisignVectorTest, ASignatureOfTheToolVerifiesAndAnyChangeIsCaught) {
  // A fixed vector needs no tool: only the parser and verifier are exercised, and the key id
  // parsed from the base64 line must print as the same hex text the untrusted comment shows.
  const auto chave = ReadPublicKey(
      "untrusted comment: minisign public key 1DDF5992FF1EE2A5\n"
      "RWSl4h7/klnfHYp4j7Yufx+BotFA+ch4WbXHSryDpLyFd5KJ8zSpmWh3\n");
  ASSERT_TRUE(chave.ok()) << chave.status().text();
  EXPECT_EQ(KeyIdText(chave->key_id), "1DDF5992FF1EE2A5");
  const auto assinatura = ReadSignature(
      "untrusted comment: signature from minisign secret key\n"
      "RUSl4h7/klnfHR/6lldMIdS7qK0fmPDi5TnBPuM8uIyT07YD4haUUWbKTQFCdbQyivv/Dj6BXFMET9onBMXfkkYXqkHF0+cgeQU=\n"
      "trusted comment: skyfetch merivault 2.5.15\n"
      "+C7a5yzRgcyQoyihlQzUU6xP1gbAeVJHKQndgDh0ByOSP2fQbNj5z7vY36hleyLRw48qYpNQVbG+QXqBdTCsDg==\n");
  ASSERT_TRUE(assinatura.ok()) << assinatura.status().text();
  const std::string dados = "<componentes versao=\"2.5.15\"/>\n";
  // The three failures are kept apart: changed data gives kBadSignature, the right data with a
  // changed trusted comment gives kBadTrustedComment, and an empty list of trusted keys gives
  // kUnknownKey even though the signature itself is good.
  EXPECT_EQ(Verify(*assinatura, dados, {*chave}), Verdict::kValid);
  EXPECT_EQ(Verify(*assinatura, "<componentes versao=\"2.5.16\"/>\n", {*chave}), Verdict::kBadSignature);
  Signature outro_comentario = *assinatura;
  outro_comentario.trusted_comment = "skyfetch merivault 2.5.16";
  EXPECT_EQ(Verify(outro_comentario, dados, {*chave}), Verdict::kBadTrustedComment);
  EXPECT_EQ(Verify(*assinatura, dados, {}), Verdict::kUnknownKey);
}

// What this side signs with a key of its own verifies with its public key.
TEST(MinisignVectorTest, OwnSignaturesVerify) {
  // A fresh key each run, so this checks the round trip Sign, ReadSignature, Verify rather than
  // fixed bytes; PublicKeyLine followed by ReadPublicKey also checks that the public key survives
  // its text form.
  const SecretKey chave = GenerateKey();
  const auto texto = Sign(chave, "dados", "skyfetch merivault 2.5.15");
  ASSERT_TRUE(texto.ok()) << texto.status().text();
  const auto assinatura = ReadSignature(*texto);
  ASSERT_TRUE(assinatura.ok()) << assinatura.status().text();
  const auto publica = ReadPublicKey(PublicKeyLine(PublicKeyOf(chave)));
  ASSERT_TRUE(publica.ok());
  EXPECT_EQ(Verify(*assinatura, "dados", {*publica}), Verdict::kValid);
  // One letter changed only in case is enough to fail.
  EXPECT_EQ(Verify(*assinatura, "dadoS", {*publica}), Verdict::kBadSignature);
}

#ifndef _WIN32  // the maker's signing tool is a Linux program
// Each test gets its own TempFolder holding a key pair and a data file that the tool made, and the
// tool's public key as the only trusted key.
class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v minisign >/dev/null"), 0)
        << "Debian's minisign is needed (scripts/install-deps.sh installs it)";
    ASSERT_EQ(Roda("minisign -G -W -p " + pub_ + " -s " + key_), 0);
    Escreve(dados_, "<componentes versao=\"2.5.15\"/>\n");
    auto chave = ReadPublicKey(Le(pub_));
    ASSERT_TRUE(chave.ok()) << chave.status().text();
    confiaveis_.push_back(*chave);
  }

  // pasta_ must stay declared before the path members, since their initializers use it and members
  // are built in declaration order.
  TempFolder pasta_;
  std::string pub_ = pasta_ / "chave.pub";
  std::string key_ = pasta_ / "chave.key";
  std::string dados_ = pasta_ / "imerivault.xml";
  std::vector<PublicKey> confiaveis_;
};

TEST_F(MinisignTest, SignaturesOfTheToolVerifyAndAnyChangeIsCaught) {
  for (const char* formato : {"", " -l"}) {  // prehashed, and the legacy format
    SCOPED_TRACE(formato);
    ASSERT_EQ(Roda(std::string("minisign -S") + formato + " -s " + key_ + " -m " + dados_ +
                   " -t 'skyfetch merivault 2.5.15'"),
              0);
    auto assinatura = ReadSignature(Le(dados_ + ".minisig"));
    ASSERT_TRUE(assinatura.ok()) << assinatura.status().text();
    EXPECT_EQ(assinatura->prehashed, std::string(formato).empty());
    EXPECT_EQ(assinatura->trusted_comment, "skyfetch merivault 2.5.15");
    const std::string dados = Le(dados_);
    EXPECT_EQ(Verify(*assinatura, dados, confiaveis_), Verdict::kValid);
    EXPECT_EQ(Verify(*assinatura, dados + " ", confiaveis_), Verdict::kBadSignature);
    Signature outro_comentario = *assinatura;
    outro_comentario.trusted_comment = "skyfetch merivault 2.5.16";
    EXPECT_EQ(Verify(outro_comentario, dados, confiaveis_), Verdict::kBadTrustedComment);
    EXPECT_EQ(Verify(*assinatura, dados, {}), Verdict::kUnknownKey);
  }
}

// The other direction: Sign's text is written where the tool looks for it, beside the data with
// .minisig added, and the tool must both accept it and print the trusted comment back.
TEST_F(MinisignTest, WhatWeSignTheToolVerifies) {
  auto chave = ReadSecretKey(Le(key_), "");
  ASSERT_TRUE(chave.ok()) << chave.status().text();
  EXPECT_EQ(PublicKeyOf(*chave).key, confiaveis_[0].key);
  EXPECT_EQ(PublicKeyOf(*chave).key_id, confiaveis_[0].key_id);
  auto assinatura = Sign(*chave, Le(dados_), "skyfetch merivault 2.5.15");
  ASSERT_TRUE(assinatura.ok());
  Escreve(dados_ + ".minisig", *assinatura);
  const std::string saida = pasta_ / "saida.txt";
  EXPECT_EQ(std::system(("minisign -V -p " + pub_ + " -m " + dados_ + " > " + saida).c_str()), 0);
  EXPECT_NE(Le(saida).find("Trusted comment: skyfetch merivault 2.5.15"), std::string::npos)
      << Le(saida);
  // A trusted comment holding a newline is refused, since it would break the line-by-line
  // signature format.
  EXPECT_FALSE(Sign(*chave, "x", "duas\nlinhas").ok());
}

// minisign's own encrypted key: opened with its password only (this costs
// the tool's scrypt settings, about 1 GiB and some seconds, twice).
TEST_F(MinisignTest, AnEncryptedSecretKeyOpensOnlyWithItsPassword) {
  const std::string pub = pasta_ / "cifrada.pub";
  const std::string key = pasta_ / "cifrada.key";
  // The password is piped twice because the tool asks for it and then for its confirmation.
  ASSERT_EQ(Roda("printf 'senha certa\\nsenha certa\\n' | minisign -G -p " + pub + " -s " + key),
            0);
  auto chave = ReadSecretKey(Le(key), "senha certa");
  ASSERT_TRUE(chave.ok()) << chave.status().text();
  auto publica = ReadPublicKey(Le(pub));
  ASSERT_TRUE(publica.ok());
  EXPECT_EQ(PublicKeyOf(*chave).key, publica->key);
  auto errada = ReadSecretKey(Le(key), "senha errada");
  ASSERT_FALSE(errada.ok());
  // A wrong password has its own code, kInvalidPassword, not kInvalidData.
  EXPECT_EQ(errada.status().code(), kInvalidPassword);
}

// Starts from a valid signature the tool made, split into its four lines, and damages one part per
// case; each must fail with kInvalidData, and "longo demais" pads with newlines past
// kMaxSignatureFileBytes so only the size limit can reject it.
TEST_F(MinisignTest, WhatIsNoSignatureOrKeyIsRefused) {
  ASSERT_EQ(Roda("minisign -S -s " + key_ + " -m " + dados_ + " -t 'skyfetch merivault 2.5.15'"),
            0);
  const std::string boa = Le(dados_ + ".minisig");
  std::istringstream linhas(boa);
  std::string l0, l1, l2, l3;
  std::getline(linhas, l0);
  std::getline(linhas, l1);
  std::getline(linhas, l2);
  std::getline(linhas, l3);
  struct Caso {
    const char* nome;
    std::string texto;
  };
  const Caso casos[] = {
      {"vazio", ""},
      {"três linhas", l0 + "\n" + l1 + "\n" + l2 + "\n"},
      {"sem comentário não confiável", "x\n" + l1 + "\n" + l2 + "\n" + l3 + "\n"},
      {"base64 inválido", l0 + "\n" + l1.substr(0, 10) + "!!" + l1.substr(12) + "\n" + l2 + "\n" +
                              l3 + "\n"},
      {"assinatura curta", l0 + "\n" + l1.substr(0, 40) + "\n" + l2 + "\n" + l3 + "\n"},
      {"algoritmo desconhecido", l0 + "\nRXg" + l1.substr(3) + "\n" + l2 + "\n" + l3 + "\n"},
      {"sem comentário confiável", l0 + "\n" + l1 + "\nx\n" + l3 + "\n"},
      {"assinatura global curta", l0 + "\n" + l1 + "\n" + l2 + "\nAAAA\n"},
      {"linha a mais", boa + "outra\n"},
      {"longo demais", boa + std::string(kMaxSignatureFileBytes, '\n')},
  };
  for (const Caso& caso : casos) {
    const auto lida = ReadSignature(caso.texto);
    EXPECT_FALSE(lida.ok()) << caso.nome;
    if (!lida.ok()) EXPECT_EQ(lida.status().code(), kInvalidData) << caso.nome;
  }
  // The undamaged text must still parse, so each failure above comes from its own change.
  EXPECT_TRUE(ReadSignature(boa).ok());

  // The public key reader refuses an empty text, a bare prefix, a signature line, an oversized
  // line and a secret key file; the secret key reader likewise refuses a public key file.
  for (const std::string chave :
       {std::string(), std::string("RWQ"), l1, std::string(5000, 'A'), Le(key_)}) {
    EXPECT_FALSE(ReadPublicKey(chave).ok()) << chave.substr(0, 20);
  }
  EXPECT_FALSE(ReadSecretKey(Le(pub_), "").ok());
}
#endif

}  // namespace
}  // namespace platform::minisign
