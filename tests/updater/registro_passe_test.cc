/*
 * Round-trips the pass record through TextoRegistroPasse and LeRegistroPasse. Also checks that any
 * text which is not a whole, well-formed record reads as no record. Exemplo supplies paths holding
 * blanks, tabs, line ends and percent signs so the escaping is exercised, and EsperaIgual compares
 * every field of every copy.
 */
#include "updater/registro_passe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace updater {
namespace {

// One copy of each action. Only the replacement has a kept file, since the reading side rejects a
// replacement without one and an addition with one.
RegistroPasse Exemplo() {
  RegistroPasse r;
  r.pasta_guardados = "/sis/tmp/update/substituidos/1";
  r.pastas_versao = {"/cfg/tmp/update/merivault/2/5/15", "/cfg/tmp/update/q\t%uorvist/3/1/2"};
  CopiaPasse substitui;
  substitui.acao = AcaoPasse::kSubstitui;
  substitui.destino = "/sis/a b.exe";
  substitui.fonte = "/cfg/tmp/update/merivault/2/5/15/a b.exe";
  substitui.guardado = "/sis/tmp/update/substituidos/1/1_a b.exe";
  // A size beyond the 32-bit range, so it must survive as a 64-bit number.
  substitui.tamanho = 123456789012;
  substitui.sha256 = std::string(64, 'f');
  CopiaPasse novo;
  novo.acao = AcaoPasse::kNovo;
  novo.destino = "/sis/novos/sub/linha\nquebrada%0A.dll";  // escapes must not be read twice
  novo.fonte = "/cfg/x\r.dll";
  novo.sha256 = "0%\t1";  // no digest of ours, but whatever a damaged record holds
  novo.pastas_criadas = {"/sis/novos/sub", "/sis/novos"};
  // The repeat shares the addition's paths but lists no created folders.
  CopiaPasse repete = novo;
  repete.acao = AcaoPasse::kRepete;
  repete.pastas_criadas.clear();
  r.copias = {substitui, novo, repete};
  return r;
}

// The ASSERT on the copy count stops the loop before it indexes past the shorter list.
void EsperaIgual(const RegistroPasse& a, const RegistroPasse& b) {
  EXPECT_EQ(a.pasta_guardados, b.pasta_guardados);
  EXPECT_EQ(a.pastas_versao, b.pastas_versao);
  ASSERT_EQ(a.copias.size(), b.copias.size());
  for (std::size_t i = 0; i < a.copias.size(); ++i) {
    EXPECT_EQ(a.copias[i].acao, b.copias[i].acao) << i;
    EXPECT_EQ(a.copias[i].destino, b.copias[i].destino) << i;
    EXPECT_EQ(a.copias[i].fonte, b.copias[i].fonte) << i;
    EXPECT_EQ(a.copias[i].guardado, b.copias[i].guardado) << i;
    EXPECT_EQ(a.copias[i].tamanho, b.copias[i].tamanho) << i;
    EXPECT_EQ(a.copias[i].sha256, b.copias[i].sha256) << i;
    EXPECT_EQ(a.copias[i].pastas_criadas, b.copias[i].pastas_criadas) << i;
  }
}

TEST(RegistroPasseTest, ARecordReadsBackAsItWasWrittenWhateverThePathsHold) {
  const RegistroPasse r = Exemplo();
  const std::string texto = TextoRegistroPasse(r);
  // One item a line: a line end in a path must not start another.
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 8);
  const std::optional<RegistroPasse> lido = LeRegistroPasse(texto);
  ASSERT_TRUE(lido.has_value());
  EsperaIgual(*lido, r);
}

// Each case breaks a record in one way: truncation, trailing text, a wrong header, no kept folder,
// or a copy line with a bad action, kept file, size, field count, destination, escape or line
// kind.
TEST(RegistroPasseTest, WhatIsNotAWholeRecordIsNotRead) {
  const std::string inteiro = TextoRegistroPasse(Exemplo());
  // A valid addition line: action, destination, source, empty kept file, size 3 and digest.
  const std::string copia = "copia\tnovo\t/d\t/f\t\t3\tab\n";
  const std::string cabeca = "skyfetch passe 1\nguardados\t/g\n";
  const struct {
    const char* nome;
    std::string texto;
  } casos[] = {
      {"empty", ""},
      {"cut before its end line", inteiro.substr(0, inteiro.rfind("fim"))},
      {"cut inside its end line", inteiro.substr(0, inteiro.size() - 1)},
      {"cut inside a line", inteiro.substr(0, inteiro.size() / 2)},
      {"something after the end", inteiro + "copia\n"},
      {"another header", "skyfetch passe 2\nguardados\t/g\nfim\n"},
      {"no kept folder", "skyfetch passe 1\n" + copia + "fim\n"},
      {"an unknown action", cabeca + "copia\tmove\t/d\t/f\t\t3\tab\nfim\n"},
      {"a replacement without its kept file", cabeca + "copia\tsubstitui\t/d\t/f\t\t3\tab\nfim\n"},
      {"an addition with a kept file", cabeca + "copia\tnovo\t/d\t/f\t/k\t3\tab\nfim\n"},
      {"a size that is no number", cabeca + "copia\tnovo\t/d\t/f\t\t3x\tab\nfim\n"},
      {"a negative size", cabeca + "copia\tnovo\t/d\t/f\t\t-3\tab\nfim\n"},
      {"too few fields", cabeca + "copia\tnovo\t/d\t/f\t\t3\nfim\n"},
      {"no destination", cabeca + "copia\tnovo\t\t/f\t\t3\tab\nfim\n"},
      {"a broken escape", cabeca + "copia\tnovo\t/d%4\t/f\t\t3\tab\nfim\n"},
      {"an unknown escape", cabeca + "copia\tnovo\t/d%41\t/f\t\t3\tab\nfim\n"},
      {"an unknown line", cabeca + "apaga\t/d\nfim\n"},
  };
  for (const auto& caso : casos) {
    EXPECT_FALSE(LeRegistroPasse(caso.texto).has_value()) << caso.nome;
  }
  // The same lines, whole, are read: the cases fail for their one fault.
  EXPECT_TRUE(LeRegistroPasse(cabeca + copia + "fim\n").has_value());
}

}  // namespace
}  // namespace updater
