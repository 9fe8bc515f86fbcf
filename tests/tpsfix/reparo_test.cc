// The repair command's texts: what a failed salvage and the loss are told
// as. What the salvage reads and loses is tested with the engine.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "tables/owner_password.h"
#include "tpsfix/reparo.h"
#include "tpsfix_fixture.h"

namespace tpsfix {
namespace {

using testing::CriaNFe;
using testing::DanificaPagina;
using testing::ReadBytes;
using testing::Registros;
using testing::TempFolder;
using testing::WriteBytes;

// Every test here repairs the NFe table.
const tables::TableDecl& NFe() { return dictionary::DeclaracaoNFe(); }

class ReparoTest : public ::testing::Test {
 protected:
  // The example file the maintenance creates before it starts the tool.
  void CriaExemplo(const tables::TableDecl& decl) {
    tables::Table tabela;
    tabela.Point(decl, exemplo_);
    ASSERT_TRUE(tabela.Create()) << tabela.error().driver_text;
  }

  // All three files share the current owner password, and the keys are rebuilt after the salvage.
  OpcoesReparo Opcoes() const {
    const std::string senha = tables::CurrentOwnerPassword();
    OpcoesReparo o;
    o.origem = {origem_, senha};
    o.destino = {destino_, senha};
    o.exemplo = {exemplo_, senha};
    o.reconstroi_chaves = true;
    return o;
  }

