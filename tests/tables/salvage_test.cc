// The salvage: what it reads from damaged files, what it leaves out and
// counts, and that it never writes over the origin or leaves half a
// destination.
#include "tables/salvage.h"
#include "tables/readable_copy.h"

#include <sqlite3.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "dictionary/catalogo.h"
#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "tables/cipher_settings.h"
#include "tables/collations.h"
#include "tables/owner_password.h"
#include "tables/record.h"
#include "tables/table.h"
#include "tables/table_fixture.h"

namespace tables {
namespace {

using testing::DanificaPagina;
using testing::ReadBytes;
using testing::Registros;
using testing::TempFolder;
using testing::WriteBytes;

constexpr int kPagina = kPageSize;

const TableDecl& NFe() { return dictionary::DeclaracaoNFe(); }

// An NF-e of the month numbered numero: an access key of its own (per
// semente and numero) and the texts a real one carries, so that a page holds
// about as many records as in a real file.
void PreencheNFe(std::uint64_t semente, int numero, Record* r) {
  r->Clear();
  std::mt19937_64 aleatorio(semente * 1000003 + static_cast<std::uint64_t>(numero));
  auto digitos = [&](int quantos) {
    std::string texto;
    for (int i = 0; i < quantos; ++i) texto += static_cast<char>('0' + aleatorio() % 10);
    return texto;
  };
  char numero_nf[10];
  std::snprintf(numero_nf, sizeof numero_nf, "%09d", numero);
  const std::string cnpj = digitos(8) + "0001" + digitos(2);
  const std::string codigo = digitos(8);
  const std::string chave = "352612" + cnpj + "55001" + numero_nf + "1" + codigo + digitos(1);
  ASSERT_TRUE(r->SetText("NFE:CHAVEACESSO", chave) && r->SetText("NFE:CUF", "35") &&
              r->SetText("NFE:CNF", codigo) && r->SetText("NFE:NATOP", "Venda de mercadoria") &&
              r->SetText("NFE:MOD", "55") && r->SetText("NFE:SERIE", "1") &&
              r->SetInteger("NFE:NNF", numero) && r->SetText("NFE:VERPROC", "4.00") &&
              r->SetText("NFE:EMIT:CNPJ", cnpj) &&
              r->SetText("NFE:EMIT:XNOME", "Comercio Silva Ltda " + digitos(6)) &&
              r->SetText("NFE:EMIT:XMUN", "Campinas") && r->SetText("NFE:EMIT:UF", "SP") &&
              r->SetText("NFE:EMIT:XPAIS", "Brasil") &&
              r->SetText("NFE:DEST:CNPJ", digitos(12) + digitos(2)) &&
              r->SetText("NFE:DEST:XNOME", "Mercado Souza Eireli " + digitos(6)) &&
              r->SetText("NFE:DEST:XMUN", "Ribeirao Preto") && r->SetText("NFE:DEST:UF", "SP") &&
              r->SetText("NFE:INFPROT:CHNFE", chave) &&
              r->SetText("NFE:INFPROT:NPROT", digitos(15)) &&
              r->SetText("NFE:INFPROT:XMOTIVO", "Autorizado o uso da NF-e") &&
              r->SetText("NFE:INFCPL",
                         "Documento emitido por ME ou EPP optante pelo Simples Nacional. Pedido " +
                             std::to_string(numero) + "."))
      << r->error();
}

// NFe.tps with `quantos` NF-e (keys built unless com_chaves is false).
void CriaNFe(const std::string& caminho, int quantos, std::uint64_t semente = 7,
             bool com_chaves = true) {
  Table tabela;
  tabela.Point(NFe(), caminho);
  ASSERT_TRUE(tabela.Create(com_chaves)) << tabela.error().driver_text;
  ASSERT_TRUE(tabela.Open(OpenMode::kExclusive)) << tabela.error().driver_text;
  ASSERT_TRUE(tabela.BeginTransaction());
  Record record(NFe());
  for (int n = 1; n <= quantos; ++n) {
    ASSERT_NO_FATAL_FAILURE(PreencheNFe(semente, n, &record));
    ASSERT_TRUE(tabela.Add(record)) << tabela.error().driver_text;
  }
  ASSERT_TRUE(tabela.Commit());
}

// What a failed test shows of a result.
std::string Resumo(const SalvageResult& r) {
  return "failure " + std::to_string(static_cast<int>(r.failure)) + ", error " +
         std::to_string(r.error.number) + " " + r.error.driver_text + ", read " +
         std::to_string(r.read) + ", written " + std::to_string(r.written) + ", lost " +
         std::to_string(r.lost()) + (r.loss_uncertain ? " or more" : "");
}

class SalvageTest : public ::testing::Test {
 protected:
  // The example file the maintenance creates before it starts the salvage.
  void CriaExemplo(const TableDecl& decl) {
    Table tabela;
    tabela.Point(decl, exemplo_);
    ASSERT_TRUE(tabela.Create()) << tabela.error().driver_text;
  }

#ifndef _WIN32  // the writer is a forked process
  // A writer dies inside a transaction on the origin after its changes
  // spilled into the file: the journal beside it holds what the file must
  // get back. (Our engine keeps changes in a large cache; a small one makes
  // them spill.)
  void DeixaTransacaoInterrompida() {
    const pid_t filho = fork();
    if (filho == 0) {
      sqlite3* db = nullptr;
      const std::string sql = CipherKeySql(CurrentOwnerPassword()) +
                              " PRAGMA cache_size = 5; BEGIN;"
                              " DELETE FROM records WHERE _rec % 2 = 0;";
      if (sqlite3_open(origem_.c_str(), &db) != SQLITE_OK || RegisterCollations(db) != SQLITE_OK ||
          sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        _exit(1);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(filho, &status, 0), filho);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(platform::IsRegularFile(origem_ + "-journal"));
  }
#endif

  // Files of the folder whose names match mask.
  std::vector<std::string> Arquivos(const std::string& mask) const {
    std::vector<platform::DirEntry> entradas;
    EXPECT_TRUE(platform::ListDirectory(pasta_.path(), mask, platform::ListWhat::kFilesOnly,
                                        &entradas).ok());
    std::vector<std::string> nomes;
    for (const platform::DirEntry& e : entradas) nomes.push_back(e.name);
    return nomes;
  }

  // The NNF of every original record the destination lacks, ascending;
  // every other record must be there unchanged.
  static std::vector<std::int64_t> Perdidos(const std::map<std::string, Record>& originais,
                                            const std::map<std::string, Record>& salvos) {
    std::vector<std::int64_t> perdidos;
    for (const auto& [chave, record] : originais) {
      const auto achado = salvos.find(chave);
      if (achado == salvos.end()) {
        perdidos.push_back(record.Integer("NFE:NNF"));
      } else {
        EXPECT_EQ(achado->second, record) << chave;
      }
    }
    std::sort(perdidos.begin(), perdidos.end());
    return perdidos;
  }

  SalvageOptions Opcoes() const {
    const std::string senha = CurrentOwnerPassword();
    SalvageOptions o;
    o.origin = {origem_, senha};
    o.destination = {destino_, senha};
    o.example = {exemplo_, senha};
    o.find_declaration = dictionary::ProcuraRotulo;
    return o;
  }

  TempFolder pasta_;
  std::string origem_ = pasta_ / "NFe.tps";
  std::string destino_ = pasta_ / "NFe.tps.tpr";
  std::string exemplo_ = pasta_ / "NFe.tps.tpe";
};

TEST_F(SalvageTest, ADamagedPageLosesOnlyTheRecordsOnIt) {
  const int kRegistros = 3000;
  CriaNFe(origem_, kRegistros);
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  ASSERT_EQ(originais.size(), static_cast<std::size_t>(kRegistros));
  const std::size_t paginas = ReadBytes(origem_).size() / kPagina;
  ASSERT_GT(paginas, 100u);
  DanificaPagina(origem_, paginas / 2);
  const std::string danificado = ReadBytes(origem_);
  CriaExemplo(NFe());

  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  ASSERT_TRUE(r.ok()) << Resumo(r);
  EXPECT_EQ(r.declaration, &NFe());
  EXPECT_EQ(ReadBytes(origem_), danificado) << "the origin was written to";

  const auto salvos = Registros(NFe(), destino_, "NFE:CHAVEACESSO");
  EXPECT_EQ(static_cast<std::int64_t>(salvos.size()), r.written);
  EXPECT_EQ(r.read, r.written);
  EXPECT_EQ(r.repeated, 0);
  // The records lost are those of one page: a short run of record numbers
  // (the NNF of these documents), every other one is there unchanged.
  const std::vector<std::int64_t> perdidos = Perdidos(originais, salvos);
  ASSERT_FALSE(perdidos.empty());
  EXPECT_LT(perdidos.size(), 12u) << "more than one page's records were lost";
  EXPECT_EQ(perdidos.back() - perdidos.front() + 1, static_cast<std::int64_t>(perdidos.size()))
      << "the lost records are not one page's run";
  EXPECT_EQ(r.unreadable, static_cast<std::int64_t>(perdidos.size()));

  // The destination is a whole table with its keys.
  Table tabela;
  tabela.Point(NFe(), destino_);
  ASSERT_TRUE(tabela.Open(OpenMode::kExclusive));
  EXPECT_TRUE(tabela.CheckIntegrity()) << tabela.error().driver_text;
  Record procura(NFe());
  ASSERT_TRUE(procura.SetText("NFE:CHAVEACESSO", salvos.begin()->first));
  EXPECT_TRUE(tabela.Get("NFE:PK_CHAVEACESSO", &procura)) << tabela.error().driver_text;
  EXPECT_FALSE(platform::PathExists(exemplo_ + ".tpsfix"));
}

// The records' tree of a protected table file, read decrypted page by page:
// what a test needs to know which pages to damage and what lived on them.
class ArvoreDosRegistros {
 public:
  explicit ArvoreDosRegistros(const std::string& caminho) {
    const std::string sql = CipherKeySql(CurrentOwnerPassword());
    EXPECT_EQ(sqlite3_open_v2(caminho.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT rootpage FROM sqlite_master WHERE name = 'records'",
                                 -1, &s, nullptr), SQLITE_OK);
    if (sqlite3_step(s) == SQLITE_ROW) raiz_ = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
  }
  ~ArvoreDosRegistros() { sqlite3_close(db_); }

