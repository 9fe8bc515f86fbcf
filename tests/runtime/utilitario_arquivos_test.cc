// Shell commands, copies, deletes and the folder test of the utility object.
// Commands run for real through the system's command interpreter (sh, or
// cmd.exe on Windows) while the waits run on the fake clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_file.h"
#include "platform/file_system.h"
#include "runtime/utilitario.h"
#include "support/faulty_file_system.h"
#include "support/utilitario_fixture.h"
#include "support/test_env.h"

namespace runtime::testing {
namespace {

using namespace test_support;

using platform::JoinPath;
using platform::PathExists;
using ::testing::ElementsAre;

// One row of the command test: the command text, the result ExecutaComando should return, and the
// UltimoErro and UltimaSaida it should leave.
struct CasoComando {
  const char* comando;
  bool sucesso;
  const char* erro;
  const char* saida;
};

TEST_F(UtilitarioTest, CommandsReportExitCodeAndStandardOutput) {
  DaTempoAosProcessos();
#ifdef _WIN32
  // The output goes where the command's last part writes; lines end in CR LF.
  const CasoComando casos[] = {
      {"echo ola", true, "", "ola\r\n"},
      {"cmd /c \"echo parcial& exit 1\"", false, "Erro desconhecido", "parcial\r\n"},
      {"cmd /c \"echo so no erro 1>&2\"", true, "", ""},  // standard error is not captured
      {"cmd /c exit 3", false, "Erro desconhecido", ""},  // "3>" is no redirection
  };
#else
  // Under sh, a nonzero exit gives "Erro desconhecido" but keeps whatever was printed before the
  // exit.
  const CasoComando casos[] = {
      {"echo olá; echo segunda", true, "", "olá\nsegunda\n"},
      {"echo parcial; exit 1", false, "Erro desconhecido", "parcial\n"},
      {"echo só no erro >&2", true, "", ""},  // standard error is not captured
      {"false", false, "Erro desconhecido", ""},
  };
#endif
  for (const auto& caso : casos) {
    // An earlier error is set so the test shows that a successful command replaces it with "".
    util.DefineErro("de antes");
    EXPECT_EQ(util.ExecutaComando(caso.comando), caso.sucesso) << caso.comando;
    EXPECT_EQ(util.UltimoErro(), caso.erro) << caso.comando;
    EXPECT_EQ(util.UltimaSaida(), caso.saida) << caso.comando;
    EXPECT_TRUE(Nomes(glo.PastaTemp).empty()) << caso.comando;  // its three files are gone
  }
  // Four commands that each wait at least one fake second. The upper bound shows none of them
  // reached the thirty-second timeout seen below.
  EXPECT_GE(clock.paused_ms(), 4 * 1000);  // each polls after a whole second
  EXPECT_LT(clock.paused_ms(), 4 * 30 * 1000);
}

TEST_F(UtilitarioTest, CommandFilesAreNamedByDateTimeAndRandomNumber) {
  std::vector<std::string> vistos;
  // Each yield records the names present in the temp folder while the command runs, so short-lived
  // files are caught. The real 1 ms sleep gives the shell time to act.
  ui.set_on_yield([&] {
    for (const auto& nome : Nomes(glo.PastaTemp)) {
      if (std::find(vistos.begin(), vistos.end(), nome) == vistos.end()) vistos.push_back(nome);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  ASSERT_TRUE(util.ExecutaComando("echo x"));
  // A name is the prefix tmp-hd-, the fake clock's fixed date and time, a random number of one to
  // eight digits with no leading zero, and then .log, .ret or the command-file extension.
  const std::regex padrao(R"(tmp-hd-2026-12-11_10-20-30_[1-9][0-9]{0,7}(\.log|\.ret|)" +
                          std::string(platform::kCommandFileExtension) + ")");
  ASSERT_FALSE(vistos.empty());
  for (const auto& nome : vistos) EXPECT_TRUE(std::regex_match(nome, padrao)) << nome;
}

TEST_F(UtilitarioTest, ACommandWithoutResultTimesOutAfterThirtySeconds) {
  // The command kills its own command file's shell, so no result ever comes
  // and nothing is left running. The test waits (for real) only until the
  // shell has started.
  bool iniciou = false;
  // Up to 5000 real 1 ms sleeps, about five seconds, spent waiting for the .log file that shows
  // the shell has started.
  ui.set_on_yield([&] {
    for (int i = 0; !iniciou && i < 5000; ++i) {
      iniciou = !Nomes(glo.PastaTemp, "*.log").empty();
      if (!iniciou) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // kill -9 $$ ends the shell before it can write a .ret result, so only the timeout can end the
  // wait.
  EXPECT_FALSE(util.ExecutaComando("echo nunca; kill -9 $$"));
  EXPECT_TRUE(iniciou);
  EXPECT_EQ(util.UltimoErro(), "Timeout");
  EXPECT_EQ(util.UltimaSaida(), "");
  // Exactly 30000 ms of fake time pass, so the wait stopped at the timeout and not earlier.
  EXPECT_EQ(clock.paused_ms(), 30 * 1000);
  // The command's files are removed even after a timeout.
  EXPECT_TRUE(Nomes(glo.PastaTemp).empty());
}

TEST_F(UtilitarioTest, CommandPathsWithShellCharactersAreQuoted) {
  DaTempoAosProcessos();
#ifdef _WIN32
  // The folder name holds characters cmd.exe would otherwise interpret: a space, &, parentheses, a
  // caret, %PATH% and !.
  glo.PastaTemp = pasta / "te mp&(x)^%PATH%!";
  const char* comando = "cd";
  const char* fim = "\r\n";
#else
  // The folder name holds characters sh would otherwise interpret: a space, quotes, $(...) and a
  // backtick.
  glo.PastaTemp = pasta / "te mp'$(x)\"`";
  const char* comando = "pwd";
  const char* fim = "\n";
#endif
  ASSERT_TRUE(platform::MakeDirectory(glo.PastaTemp).ok());
  EXPECT_TRUE(util.ExecutaComando(comando)) << util.UltimoErro();
  std::string saida = util.UltimaSaida();
  // The command prints its current folder, so a match shows the command ran in the temp folder and
  // the quoting kept the name intact.
  std::string esperada = glo.PastaTemp + fim;
#ifdef _WIN32
  // cd prints backslashes, so both sides are compared with forward slashes.
  std::replace(saida.begin(), saida.end(), '\\', '/');
  std::replace(esperada.begin(), esperada.end(), '\\', '/');
#endif
  EXPECT_EQ(saida, esperada);  // runs in the temp folder
  EXPECT_TRUE(Nomes(glo.PastaTemp).empty());
}

TEST_F(UtilitarioTest, CommandOutputIsCutAt1999Characters) {
  DaTempoAosProcessos();
  std::string texto;
  // 3000 characters are written, of which the output keeps 1999.
  for (int i = 0; i < 1500; ++i) texto += "ab";
  const std::string arquivo = pasta / "longo.txt";
  ASSERT_TRUE(platform::WriteFile(arquivo, texto).ok());
#ifdef _WIN32
  const std::string comando = "type " + platform::CommandWord(arquivo);
#else
  const std::string comando = "cat " + platform::CommandWord(arquivo);
#endif
  ASSERT_TRUE(util.ExecutaComando(comando)) << util.UltimoErro();
  EXPECT_EQ(util.UltimaSaida().size(), 1999u);
  // The cut keeps the start of the output and drops the end.
  EXPECT_EQ(util.UltimaSaida().substr(0, 4), "abab");
}

TEST_F(UtilitarioTest, ACommandThatCannotBeWrittenFailsAtOnce) {
  // A missing temp folder means the command file cannot be written.
  glo.PastaTemp = pasta / "nenhuma";
  EXPECT_FALSE(util.ExecutaComando("echo x"));
  // rfind with position 0 checks that the error starts with this prefix.
  EXPECT_EQ(util.UltimoErro().rfind("Erro ao executar o comando " + glo.PastaTemp, 0), 0u)
      << util.UltimoErro();
  // No pause occurred, so there was no wait for a result.
  EXPECT_EQ(clock.paused_ms(), 0);
}

class CopiaTest : public UtilitarioTest {
 protected:
  // Each copy test starts with origem/a.txt holding "novo" and an empty destino.
  CopiaTest() {
    EXPECT_TRUE(platform::MakeDirectory(origem).ok());
    EXPECT_TRUE(platform::MakeDirectory(destino).ok());
    Escreve(JoinPath(origem, "a.txt"), "novo");
  }
  const std::string origem = pasta / "origem";
  const std::string destino = pasta / "destino";
};

TEST_F(CopiaTest, CopiesIntoANewFileCreatingItsFolders) {
  util.DefineErro("de antes");
  // @pasta_configuracao@ is replaced with the fixture folder, and the missing folders "sub
  // pasta/ç" are created.
  EXPECT_TRUE(util.CopiaArquivo("@pasta_configuracao@/origem/a.txt",
                                "@pasta_configuracao@/destino/sub pasta/ç/b.txt"));
  EXPECT_EQ(Le(destino + "/sub pasta/ç/b.txt"), "novo");
  // Only b.txt exists in the folder, so no temporary copy was left behind.
  EXPECT_THAT(Nomes(destino + "/sub pasta/ç"), ElementsAre("b.txt"));
  EXPECT_EQ(util.UltimoErro(), "");
  EXPECT_EQ(clock.paused_ms(), 0);
}

TEST_F(CopiaTest, AFolderAsDestinationReceivesTheFileUnderItsOwnName) {
  // Three spellings of one folder, including one that passes through sub/.. although sub does not
  // exist.
  for (const std::string& alvo : {destino, destino + "/", destino + "/sub/.."}) {
    ASSERT_TRUE(util.CopiaArquivo(JoinPath(origem, "a.txt"), alvo)) << alvo;
    EXPECT_EQ(Le(JoinPath(destino, "a.txt")), "novo");
    // The copied file is removed so each spelling starts from an empty destination.
    EXPECT_TRUE(platform::RemoveFile(JoinPath(destino, "a.txt"), platform::DefaultFileSystem()).ok());
  }
}

TEST_F(CopiaTest, AReadOnlyDestinationIsOverwritten) {
  const std::string alvo = JoinPath(destino, "b.txt");
  Escreve(alvo, "velho");
  ASSERT_TRUE(platform::SetReadOnly(alvo).ok());
  EXPECT_TRUE(util.CopiaArquivo(JoinPath(origem, "a.txt"), alvo)) << util.UltimoErro();
  EXPECT_EQ(Le(alvo), "novo");
  EXPECT_THAT(Nomes(destino), ElementsAre("b.txt"));
}

TEST_F(CopiaTest, AFailedCopyKeepsTheOldDestination) {
  const std::string fonte = JoinPath(origem, "sumiu.txt");
  const std::string alvo = JoinPath(destino, "b.txt");
  Escreve(alvo, "velho");
  EXPECT_FALSE(util.CopiaArquivo(fonte, alvo));
  // The message gives the code and text in quotes, "sobrepondo" because the target already exists,
  // and the attempt count.
  EXPECT_EQ(util.UltimoErro(), "Erro \"2-Arquivo origem não existe\" ao copiar (sobrepondo) " +
                                   fonte + " para " + alvo + " (após 15 tentativas)");
  EXPECT_EQ(Le(alvo), "velho");
  EXPECT_THAT(Nomes(destino), ElementsAre("b.txt"));  // no temporary copy left
  // There are fourteen 500 ms pauses between the fifteen attempts.
  EXPECT_EQ(clock.paused_ms(), 14 * 500);
}

TEST_F(CopiaTest, ACopyOntoItselfKeepsTheFile) {
  const std::string arquivo = JoinPath(origem, "a.txt");
  EXPECT_TRUE(util.CopiaArquivo(arquivo, arquivo)) << util.UltimoErro();
  EXPECT_EQ(Le(arquivo), "novo");
  EXPECT_THAT(Nomes(origem), ElementsAre("a.txt"));
}

// Whichever file call fails, and stays failing through every retry, the
// copy reports it and leaves the old destination (or none) and no temporary
// copy; a short write only makes the copy write the rest.
TEST_F(CopiaTest, AFailingFileCallKeepsTheOldDestinationWhicheverItIs) {
  using platform::testing::EveryFault;
  using platform::testing::Fault;
  using platform::testing::FaultRun;
  using platform::testing::FaultyFileSystem;
  const std::string fonte = JoinPath(origem, "grande.bin");
  // At 150 KiB the copy needs several reads and writes. The byte pattern i*7%251 makes a misplaced
  // or repeated block show up as a difference.
  std::string novo(150 * 1024, '\0');  // more than one read and write
  for (std::size_t i = 0; i < novo.size(); ++i) novo[i] = static_cast<char>(i * 7 % 251);
  Escreve(fonte, novo);
  struct Caso {
    const char* nome;
    bool existe;  // a destination "velho" is there before
  };
  for (const Caso& caso : {Caso{"sobre um arquivo", true}, Caso{"num nome novo", false}}) {
    SCOPED_TRACE(caso.nome);
    const std::string alvo = JoinPath(destino, "b.bin");
    // Resets the target before each run: it is absent, or holds "velho" when caso.existe is set.
    auto prepara = [&] {
      (void)platform::RemoveFile(alvo, platform::DefaultFileSystem());
      if (caso.existe) Escreve(alvo, "velho");
    };
    prepara();
    // A FaultyFileSystem with no fault records every file call a good copy makes. EveryFault then
    // builds one run for each recorded call and fault kind.
    FaultyFileSystem limpo;
    platform::testing::TestEnv maquina_limpa{clock, limpo};
    runtime::Utilitario com_limpo(glo, maquina_limpa, ui);
    ASSERT_TRUE(com_limpo.CopiaArquivo(fonte, alvo)) << com_limpo.UltimoErro();
    ASSERT_EQ(Le(alvo), novo);
    ASSERT_FALSE(limpo.calls().empty());
    for (const FaultRun& run : EveryFault(limpo.calls())) {
      SCOPED_TRACE(Describe(run));
      prepara();
      // from_then_on makes the chosen call and every later one fail, so the retries cannot
      // recover.
      FaultyFileSystem fs(run.call, run.fault, /*from_then_on=*/true);
      platform::testing::TestEnv maquina_falha{clock, fs};
      runtime::Utilitario com_falha(glo, maquina_falha, ui);
      const bool copiou = com_falha.CopiaArquivo(fonte, alvo);
      EXPECT_GE(fs.failed(), 1);
      // After a short write the copy writes the remainder, so it still succeeds with the full
      // content.
      if (run.fault == Fault::kShortWrite) {
        EXPECT_TRUE(copiou) << com_falha.UltimoErro();
        EXPECT_EQ(Le(alvo), novo);
      } else {
        EXPECT_FALSE(copiou);
        EXPECT_NE(com_falha.UltimoErro().find("\" ao copiar ("), std::string::npos)
            << com_falha.UltimoErro();
        if (caso.existe) {
          EXPECT_EQ(Le(alvo), "velho");
        } else {
          EXPECT_FALSE(PathExists(alvo));
        }
      }
      // b.bin is present only if it existed before or the copy succeeded, and no other file is
      // left.
      EXPECT_EQ(Nomes(destino), caso.existe || copiou ? std::vector<std::string>{"b.bin"}
                                                      : std::vector<std::string>{});
    }
  }
}

TEST_F(CopiaTest, AFullDiskEndsTheAttemptsAtOnceAndSaysSo) {
  const std::string alvo = JoinPath(destino, "b.txt");
  Escreve(alvo, "velho");
  // Every write fails as a full disk does.
  platform::testing::FaultyFileSystem cheio(1, platform::testing::Fault::kDiskFull,
                                            /*from_then_on=*/true);
  platform::testing::TestEnv env_cheio{clock, cheio};
  runtime::Utilitario copia{glo, env_cheio, ui};
  EXPECT_FALSE(copia.CopiaArquivo(JoinPath(origem, "a.txt"), alvo));
  // A full disk stops after one attempt with no pause, unlike the fifteen attempts other errors
  // get.
  EXPECT_EQ(copia.CodigoUltimaCopia(), platform::kDiskFull);
  EXPECT_NE(copia.UltimoErro().find("(após 1 tentativas)"), std::string::npos)
      << copia.UltimoErro();
  EXPECT_EQ(clock.paused_ms(), 0);
  EXPECT_EQ(Le(alvo), "velho");
  EXPECT_THAT(Nomes(destino), ElementsAre("b.txt"));
}

struct CasoPastaBloqueada {
  const char* pasta;
  bool aviso;
};

TEST_F(CopiaTest, ADestinationFolderUnderAFileFailsAndAdvisesAboutProgramFolders) {
  const std::string aviso =
      " - ATENÇÃO: O Windows não permite utilizar a base de dados em \"Arquivos de "
      "Programas\". Favor mover a base de dados para outra pasta. Se não souber como fazer "
      "entre em contato com o departamento de suporte da Corvane para conseguir ajuda em "
      "https://www.corvane.com.br/suporte, opção \"Chat online\"";
  const CasoPastaBloqueada casos[] = {
      {"Program Files", true}, {"PROGRAMFILES", true}, {"Programas", false}};
  for (const auto& caso : casos) {
    // Because a file sits where the folder should be, X cannot be created under it. The target
    // therefore does not exist, which is why the message says "sem sobrepor".
    const std::string bloqueio = pasta / caso.pasta;  // a file where a folder should be
    Escreve(bloqueio, "conteúdo");
    const std::string fonte = JoinPath(origem, "a.txt");
    const std::string alvo = bloqueio + "/X/b.txt";
    EXPECT_FALSE(util.CopiaArquivo(fonte, alvo));
    const std::string esperado = "Erro \"3-Pasta de destino não existe\" ao copiar (sem sobrepor) " +
                                 fonte + " para " + alvo + " (após 15 tentativas)";
    EXPECT_EQ(util.UltimoErro(), caso.aviso ? esperado + aviso : esperado) << caso.pasta;
    // The blocking file is left untouched.
    EXPECT_EQ(Le(bloqueio), "conteúdo");
  }
}

TEST_F(CopiaTest, ATooLongFileNameIsAnErrorAndLeavesNothingBehind) {
  // A 300-character name is too long and produces error code 206 in the message.
  const std::string alvo = JoinPath(destino, std::string(300, 'x'));
  EXPECT_FALSE(util.CopiaArquivo(JoinPath(origem, "a.txt"), alvo));
  EXPECT_NE(util.UltimoErro().find("\"206-"), std::string::npos) << util.UltimoErro();
  EXPECT_TRUE(Nomes(destino).empty());
}

TEST_F(CopiaTest, ARelativeDestinationLandsInTheCurrentFolder) {
  const std::string antes = platform::CurrentDirectory();
  // The current folder is restored before any EXPECT, so a failed check cannot leave the process
  // in destino.
  ASSERT_TRUE(platform::SetCurrentDirectory(destino).ok());
  const bool copiou = util.CopiaArquivo(JoinPath(origem, "a.txt"), "rel.txt");
  ASSERT_TRUE(platform::SetCurrentDirectory(antes).ok());
  EXPECT_TRUE(copiou) << util.UltimoErro();
  EXPECT_EQ(Le(JoinPath(destino, "rel.txt")), "novo");
}

TEST_F(CopiaTest, AMaskCopiesTheMatchingFilesOnly) {
  Escreve(JoinPath(origem, "b.TXT"), "b");
  Escreve(JoinPath(origem, "c.log"), "c");
  // The name holds a "?", yet it is still matched as a plain name by *.txt and copied.
  Escreve(JoinPath(origem, "d?.txt"), "d");  // a mask character in a real name
  ASSERT_TRUE(platform::MakeDirectory(JoinPath(origem, "e.txt")).ok());
  // *.txt matches a.txt, b.TXT and d?.txt, ignoring letter case. c.log does not match, and the
  // folder e.txt is skipped. The missing folder novos is created.
  EXPECT_TRUE(util.CopiaArquivo("@pasta_configuracao@/origem/*.txt", destino + "/novos"));
  EXPECT_EQ(util.UltimaContagem(), 3);
  EXPECT_THAT(Nomes(destino + "/novos"), ElementsAre("a.txt", "b.TXT", "d?.txt"));
  EXPECT_EQ(Le(destino + "/novos/d?.txt"), "d");
}

TEST_F(CopiaTest, AMaskMatchingNothingFailsWithoutText) {
  util.DefineErro("de antes");
  // With nothing matching, the result is false, the earlier error is cleared and the count is 0.
  EXPECT_FALSE(util.CopiaArquivos(JoinPath(origem, "*.xml"), destino));
  EXPECT_EQ(util.UltimoErro(), "");
  EXPECT_EQ(util.UltimaContagem(), 0);
}

TEST_F(CopiaTest, AMaskIntoAFileIsRefused) {
  const std::string arquivo = JoinPath(destino, "arquivo");
  Escreve(arquivo, "x");
  const std::string mascara = JoinPath(origem, "*.txt");
  // The trailing spaces of the mask are trimmed before it is quoted in the message.
  EXPECT_FALSE(util.CopiaArquivos(mascara + "  ", arquivo));
  EXPECT_EQ(util.UltimoErro(),
            "Impossível copiar " + mascara + " pois " + arquivo + " não é uma pasta, mas um arquivo");
  EXPECT_EQ(Le(arquivo), "x");
}

TEST_F(CopiaTest, AMaskStopsAtTheFirstFailedFile) {
  Escreve(JoinPath(origem, "b.txt"), "b");
  Escreve(JoinPath(origem, "c.txt"), "c");
  // A folder in the place of b.txt cannot be replaced by a file.
  ASSERT_TRUE(platform::MakeDirectory(JoinPath(destino, "b.txt")).ok());
  EXPECT_FALSE(util.CopiaArquivos(JoinPath(origem, "*.txt"), destino));
  EXPECT_EQ(util.UltimaContagem(), 1);
  EXPECT_TRUE(PathExists(JoinPath(destino, "a.txt")));
  EXPECT_FALSE(PathExists(JoinPath(destino, "c.txt")));
  EXPECT_NE(util.UltimoErro().find("(após 15 tentativas)"), std::string::npos);
}

TEST_F(UtilitarioTest, DeletingAMissingFileSucceedsAtOnce) {
  // A missing file counts as deleted, with no retries or pauses.
  EXPECT_TRUE(util.ExcluiArquivo(pasta / "nenhum.txt"));
  EXPECT_EQ(clock.paused_ms(), 0);
}

TEST_F(UtilitarioTest, DeletesReadOnlyFilesWithTrimmedPaths) {
  const std::string arquivo = pasta / "só leitura.txt";
  Escreve(arquivo, "x");
  ASSERT_TRUE(platform::SetReadOnly(arquivo).ok());
  // The path is trimmed of spaces and the newline, and the token is expanded. The read-only flag
  // does not stop the delete.
  EXPECT_TRUE(util.ExcluiArquivo(" \n@pasta_configuracao@/só leitura.txt  "));
  EXPECT_FALSE(PathExists(arquivo));
}

TEST_F(UtilitarioTest, AnUndeletableFileFailsAfterFiftyAttempts) {
  // Not even root deletes from /proc.
  EXPECT_FALSE(util.ExcluiArquivo("/proc/self/status"));
  const std::string erro = util.UltimoErro();
  EXPECT_EQ(erro.rfind("Erro ao excluir o arquivo /proc/self/status: ", 0), 0u) << erro;
  // The message ends with a number in parentheses, here 5.
  EXPECT_TRUE(erro.ends_with(" (5)")) << erro;
  // There are forty-nine 500 ms pauses between the fifty attempts.
  EXPECT_EQ(clock.paused_ms(), 49 * 500);
}

TEST_F(UtilitarioTest, DeletingAFolderFailsAtOnceAndKeepsIt) {
  const std::string sub = pasta / "sub";
  ASSERT_TRUE(platform::MakeDirectory(sub).ok());
  // A folder is not removed, and the failure comes at once without retries.
  EXPECT_FALSE(util.ExcluiArquivo(sub));
  EXPECT_TRUE(platform::IsDirectory(sub));
  EXPECT_EQ(util.UltimoErro().rfind("Erro ao excluir o arquivo " + sub + ": ", 0), 0u);
  EXPECT_EQ(clock.paused_ms(), 0);
}

TEST_F(UtilitarioTest, IsFolder) {
  Escreve(pasta / "a.txt", "a");
  // The token with a trailing slash and a path ending in "/." both count as folders.
  EXPECT_TRUE(util.EhPasta("@pasta_configuracao@/"));
  EXPECT_TRUE(util.EhPasta(glo.PastaTemp + "/."));
  util.DefineErro("");
  // A file is not a folder, yet this sets no error.
  EXPECT_FALSE(util.EhPasta(pasta / "a.txt"));
  EXPECT_EQ(util.UltimoErro(), "");
  // A missing path sets "<path> não existe", with the trailing slash dropped from the path.
  EXPECT_FALSE(util.EhPasta(pasta / "nenhuma/"));
  EXPECT_EQ(util.UltimoErro(), pasta / "nenhuma" + " não existe");
}

}  // namespace
}  // namespace runtime::testing
