// A repair killed between its two renames leaves the table without its name;
// the recovery puts the repaired copy or the newest saved copy back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/catalogo.h"
#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "tables/owner_password.h"
#include "tables/repair_files.h"
#include "tpsfix/tpsfix_fixture.h"

namespace tpsfix {
namespace {

using testing::CriaNFe;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// What lies under the repaired copy's name: nothing, a whole table, or a table cut to half its
// bytes.
enum Arquivo { kNada, kInteira, kQuebrada };

struct Caso {
  const char* nome;
  bool tabela;          // the table is under its name
  Arquivo corrigida;    // what lies under the repaired copy's name
  int salvas;           // saved copies .001 .. .00N
  tables::RepairRecovery esperado;
  const char* volta;    // the file that takes the table's name ("" none)
};

// Each case builds its files in a fresh folder, runs the recovery over that folder, and checks
// what it did and which file took the table's name.
TEST(ReparoInterrompidoTest, PutsTheTableBackOnlyWhenItsNameIsEmpty) {
  const Caso casos[] = {
      {"tabela presente: a cópia reparada fica como está", true, kInteira, 1,
       tables::RepairRecovery::kNothingToDo, ""},
      {"morto entre as duas renomeações", false, kInteira, 1, tables::RepairRecovery::kFinished,
       ".tpr"},
      {"cópia reparada quebrada: volta a salva mais nova", false, kQuebrada, 2,
       tables::RepairRecovery::kUndone, ".002"},
      {"cópia reparada quebrada e nenhuma salva", false, kQuebrada, 0,
       tables::RepairRecovery::kNothingToDo, ""},
      {"nenhum reparo em curso", false, kNada, 1, tables::RepairRecovery::kNothingToDo, ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TempFolder pasta;
    const std::string tabela = pasta / "NFe.tps";
    // The seeds (1 for the table, 10 + n for saved copies, 2 for the repaired one) make each
    // file's bytes tell which file it was.
    CriaNFe(tabela, 5, 1);
    const std::string antes = ReadBytes(tabela);
    for (int n = 1; n <= caso.salvas; ++n) {
      CriaNFe(tables::SavedCopyName(tabela, n), 3, 10 + n);
    }
    const std::string corrigida = tabela + tables::kRepairedSuffix;
    if (caso.corrigida == kInteira) CriaNFe(corrigida, 4, 2);
    if (caso.corrigida == kQuebrada) {
      CriaNFe(corrigida, 4, 2);
      std::string bytes = ReadBytes(corrigida);
      // Halving the repaired copy breaks it, so the recovery passes it over for the newest saved
      // copy, .002 when there are two.
      bytes.resize(bytes.size() / 2);
      WriteBytes(corrigida, bytes);
    }
    if (!caso.tabela) {
      ASSERT_TRUE(platform::RemoveFile(tabela, platform::DefaultFileSystem()).ok());
    }
    // The bytes of the file expected to take the table's name, read before the recovery moves it.
    const std::string volta =
        std::string(caso.volta).empty() ? "" : ReadBytes(tabela + caso.volta);

    // ProcuraRotulo is passed so the recovery can find the declaration for a table it meets.
    const std::vector<tables::RepairRecoveryResult> feitos = tables::FinishInterruptedRepairs(
        pasta.path(), tables::CurrentOwnerPassword(), dictionary::ProcuraRotulo,
        platform::DefaultFileSystem());

    // Nothing done means no result, the table present or absent as before, and a present table
    // unchanged.
    if (caso.esperado == tables::RepairRecovery::kNothingToDo) {
      EXPECT_TRUE(feitos.empty());
      EXPECT_EQ(platform::PathExists(tabela), caso.tabela);
      if (caso.tabela) {
        EXPECT_TRUE(ReadBytes(tabela) == antes);
      }
      continue;
    }
    ASSERT_EQ(feitos.size(), 1u);
    EXPECT_EQ(feitos[0].outcome, caso.esperado);
    EXPECT_EQ(feitos[0].table, tabela);
    EXPECT_EQ(feitos[0].from, tabela + caso.volta);
    // The file is moved, not copied: its own name is gone, and the table now holds its bytes.
    EXPECT_FALSE(platform::PathExists(tabela + caso.volta));
    EXPECT_TRUE(ReadBytes(tabela) == volta);
  }
}

}  // namespace
}  // namespace tpsfix