  int raiz() const { return raiz_; }

  // Type byte of a page (5 interior, 13 leaf).
  int Tipo(int pagina) const { return static_cast<unsigned char>(Pagina(pagina)[0]); }

  // Children of an interior page, the right-most last.
  std::vector<int> Filhas(int pagina) const {
    const std::string p = Pagina(pagina);
    std::vector<int> filhas;
    for (int i = 0; i < Inteiro(p, 3, 2); ++i) filhas.push_back(Inteiro(p, Inteiro(p, 12 + 2 * i, 2), 4));
    filhas.push_back(Inteiro(p, 8, 4));
    return filhas;
  }

  // Record numbers on a leaf page.
  std::vector<std::int64_t> Numeros(int pagina) const {
    const std::string p = Pagina(pagina);
    std::vector<std::int64_t> numeros;
    for (int i = 0; i < Inteiro(p, 3, 2); ++i) {
      std::size_t em = static_cast<std::size_t>(Inteiro(p, 8 + 2 * i, 2));
      (void)Varint(p, &em);  // the payload's size
      numeros.push_back(static_cast<std::int64_t>(Varint(p, &em)));
    }
    return numeros;
  }

 private:
  std::string Pagina(int pagina) const {
    sqlite3_stmt* s = nullptr;
    std::string bytes;
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT data FROM sqlite_dbpage WHERE pgno = ?1", -1, &s,
                                 nullptr), SQLITE_OK);
    sqlite3_bind_int(s, 1, pagina);
    if (sqlite3_step(s) == SQLITE_ROW) {
      bytes.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                   static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    }
    sqlite3_finalize(s);
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(kPagina)) << "page " << pagina;
    bytes.resize(kPagina);
    return bytes;
  }
  static int Inteiro(const std::string& p, std::size_t em, int bytes) {
    int valor = 0;
    for (int i = 0; i < bytes; ++i) valor = valor * 256 + static_cast<unsigned char>(p[em + i]);
    return valor;
  }
  static std::uint64_t Varint(const std::string& p, std::size_t* em) {
    std::uint64_t valor = 0;
    for (int i = 0; i < 9; ++i) {
      const auto byte = static_cast<unsigned char>(p[(*em)++]);
      if (i == 8) return (valor << 8) | byte;
      valor = (valor << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) break;
    }
    return valor;
  }

