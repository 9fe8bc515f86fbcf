// A data folder for semaphore tests on the fake clock, with direct access to
// the process table: rows other processes (or crashed ones) left, and what
// the semaphore wrote.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "coordination/smf.h"
#include "tables/record.h"
#include "tables/table.h"
#include "support/utilitario_fixture.h"

namespace test_support {

// One row of the process table as read back.
struct Linha {
  std::string semaforo;
  std::int32_t data = 0;
  std::int32_t hora = 0;
  std::string obs;
  std::string usuario;
  std::int64_t timeout = 0;
  int pode_interromper = 0;
};

class SmfTest : public UtilitarioTest {
 protected:
  SmfTest() {
    glo.NomeComputador = "PC-01";
    glo.NomeUsuario = "ANA";
    EXPECT_TRUE(platform::MakeDirectory(dados).ok());
    // The monitor's control folder of the installation.
    EXPECT_TRUE(platform::MakeDirectory(pasta / "mon").ok());
  }

  // A semaphore on the data folder, attributes set, not yet registered.
  std::unique_ptr<coordination::Smf> Processo(const std::string& nome, const std::string& descricao,
                                int pode_interromper = 0, int espera_abrir = 0,
                                std::int32_t timeout = 3) {
    auto smf = std::make_unique<coordination::Smf>(glo, util, clock, ui);
    smf->PastaSemaforo(dados);
    smf->NomeSemaforo(nome);
    smf->DescricaoSemaforo(descricao);
    smf->TimeOut(timeout);
    smf->PodeInterromper(pode_interromper);
    smf->EsperaAbrir(espera_abrir);
    return smf;
  }

  std::string Tabela() const { return platform::ResolvePath(dados + "/arqsmf.tps"); }

  // Every row in file order; fails the test when the table cannot be read.
  // Other processes may be writing it: a busy table is read again.
  std::vector<Linha> Linhas() const {
    tables::TableError erro;
    for (int tentativa = 0; tentativa < 50; ++tentativa) {
      std::vector<Linha> linhas;
      tables::Table tabela;
      tabela.Point(dictionary::DeclaracaoArqSmf(), Tabela());
      tables::Record r(dictionary::DeclaracaoArqSmf());
      if (tabela.Open(tables::OpenMode::kShared) && tabela.SetOrder()) {
        while (tabela.Next(&r)) {
          linhas.push_back({r.Clipped("ARQSMF:SEMAFORO"),
                            static_cast<std::int32_t>(r.Integer("ARQSMF:DATASEMAFORO")),
                            static_cast<std::int32_t>(r.Integer("ARQSMF:HORA")),
                            r.Clipped("ARQSMF:OBS"), r.Clipped("ARQSMF:USUARIO"),
                            r.Integer("ARQSMF:TIMEOUT"),
                            static_cast<int>(r.Integer("ARQSMF:PODEINTERROMPER"))});
        }
        if (tabela.error().number == tables::kRecordNotAvailable) return linhas;  // the end
      }
      erro = tabela.error();
      if (erro.number != tables::kAccessDenied) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "lendo " << Tabela() << ": " << erro.number << " " << erro.driver_text;
    return {};
  }

  std::vector<std::string> Nomes() const {
    std::vector<std::string> nomes;
    for (const Linha& l : Linhas()) nomes.push_back(l.semaforo);
    return nomes;
  }

  // Adds a row as another process (or one that crashed) would have left it.
  void InsereLinha(const Linha& linha) {
    tables::Table tabela;
    tabela.Point(dictionary::DeclaracaoArqSmf(), Tabela());
    if (!platform::PathExists(Tabela())) {
      ASSERT_TRUE(tabela.Create());
    }
    ASSERT_TRUE(tabela.Open(tables::OpenMode::kShared));
    tables::Record r(dictionary::DeclaracaoArqSmf());
    ASSERT_TRUE(r.SetText("ARQSMF:SEMAFORO", linha.semaforo));
    ASSERT_TRUE(r.SetInteger("ARQSMF:DATASEMAFORO", linha.data));
    ASSERT_TRUE(r.SetInteger("ARQSMF:HORA", linha.hora));
    ASSERT_TRUE(r.SetText("ARQSMF:OBS", linha.obs));
    ASSERT_TRUE(r.SetText("ARQSMF:USUARIO", linha.usuario));
    ASSERT_TRUE(r.SetInteger("ARQSMF:TIMEOUT", linha.timeout));
    ASSERT_TRUE(r.SetInteger("ARQSMF:PODEINTERROMPER", linha.pode_interromper));
    ASSERT_TRUE(tabela.Add(r)) << tabela.error().driver_text;
  }

  // A row of a process that is alive now.
  static Linha Viva(const std::string& nome, int pode_interromper = 0, std::int64_t timeout = 3) {
    return {nome, Hoje(), Agora(), nome + " obs", "JOAO em PC-02 desde 11/12/2026 às 10:00:00",
            timeout, pode_interromper};
  }

  void RemoveLinha(const std::string& nome) {
    tables::Table tabela;
    tabela.Point(dictionary::DeclaracaoArqSmf(), Tabela());
    ASSERT_TRUE(tabela.Open(tables::OpenMode::kShared));
    tables::Record r(dictionary::DeclaracaoArqSmf());
    ASSERT_TRUE(r.SetText("ARQSMF:SEMAFORO", nome));
    ASSERT_TRUE(tabela.Get("ARQSMF:PK_SEMAFORO", &r)) << nome;
    ASSERT_TRUE(tabela.Delete());
  }

  std::vector<std::string> Crash() const { return Nomes(pasta / "tmp/crash"); }
  using UtilitarioTest::Nomes;

  const std::string dados = pasta / "Dados";
};

}  // namespace test_support