  TempFolder pasta_;
  std::string origem_ = pasta_ / "NFe.tps";
  std::string destino_ = pasta_ / "NFe.tps.tpr";
  std::string exemplo_ = pasta_ / "NFe.tps.tpe";
};

// Two kinds of damage check that the counted loss is never lower than the true one. Either it is
// exact, or it is a part with loss_uncertain set.
TEST_F(ReparoTest, TheLossIsNeverUnderstated) {
  struct Caso {
    const char* o_que;
    int registros;
    bool cortado;  // else the records' root page (their only one) is damaged
  };
  const Caso casos[] = {
      // Nothing can be read: the repair fails, naming what the key counts.
      {"the records' only page damaged", 3, false},
      // The highest record number is cut off with the second half.
      {"cut in half", 400, true},
  };
  // The example is made once. Origin and destination are removed before each case; the results are
  // ignored because the files may not exist yet.
  CriaExemplo(NFe());
  for (const Caso& c : casos) {
    (void)platform::RemoveFile(origem_, platform::DefaultFileSystem());
    (void)platform::RemoveFile(destino_, platform::DefaultFileSystem());
    CriaNFe(origem_, c.registros);
    if (c.cortado) {
      const std::string bytes = ReadBytes(origem_);
      WriteBytes(origem_, bytes.substr(0, bytes.size() / 2));
    } else {
      // With 3 records, page 1 is the records' root page and their only one, so nothing can be
      // read.
      DanificaPagina(origem_, 1);
    }
    tables::SalvageResult r;
    std::string erro;
    const bool reparou = Repara(Opcoes(), platform::DefaultFileSystem(), &r, &erro);
    // The repair succeeds exactly when at least one record was read, and only then does the
    // destination exist.
    EXPECT_EQ(reparou, r.read > 0) << c.o_que << ": " << erro;
    EXPECT_EQ(platform::PathExists(destino_), reparou) << c.o_que;
    if (!reparou) {
      // A failed repair's message includes the loss description.
      EXPECT_NE(erro.find(DescrevePerdidos(r)), std::string::npos) << erro;
    }
    // True loss is the records created minus those written; both kinds of damage lose some.
    const std::int64_t perdidos = c.registros - r.written;
    ASSERT_GT(perdidos, 0) << c.o_que;
    // Exact, or a part of the loss with the rest said to be unknown.
    EXPECT_TRUE(r.lost() == perdidos || (r.loss_uncertain && r.lost() < perdidos))
        << c.o_que << ": " << DescrevePerdidos(r) << "; lost in truth: " << perdidos;
    // The description never claims that nothing was lost.
    EXPECT_EQ(DescrevePerdidos(r).find("perdidos: 0"), std::string::npos) << c.o_que;
    // Only the cut file has fewer pages present than the table counts, and then the message gives
    // the total page count.
    EXPECT_EQ(r.pages_present < r.pages, c.cortado) << c.o_que;
    if (c.cortado) {
      EXPECT_NE(DescrevePerdidos(r).find(" das " + std::to_string(r.pages) + " páginas"),
                std::string::npos)
          << DescrevePerdidos(r);
    }
  }
}

TEST_F(ReparoTest, AnEmptyTableIsRepairedIntoAnEmptyTable) {
  // Nothing read, and nothing lost: no failure.
  CriaNFe(origem_, 0);
  CriaExemplo(NFe());
  tables::SalvageResult r;
  std::string erro;
  ASSERT_TRUE(Repara(Opcoes(), platform::DefaultFileSystem(), &r, &erro)) << erro;
  EXPECT_EQ(r.read, 0);
  // rfind(..., 0) == 0 checks that the description begins with a loss of zero.
  EXPECT_EQ(DescrevePerdidos(r).rfind("Registros perdidos: 0 (", 0), 0u) << DescrevePerdidos(r);
  EXPECT_TRUE(Registros(NFe(), destino_).empty());
}

TEST_F(ReparoTest, RefusesAMissingExampleAndADestinationThatIsTheOrigin) {
  CriaNFe(origem_, 5);
  const std::string bytes = ReadBytes(origem_);
  tables::SalvageResult r;
  std::string erro;
  // Here the example does not exist yet, so the first refusal is about it; it is created before
  // the next checks.
  EXPECT_FALSE(Repara(Opcoes(), platform::DefaultFileSystem(), &r, &erro));
  EXPECT_NE(erro.find("exemplo"), std::string::npos) << erro;

  CriaExemplo(NFe());
  OpcoesReparo sobre_origem = Opcoes();
  sobre_origem.destino.caminho = origem_;
  // A destination equal to the origin is refused, and the origin's bytes stay unchanged.
  EXPECT_FALSE(Repara(sobre_origem, platform::DefaultFileSystem(), &r, &erro));
  EXPECT_NE(erro.find("não pode ser a origem"), std::string::npos) << erro;
  EXPECT_EQ(ReadBytes(origem_), bytes);

  OpcoesReparo senha_errada = Opcoes();
  // The earlier owner password does not open the origin: the error is 36 and no destination is
  // made.
  senha_errada.origem.senha = tables::EarlierOwnerPassword();
  EXPECT_FALSE(Repara(senha_errada, platform::DefaultFileSystem(), &r, &erro));
  EXPECT_NE(erro.find("erro 36"), std::string::npos) << erro;
  EXPECT_FALSE(platform::PathExists(destino_));
}

// Builds one SalvageResult per failure kind with the same fixed fields and checks that
// DescreveFalha's text contains every expected piece.
TEST(DescreveFalhaTest, EveryFailureIsToldWithWhatCausedIt) {
  using tables::SalvageFailure;
  OpcoesReparo opcoes;
  // The passwords do not matter here; opcoes gives the paths the message may name.
  opcoes.origem = {"/dados/NFe.tps", ""};
  opcoes.destino = {"NFe.tps.tpr", ""};
  opcoes.exemplo = {"/dados/NFe.tps.tpe", ""};
  const tables::TableError erro_36 =
      tables::MakeError(tables::kInvalidDataFile, "file is not a database", "/dados/NFe.tps");
  const tables::TableError erro_47 =
      tables::MakeError(tables::kInvalidRecordDeclaration, "", "/dados/NFe.tps");
  const tables::TableError erro_90 =
      tables::MakeError(tables::kFileSystemError, "database disk image is malformed", "x");
  const platform::Status sem_espaco = platform::Status::FromErrno(ENOSPC);
  struct Caso {
    SalvageFailure falha;
    tables::TableError erro;
    platform::Status status;
    std::vector<std::string> trechos;  // each is in the message
  };
  // Most failures name the error number held in r.error. Destination messages name r.destination,
  // except kDestinationIsInput, which uses the destination as given in opcoes.
  // kOriginCopyDoesNotOpen tells two errors, error 5 and then error 90 from r.error.
  const Caso casos[] = {
      {SalvageFailure::kExampleUnreadable, erro_36, {}, {"arquivo de exemplo", "erro 36"}},
      {SalvageFailure::kExampleUnknown,
       {},
       {},
       {"/dados/NFe.tps.tpe", "da tabela XPTO", "não conhecemos"}},
      {SalvageFailure::kExampleDoesNotOpen, erro_47, {}, {"exemplo não abre como NFE", "erro 47"}},
      {SalvageFailure::kDestinationIsInput,
       {},
       {},
       {"o destino NFe.tps.tpr não pode ser a origem nem o exemplo"}},
      {SalvageFailure::kDestinationInUse,
       {},
       {},
       {"o destino /dados/NFe.tps.tpr está aberto em outro programa"}},
      {SalvageFailure::kDestinationNotReserved,
       {},
       sem_espaco,
       {"reservar o destino /dados/NFe.tps.tpr", std::strerror(ENOSPC)}},
      {SalvageFailure::kOriginDoesNotOpen,
       erro_36,
       {},
       {"abrir a origem", "erro 36 (Invalid Data File): file is not a database - /dados/NFe.tps"}},
      {SalvageFailure::kOriginDoesNotOpen, erro_47, {}, {"abrir a origem", "erro 47"}},
      {SalvageFailure::kOriginNotCopied,
       {},
       sem_espaco,
       {"transação interrompida", sem_espaco.ToString()}},
      {SalvageFailure::kOriginCopyDoesNotOpen,
       erro_90,
       {},
       {"abrir a origem: erro 5", "nem a sua cópia", "erro 90"}},
      {SalvageFailure::kDestinationNotCreated, erro_90, {}, {"criar o destino", "erro 90"}},
      {SalvageFailure::kOriginUnreadable, erro_90, {}, {"ler a origem", "erro 90"}},
      {SalvageFailure::kOriginReadStopped, erro_36, {}, {"interrompida no registro 17", "erro 36"}},
      {SalvageFailure::kDestinationNotWritten, erro_90, {}, {"gravar o destino", "erro 90"}},
      {SalvageFailure::kNothingReadable,
       {},
       {},
       {"nenhum registro pôde ser lido de /dados/NFe.tps", "Registros perdidos: 3 ("}},
      {SalvageFailure::kKeysNotBuilt, erro_90, {}, {"reconstruir as chaves", "erro 90"}},
      {SalvageFailure::kOldJournalNotRemoved,
       {},
       sem_espaco,
       {"diário antigo do destino", sem_espaco.ToString()}},
      {SalvageFailure::kDestinationNotPlaced,
       {},
       sem_espaco,
       {"gravar o destino /dados/NFe.tps.tpr", sem_espaco.ToString()}},
  };
  for (const Caso& c : casos) {
    tables::SalvageResult r;
    r.declaration = &NFe();
    r.failure = c.falha;
    r.error = c.erro;
    // origin_error is set in every case, though only some failures tell it.
    r.origin_error = tables::MakeError(tables::kAccessDenied, "", "/dados/NFe.tps");
    r.status = c.status;
    // The label feeds kExampleUnknown's "da tabela XPTO".
    r.label = "XPTO";
    r.destination = "/dados/NFe.tps.tpr";
    // last_number feeds kOriginReadStopped's "registro 17", and unreadable feeds
    // kNothingReadable's "Registros perdidos: 3 (".
    r.last_number = 17;
    r.unreadable = 3;
    const std::string texto = DescreveFalha(opcoes, r);
    for (const std::string& trecho : c.trechos) {
      // The failure is printed as its number to show which case lacks which piece.
      EXPECT_NE(texto.find(trecho), std::string::npos)
          << static_cast<int>(c.falha) << ": " << texto << "\n  lacks: " << trecho;
    }
  }
}

}  // namespace
}  // namespace tpsfix