  sqlite3* db_ = nullptr;
  int raiz_ = 0;
};

TEST_F(SalvageTest, DamageAboveTheRecordsLosesOnlyTheDamagedLeaves) {
  // Reading by record number goes down the tree from its root: damage to
  // the root or to an interior page used to hide every record below it.
  const int kRegistros = 10000;
  const std::string inteiro = pasta_ / "inteiro.tps";
  CriaNFe(inteiro, kRegistros);
  const auto originais = Registros(NFe(), inteiro, "NFE:CHAVEACESSO");
  ASSERT_EQ(originais.size(), static_cast<std::size_t>(kRegistros));
  int raiz = 0;
  int interior = 0;
  int folha = 0;
  std::vector<std::int64_t> na_folha;
  {
    const ArvoreDosRegistros arvore(inteiro);
    raiz = arvore.raiz();
    ASSERT_EQ(arvore.Tipo(raiz), 0x05);
    const std::vector<int> filhas = arvore.Filhas(raiz);
    ASSERT_GE(filhas.size(), 2u);
    interior = filhas.back();
    ASSERT_EQ(arvore.Tipo(interior), 0x05) << "the tree is not three levels deep";
    // A leaf under another interior page.
    folha = arvore.Filhas(filhas.front()).front();
    ASSERT_EQ(arvore.Tipo(folha), 0x0D);
    na_folha = arvore.Numeros(folha);
    ASSERT_FALSE(na_folha.empty());
  }
  CriaExemplo(NFe());

  struct Caso {
    const char* o_que;
    std::vector<int> paginas;  // from 1, as SQLite numbers them
    std::vector<std::int64_t> perdidos;  // numbers (NNF) of the records on them
  };
  const Caso casos[] = {
      {"the root page", {raiz}, {}},
      {"an interior page", {interior}, {}},
      {"an interior page and a leaf under another", {interior, folha}, na_folha},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.o_que);
    (void)platform::RemoveFile(destino_, platform::DefaultFileSystem());
    WriteBytes(origem_, ReadBytes(inteiro));
    for (int pagina : c.paginas) DanificaPagina(origem_, static_cast<std::size_t>(pagina - 1));
    {
      Table danificada;
      danificada.Point(NFe(), origem_);
      ASSERT_TRUE(danificada.Open(OpenMode::kSharedReadOnly));
      EXPECT_FALSE(danificada.CheckIntegrity()) << "the damage does not show";
    }

    const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
    ASSERT_TRUE(r.ok()) << Resumo(r);
    const auto salvos = Registros(NFe(), destino_, "NFE:CHAVEACESSO");
    EXPECT_EQ(Perdidos(originais, salvos), c.perdidos);
    EXPECT_EQ(r.read, kRegistros - static_cast<std::int64_t>(c.perdidos.size()));
    EXPECT_EQ(r.written, r.read);
    EXPECT_EQ(r.unreadable, static_cast<std::int64_t>(c.perdidos.size()));
    EXPECT_FALSE(r.loss_uncertain);
    EXPECT_EQ(r.highest_number, kRegistros);
    // In file order, as in the origin.
    Table destino;
    destino.Point(NFe(), destino_);
    ASSERT_TRUE(destino.Open(OpenMode::kSharedReadOnly));
    ASSERT_TRUE(destino.SetOrder());
    Record record(NFe());
    std::int64_t anterior = 0;
    while (destino.Next(&record)) {
      EXPECT_GT(record.Integer("NFE:NNF"), anterior);
      anterior = record.Integer("NFE:NNF");
    }
  }
}

TEST_F(SalvageTest, DeletedRecordsStayDeletedWhenTheRootIsDamaged) {
  // Pages freed by deleting records still hold them: looking at every page
  // must leave the free ones out.
  CriaNFe(origem_, 4000);
  {
    Table tabela;
    tabela.Point(NFe(), origem_);
    ASSERT_TRUE(tabela.Open(OpenMode::kExclusive));
    ASSERT_TRUE(tabela.BeginTransaction());
    ASSERT_TRUE(tabela.SetOrder());
    Record record(NFe());
    while (tabela.Next(&record)) {
      const std::int64_t numero = record.Integer("NFE:NNF");
      if (numero > 1000 && numero <= 3000) ASSERT_TRUE(tabela.Delete());
    }
    ASSERT_TRUE(tabela.Commit());
  }
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  ASSERT_EQ(originais.size(), 2000u);
  int raiz = 0;
  {
    const ArvoreDosRegistros arvore(origem_);
    raiz = arvore.raiz();
    ASSERT_EQ(arvore.Tipo(raiz), 0x05);
  }
  DanificaPagina(origem_, static_cast<std::size_t>(raiz - 1));
  CriaExemplo(NFe());

  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  ASSERT_TRUE(r.ok()) << Resumo(r);
  EXPECT_EQ(Registros(NFe(), destino_, "NFE:CHAVEACESSO"), originais);
  EXPECT_EQ(r.read, 2000);
  EXPECT_EQ(r.lost(), 0) << Resumo(r);
  EXPECT_FALSE(r.loss_uncertain);
}

TEST_F(SalvageTest, APlainTableWithLongMemosLosesOnlyTheDamagedRecords) {
  // Email.tps has no password; its long texts spill over into pages of
  // their own, so a damaged page may hold the rest of a single record.
  const TableDecl& email = dictionary::DeclaracaoEmail();
  origem_ = pasta_ / "Email.tps";
  destino_ = pasta_ / "Email.tps.tpr";
  exemplo_ = pasta_ / "Email.tps.tpe";
  {
    Table tabela;
    tabela.Point(email, origem_);
    ASSERT_TRUE(tabela.Create());
    ASSERT_TRUE(tabela.Open(OpenMode::kExclusive));
    ASSERT_TRUE(tabela.BeginTransaction());
    Record record(email);
    for (int n = 1; n <= 600; ++n) {
      record.Clear();
      ASSERT_TRUE(record.SetInteger("EMAIL:IDREMETENTE", n));
      ASSERT_TRUE(record.SetText("EMAIL:ASSUNTO", "NF-e " + std::to_string(n)));
      ASSERT_TRUE(record.SetText("EMAIL:TEXTO", std::string(3000 + n, 'a' + n % 26)));
      ASSERT_TRUE(tabela.Add(record));
    }
    ASSERT_TRUE(tabela.Commit());
  }
  const auto originais = Registros(email, origem_);
  DanificaPagina(origem_, ReadBytes(origem_).size() / kPagina / 2);
  CriaExemplo(email);

  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  ASSERT_TRUE(r.ok()) << Resumo(r);  // the owner password is ignored: plain file
  const auto salvos = Registros(email, destino_);
  EXPECT_GT(salvos.size(), originais.size() - 12);
  EXPECT_LT(salvos.size(), originais.size() + 1);
  std::size_t iguais = 0;
  for (const auto& [numero, record] : salvos) {
    // Numbers start again from 1 in the destination: compare by content.
    for (const auto& [n, original] : originais) {
      if (original.Integer("EMAIL:IDREMETENTE") == record.Integer("EMAIL:IDREMETENTE")) {
        EXPECT_EQ(record, original);
        ++iguais;
      }
    }
  }
  EXPECT_EQ(iguais, salvos.size());
}

TEST_F(SalvageTest, ARecordRepeatingAUniqueKeyIsLeftOutAndCounted) {
  // A load without keys lets 10 repeated access keys in: the first 10
  // documents once more after the 30.
  {
    Table tabela;
    tabela.Point(NFe(), origem_);
    ASSERT_TRUE(tabela.Create(/*with_keys=*/false));
    ASSERT_TRUE(tabela.Open(OpenMode::kExclusive));
    ASSERT_TRUE(tabela.BeginTransaction());
    Record record(NFe());
    for (int n = 1; n <= 40; ++n) {
      ASSERT_NO_FATAL_FAILURE(PreencheNFe(7, n <= 30 ? n : n - 30, &record));
      ASSERT_TRUE(tabela.Add(record)) << tabela.error().driver_text;
    }
    ASSERT_TRUE(tabela.Commit());
  }
  CriaExemplo(NFe());

  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  ASSERT_TRUE(r.ok()) << Resumo(r);
  EXPECT_EQ(r.read, 40);
  EXPECT_EQ(r.written, 30);
  EXPECT_EQ(r.repeated, 10);
  EXPECT_EQ(r.lost(), 10);
  // The first of each value in file order is the one kept.
  const auto salvos = Registros(NFe(), destino_);
  for (const auto& [numero, record] : salvos) {
    EXPECT_LE(std::stoi(numero), 30) << record.Clipped("NFE:CHAVEACESSO");
  }
}

TEST_F(SalvageTest, ADamagedLastPageHidesTheHighestNumberButNotTheOtherRecords) {
  // Without keys the file's last page is the leaf of the last records, the
  // one the highest record number is found through.
  const int kRegistros = 1500;
  {
    Table tabela;
    tabela.Point(NFe(), origem_);
    ASSERT_TRUE(tabela.Create(/*with_keys=*/false));
    ASSERT_TRUE(tabela.Open(OpenMode::kExclusive));
    ASSERT_TRUE(tabela.BeginTransaction());
    Record record(NFe());
    for (int n = 1; n <= kRegistros; ++n) {
      ASSERT_NO_FATAL_FAILURE(PreencheNFe(5, n, &record));
      ASSERT_TRUE(tabela.Add(record));
    }
    ASSERT_TRUE(tabela.Commit());
  }
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  DanificaPagina(origem_, ReadBytes(origem_).size() / kPagina - 1);
  CriaExemplo(NFe());

  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  ASSERT_TRUE(r.ok()) << Resumo(r);
  EXPECT_TRUE(r.loss_uncertain) << "nothing tells how many records the last page held";
  const auto salvos = Registros(NFe(), destino_, "NFE:CHAVEACESSO");
  EXPECT_EQ(r.highest_number, static_cast<std::int64_t>(salvos.size()));
  EXPECT_EQ(r.unreadable, 0) << "no number up to the last one read was lost";
  ASSERT_GT(salvos.size(), static_cast<std::size_t>(kRegistros - 12));
  ASSERT_LT(salvos.size(), static_cast<std::size_t>(kRegistros));
  // Exactly the documents numbered 1 .. the count saved are there.
  for (const auto& [chave, record] : originais) {
    const bool esperado = record.Integer("NFE:NNF") <= static_cast<std::int64_t>(salvos.size());
    EXPECT_EQ(salvos.count(chave), esperado ? 1u : 0u) << record.Integer("NFE:NNF");
  }
}

// Damage where the engine's opening reads: the first page (past its salt),
// the pages of the schema and of the stored layout. The records' pages are
// intact, and the example gives the layout: every record is read.
TEST_F(SalvageTest, DamageWhereTheOpeningReadsLosesNoRecord) {
  struct Dano {
    const char* onde;
    int pagina;  // from 1
    int inicio;  // first byte changed, inside the page
    int bytes;   // how many
  };
  const Dano danos[] = {
      {"primeira página, cabeçalho", 1, 20, 50},
      {"primeira página, esquema", 1, 3000, 50},
      {"página 3", 3, 100, 1},
      {"página 4", 4, 100, 1},
      {"página 5", 5, 100, 1},
  };
  CriaNFe(origem_, 600);
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  const std::string intacta = ReadBytes(origem_);
  CriaExemplo(NFe());
  for (const Dano& dano : danos) {
    SCOPED_TRACE(dano.onde);
    std::string bytes = intacta;
    for (int i = 0; i < dano.bytes; ++i) {
      bytes[(dano.pagina - 1) * kPageSize + dano.inicio + i] ^= 0x5A;
    }
    WriteBytes(origem_, bytes);
    {
      Table tabela;
      tabela.Point(NFe(), origem_);
      ASSERT_FALSE(tabela.Open(OpenMode::kSharedReadOnly));
    }
    const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
    ASSERT_TRUE(r.ok()) << Resumo(r);
    EXPECT_EQ(r.written, 600);
    EXPECT_EQ(r.lost(), 0);
    EXPECT_EQ(Registros(NFe(), destino_, "NFE:CHAVEACESSO"), originais);
    EXPECT_TRUE(ReadBytes(origem_) == bytes);
    EXPECT_EQ(Arquivos("*"),
              (std::vector<std::string>{"NFe.tps", "NFe.tps.tpe", "NFe.tps.tpr"}));
    EXPECT_TRUE(MostPagesDecrypt(NFe(), origem_, CurrentOwnerPassword(),
                                 platform::DefaultFileSystem()));
  }
}

// A file of the earlier owner password is no damaged file: most of its pages
// do not decrypt, and the salvage refuses it as it did.
TEST_F(SalvageTest, AFileOfAnotherPasswordIsNotTakenForDamage) {
  CriaNFe(origem_, 50);
  {
    Table tabela;
    tabela.Point(NFe(), origem_);
    ASSERT_TRUE(tabela.Open(OpenMode::kExclusive));
    ASSERT_TRUE(tabela.ChangePassword(EarlierOwnerPassword()));
  }
  CriaExemplo(NFe());
  EXPECT_FALSE(MostPagesDecrypt(NFe(), origem_, CurrentOwnerPassword(),
                                platform::DefaultFileSystem()));
  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  EXPECT_EQ(r.failure, SalvageFailure::kOriginDoesNotOpen) << Resumo(r);
  EXPECT_EQ(r.error.number, kInvalidDataFile);
  EXPECT_EQ(Arquivos("*"), (std::vector<std::string>{"NFe.tps", "NFe.tps.tpe"}));
}

#ifndef _WIN32  // the other processes are forked
// The reading tools' open: the journal of the killed writer is played back
// (as the next writer would) instead of refusing the file, and the open
// still refuses writes.
TEST_F(SalvageTest, AReaderPlaysBackATransactionAKilledWriterLeft) {
  CriaNFe(origem_, 200);
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  ASSERT_NO_FATAL_FAILURE(DeixaTransacaoInterrompida());
  Table tabela;
  tabela.Point(NFe(), origem_);
  ASSERT_TRUE(tabela.OpenForReading()) << tabela.error().driver_text;
  EXPECT_FALSE(platform::PathExists(origem_ + "-journal"));
  std::int64_t registros = 0;
  EXPECT_TRUE(tabela.Records(&registros));
  EXPECT_EQ(registros, 200);
  EXPECT_TRUE(tabela.CheckIntegrity()) << tabela.error().driver_text;
  EXPECT_FALSE(tabela.Add(Record(NFe())));
  EXPECT_EQ(tabela.error().number, kAccessDenied);
  tabela.Close();
  EXPECT_EQ(Registros(NFe(), origem_, "NFE:CHAVEACESSO"), originais);
}
#endif

#ifndef _WIN32  // the other processes are forked
// Telling which table a file is (a name outside the catalogue) plays the
// journal back too, instead of refusing the file.
TEST_F(SalvageTest, TheStoredLabelOfAFileAKilledWriterLeftIsRead) {
  CriaNFe(origem_, 50);
  ASSERT_NO_FATAL_FAILURE(DeixaTransacaoInterrompida());
  std::string label;
  TableError error;
  ASSERT_TRUE(Table::ReadStoredLabel(origem_, CurrentOwnerPassword(), &label, &error))
      << error.driver_text;
  EXPECT_FALSE(label.empty());
  EXPECT_FALSE(platform::PathExists(origem_ + "-journal"));
  std::int64_t registros = 0;
  Table tabela;
  tabela.Point(NFe(), origem_);
  ASSERT_TRUE(tabela.Open(OpenMode::kSharedReadOnly)) << tabela.error().driver_text;
  EXPECT_TRUE(tabela.Records(&registros));
  EXPECT_EQ(registros, 50);
}

TEST_F(SalvageTest, AnOriginLeftInsideATransactionIsReadAsLastCommitted) {
  CriaNFe(origem_, 200);
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  ASSERT_NO_FATAL_FAILURE(DeixaTransacaoInterrompida());
  const std::string bytes = ReadBytes(origem_);
  const std::string diario = ReadBytes(origem_ + "-journal");
  {
    // Read alone, the file cannot be opened without playing the journal back.
    Table tabela;
    tabela.Point(NFe(), origem_);
    EXPECT_FALSE(tabela.Open(OpenMode::kSharedReadOnly));
    EXPECT_EQ(tabela.error().number, kAccessDenied) << tabela.error().driver_text;
  }
  CriaExemplo(NFe());

  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  ASSERT_TRUE(r.ok()) << Resumo(r);
  EXPECT_EQ(Registros(NFe(), destino_, "NFE:CHAVEACESSO"), originais);
  EXPECT_EQ(ReadBytes(origem_), bytes);
  EXPECT_EQ(ReadBytes(origem_ + "-journal"), diario);
  EXPECT_FALSE(platform::PathExists(destino_ + ".origem" + std::to_string(platform::CurrentProcessId())));
}
#endif

TEST_F(SalvageTest, AnOriginCutShortGivesTheRecordsOfWhatIsLeft) {
  CriaNFe(origem_, 2000);
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  const std::string inteiro = ReadBytes(origem_);
  // An interrupted copy: the first half, not even ending on a page.
  const std::string cortado = inteiro.substr(0, inteiro.size() / 2 + 100);
  WriteBytes(origem_, cortado);
  CriaExemplo(NFe());

  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  ASSERT_TRUE(r.ok()) << Resumo(r);
  EXPECT_EQ(ReadBytes(origem_), cortado);
  const auto salvos = Registros(NFe(), destino_, "NFE:CHAVEACESSO");
  EXPECT_GT(salvos.size(), 400u);
  EXPECT_LT(salvos.size(), 2000u);
  for (const auto& [chave, record] : salvos) {
    ASSERT_EQ(originais.count(chave), 1u) << chave;
    EXPECT_EQ(originais.at(chave), record);
  }
  std::vector<platform::DirEntry> restos;
  ASSERT_TRUE(platform::ListDirectory(pasta_.path(), "*.origem*", platform::ListWhat::kFilesOnly,
                                      &restos).ok());
  EXPECT_TRUE(restos.empty());
}

TEST_F(SalvageTest, TheLossIsNeverUnderstated) {
  struct Caso {
    const char* o_que;
    int registros;
    bool cortado;  // else the records' root page is damaged
  };
  const Caso casos[] = {
      // Nothing can be read: the repair fails, naming what the key counts.
      {"the records' only page damaged", 3, false},
      // The highest record number is cut off with the second half.
      {"cut in half", 400, true},
  };
  CriaExemplo(NFe());
  for (const Caso& c : casos) {
    (void)platform::RemoveFile(origem_, platform::DefaultFileSystem());
    (void)platform::RemoveFile(destino_, platform::DefaultFileSystem());
    CriaNFe(origem_, c.registros);
    if (c.cortado) {
      const std::string bytes = ReadBytes(origem_);
      WriteBytes(origem_, bytes.substr(0, bytes.size() / 2));
    } else {
      DanificaPagina(origem_, 1);
    }
    const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
    EXPECT_EQ(r.ok(), r.read > 0) << c.o_que << ": " << Resumo(r);
    EXPECT_EQ(platform::PathExists(destino_), r.ok()) << c.o_que;
    if (!r.ok()) EXPECT_EQ(r.failure, SalvageFailure::kNothingReadable) << Resumo(r);
    const std::int64_t perdidos = c.registros - r.written;
    ASSERT_GT(perdidos, 0) << c.o_que;
    // Exact, or a part of the loss with the rest said to be unknown.
    EXPECT_TRUE(r.lost() == perdidos || (r.loss_uncertain && r.lost() < perdidos))
        << c.o_que << ": " << Resumo(r) << "; lost in truth: " << perdidos;
    EXPECT_TRUE(r.lost() > 0 || r.loss_uncertain) << c.o_que << ": " << Resumo(r);
    EXPECT_EQ(r.pages_present < r.pages, c.cortado) << c.o_que;
  }
}

TEST_F(SalvageTest, AnEmptyTableIsRepairedIntoAnEmptyTable) {
  // Nothing read, and nothing lost: no failure.
  CriaNFe(origem_, 0);
  CriaExemplo(NFe());
  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  ASSERT_TRUE(r.ok()) << Resumo(r);
  EXPECT_EQ(r.read, 0);
  EXPECT_EQ(r.lost(), 0);
  EXPECT_FALSE(r.loss_uncertain);
  EXPECT_TRUE(Registros(NFe(), destino_).empty());
}

TEST_F(SalvageTest, OriginsThatCannotBeReadFailWithoutWritingAnything) {
  // A database of another program.
  const std::string estranho = pasta_ / "estranho.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(estranho.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // A table of another declaration under the name.
  const std::string outra = pasta_ / "Prod.tps";
  {
    Table tabela;
    tabela.Point(dictionary::DeclaracaoProd(), outra);
    ASSERT_TRUE(tabela.Create());
  }
  std::mt19937 aleatorio(3);
  std::string aleatorios(3 * kPagina, '\0');
  for (char& c : aleatorios) c = static_cast<char>(aleatorio());

  struct Caso {
    const char* o_que;
    std::string bytes;
    int numero;  // the engine's error
  };
  const Caso casos[] = {
      {"0 bytes", "", kInvalidDataFile},
      {"random bytes", aleatorios, kInvalidDataFile},
      {"another program's database", ReadBytes(estranho), kInvalidDataFile},
      {"another table", ReadBytes(outra), kInvalidRecordDeclaration},
      {"zeros", std::string(3 * kPagina, '\0'), kInvalidDataFile},
  };
  CriaExemplo(NFe());
  WriteBytes(destino_, "repaired earlier");  // an old destination stays as it was
  for (const Caso& c : casos) {
    WriteBytes(origem_, c.bytes);
    const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
    EXPECT_EQ(r.failure, SalvageFailure::kOriginDoesNotOpen) << c.o_que << ": " << Resumo(r);
    EXPECT_EQ(r.error.number, c.numero) << c.o_que << ": " << Resumo(r);
    EXPECT_EQ(ReadBytes(origem_), c.bytes) << c.o_que;
    EXPECT_EQ(ReadBytes(destino_), "repaired earlier") << c.o_que;
    std::vector<platform::DirEntry> restos;
    ASSERT_TRUE(platform::ListDirectory(pasta_.path(), "*.tpsfix*", platform::ListWhat::kFilesOnly,
                                        &restos).ok());
    EXPECT_TRUE(restos.empty()) << c.o_que << ": " << restos.front().name;
  }
}

TEST_F(SalvageTest, RefusesAMissingExampleAndADestinationThatIsTheOrigin) {
  CriaNFe(origem_, 5);
  const std::string bytes = ReadBytes(origem_);
  SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  EXPECT_EQ(r.failure, SalvageFailure::kExampleUnreadable) << Resumo(r);
  EXPECT_EQ(r.error.number, kFileNotFound) << Resumo(r);

  CriaExemplo(NFe());
  SalvageOptions sobre_origem = Opcoes();
  sobre_origem.destination.path = origem_;
  r = Salvage(sobre_origem, platform::DefaultFileSystem());
  EXPECT_EQ(r.failure, SalvageFailure::kDestinationIsInput) << Resumo(r);
  EXPECT_EQ(ReadBytes(origem_), bytes);

  SalvageOptions senha_errada = Opcoes();
  senha_errada.origin.password = EarlierOwnerPassword();
  r = Salvage(senha_errada, platform::DefaultFileSystem());
  EXPECT_EQ(r.failure, SalvageFailure::kOriginDoesNotOpen) << Resumo(r);
  EXPECT_EQ(r.error.number, kInvalidDataFile) << Resumo(r);
  EXPECT_FALSE(platform::PathExists(destino_));
}

#ifndef _WIN32  // the other processes are forked
TEST_F(SalvageTest, ADestinationAnotherProcessHasOpenIsNotReplaced) {
  CriaNFe(origem_, 20);
  CriaExemplo(NFe());
  CriaNFe(destino_, 5, /*semente=*/9);
  int pronto[2];
  int segue[2];
  ASSERT_EQ(pipe(pronto), 0);
  ASSERT_EQ(pipe(segue), 0);
  const pid_t filho = fork();
  if (filho == 0) {
    // A load into the destination, stopped inside its transaction until the
    // repair has run.
    close(pronto[0]);
    close(segue[1]);
    Table tabela;
    tabela.Point(NFe(), destino_);
    bool ok = tabela.Open(OpenMode::kShared) && tabela.BeginTransaction();
    Record record(NFe());
    for (int n = 1; ok && n <= 3; ++n) {
      PreencheNFe(11, n, &record);
      ok = tabela.Add(record);
    }
    char c = ok ? '1' : '0';
    ok = write(pronto[1], &c, 1) == 1 && ok;
    ok = read(segue[0], &c, 1) == 1 && ok;
    ok = ok && tabela.Commit();
    tabela.Close();
    _exit(ok ? 0 : 1);
  }
  close(pronto[1]);
  close(segue[0]);
  char c = 0;
  ASSERT_EQ(read(pronto[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  ASSERT_TRUE(platform::IsRegularFile(destino_ + "-journal"));

  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  EXPECT_EQ(write(segue[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(filho, &status, 0), filho);
  close(pronto[0]);
  close(segue[1]);
  EXPECT_EQ(r.failure, SalvageFailure::kDestinationInUse) << Resumo(r);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the load failed";
  EXPECT_EQ(Registros(NFe(), destino_).size(), 8u);
  EXPECT_TRUE(Arquivos("*.tpsfix*").empty());
}
#endif

#ifndef _WIN32  // the other processes are forked
TEST_F(SalvageTest, LeavesNoWorkFilesAndRemovesThoseOfKilledRuns) {
  // Killed repairs into this destination left work files; the name may be
  // in another letter case, written by another computer.
  const pid_t morto = fork();
  if (morto == 0) _exit(0);
  ASSERT_EQ(waitpid(morto, nullptr, 0), morto);
  const std::string m = std::to_string(morto);
  const std::vector<std::string> abandonados = {
      destino_ + ".tpsfix" + m, destino_ + ".tpsfix" + m + "-journal", destino_ + ".origem" + m,
      (pasta_ / ("nfe.TPS.TPR.tpsfix" + m + ".new" + m))};
  for (const std::string& a : abandonados) WriteBytes(a, "sobra");
  ASSERT_TRUE(platform::SetReadOnly(destino_ + ".origem" + m).ok());
  // Kept: one of a process that still runs here, and one that some process
  // holds open (a repair on another computer, whose id means nothing here).
  const std::string vivo = destino_ + ".tpsfix" + std::to_string(getppid());
  WriteBytes(vivo, "em uso");
  const std::string aberto = destino_ + ".origem" + m + "0";
  CriaNFe(aberto, 1);
  Table em_uso;
  em_uso.Point(NFe(), aberto);
  ASSERT_TRUE(em_uso.Open(OpenMode::kSharedReadOnly));

  // The origin is read-only and has a transaction to undo: it is read from
  // a copy, which goes away with the repair.
  CriaNFe(origem_, 200);
  const auto originais = Registros(NFe(), origem_, "NFE:CHAVEACESSO");
  ASSERT_NO_FATAL_FAILURE(DeixaTransacaoInterrompida());
  ASSERT_TRUE(platform::SetReadOnly(origem_).ok());
  CriaExemplo(NFe());

  const SalvageResult r = Salvage(Opcoes(), platform::DefaultFileSystem());
  ASSERT_TRUE(r.ok()) << Resumo(r);
  EXPECT_EQ(Registros(NFe(), destino_, "NFE:CHAVEACESSO"), originais);
  for (const std::string& a : abandonados) EXPECT_FALSE(platform::PathExists(a)) << a;
  EXPECT_TRUE(platform::PathExists(vivo));
  EXPECT_TRUE(platform::PathExists(aberto));
  const std::vector<std::string> restos = Arquivos("*.tpr.*");
  EXPECT_EQ(restos.size(), 2u) << ::testing::PrintToString(restos);
}
#endif

}  // namespace
}  // namespace tables
