// The built tabwarden program against installations in fresh folders. It
// runs as it would from a service or a script: no display and no terminal,
// so every question takes the path of service mode.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "platform/temp_folder.h"
#include "shared/instalacao_fixture.h"
#include "tables/record.h"
#include "tables/table.h"

namespace {

using platform::JoinPath;
using platform::PathExists;
using shared::testing::CriaArquivo;
using shared::testing::CriaPastas;
using shared::testing::LeArquivo;
using shared::testing::VariavelAmbiente;

// Every path under a folder, relative to it, with the size of each file.
void Arvore(const std::string& pasta, const std::string& relativo, std::set<std::string>* saida) {
  std::vector<platform::DirEntry> entradas;
  (void)platform::ListDirectory(JoinPath(pasta, relativo), "*",
                                platform::ListWhat::kFilesAndFolders, &entradas);
  for (const auto& e : entradas) {
    const std::string nome = relativo.empty() ? e.name : JoinPath(relativo, e.name);
    platform::FileInfo info;
    (void)platform::GetFileInfo(JoinPath(pasta, nome), &info);
    saida->insert(nome + (e.is_directory ? "/" : " " + std::to_string(info.size)));
    if (e.is_directory) Arvore(pasta, nome, saida);
  }
}

class E2eTabwardenTest : public ::testing::Test {
 protected:
  E2eTabwardenTest() { sistema_ = Instala(tmp_ / "Sistema"); }

  // A system folder holding the program as "tabwarden.exe".
  std::string Instala(const std::string& pasta) {
    CriaPastas(pasta);
    const std::string programa = JoinPath(pasta, "tabwarden.exe");
    EXPECT_TRUE(platform::CopyFile(TABWARDEN_PROGRAMA, programa, true).ok());
    return pasta;
  }

  // Runs the program of a system folder; its exit code.
  int Roda(const std::string& pasta, const std::vector<std::string>& argumentos) {
    platform::StartOptions opcoes;
    opcoes.hidden = true;
    opcoes.working_directory = tmp_.path();
    int codigo = -1;
    const platform::Status s = platform::RunProcess(
        JoinPath(pasta, "tabwarden.exe"), platform::JoinCommandLine(argumentos), opcoes, &codigo);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return codigo;
  }

  // Today's "sistema" log under a folder, whatever the date.
  static std::string LogSistema(const std::string& pasta) {
    std::vector<platform::DirEntry> logs;
    (void)platform::ListDirectory(JoinPath(pasta, "tmp"), "log-sistema_*.log",
                                  platform::ListWhat::kFilesOnly, &logs);
    std::string texto;
    for (const auto& log : logs) texto += LeArquivo(JoinPath(JoinPath(pasta, "tmp"), log.name));
    return texto;
  }

  std::string Localizador() const { return JoinPath(sistema_, "Dados/ConfigBD.tps"); }

  platform::testing::TempFolder tmp_;
  VariavelAmbiente display_{"DISPLAY", nullptr};
  VariavelAmbiente wayland_{"WAYLAND_DISPLAY", nullptr};
  VariavelAmbiente program_data_{"ProgramData", nullptr};
  std::string sistema_;
};

TEST_F(E2eTabwardenTest, FreshInstallationThenASecondStartTheSameDayCreatesNothing) {
  ASSERT_EQ(Roda(sistema_, {}), 0);
  for (const char* pasta : {"Dados", "backup", "email/recebido", "importar/Outros_anexos",
                            "memorizar/invalidos", "tmp/Crash", "upload/erros", "xml"}) {
    EXPECT_TRUE(platform::IsDirectory(JoinPath(sistema_, pasta))) << pasta;
  }
  EXPECT_EQ(platform::IniRead(JoinPath(sistema_, "System/LEIA-ME.txt"), "Aviso", "Linha1"),
            "Nao apague ou modifique esse arquivo.");
  EXPECT_EQ(platform::IniRead(JoinPath(sistema_, "System/LEIA-ME.txt"), "Check", "Code").size(),
            32u);
  const std::string uid =
      platform::IniRead(JoinPath(sistema_, "Dados/ConfigI.tps"), "globalmachine", "uid");
  EXPECT_EQ(uid.size(), 36u) << uid;
  EXPECT_EQ(platform::IniRead(JoinPath(sistema_, "Dados/ConfigVer.tps"), "tabwarden files",
                              "Versao"),
            "001.001.003");
  EXPECT_TRUE(PathExists(JoinPath(sistema_, "Dados/ConfigG.tps")));
  EXPECT_TRUE(PathExists(Localizador()));

  std::set<std::string> antes;
  Arvore(sistema_, "", &antes);
  ASSERT_EQ(Roda(sistema_, {}), 0);
  std::set<std::string> depois;
  Arvore(sistema_, "", &depois);
  EXPECT_EQ(depois, antes);
}

TEST_F(E2eTabwardenTest, UnreachableFolderAsAServiceStopsWithTheReasonInTheLog) {
  const std::string fora = tmp_ / "servidor/dados";
  EXPECT_EQ(Roda(sistema_, {"svc=1", "pc=" + fora}), 1);
  EXPECT_NE(LogSistema(sistema_).find("Pasta " + fora + " não pode ser acessada."),
            std::string::npos)
      << LogSistema(sistema_);
  EXPECT_FALSE(PathExists(fora));
}

TEST_F(E2eTabwardenTest, ProgramDataFolderIsRefused) {
  const std::string pasta = Instala(tmp_ / "ProgramData/Produto");
  for (const std::vector<std::string>& argumentos :
       {std::vector<std::string>{}, std::vector<std::string>{"svc=1"}}) {
    EXPECT_EQ(Roda(pasta, argumentos), 1);
    EXPECT_FALSE(PathExists(JoinPath(pasta, "Dados")));
  }
  EXPECT_NE(LogSistema(pasta).find("Esse sistema está instalado na pasta " + pasta),
            std::string::npos);
}

TEST_F(E2eTabwardenTest, ParkedDocumentsAreDeliveredAtTheNextStart) {
  const std::string pendente = JoinPath(sistema_, "tmp/needskyfetch");
  CriaPastas(pendente);
  CriaArquivo(JoinPath(pendente, "document.xml"), "<nfeProc/>");
  CriaArquivo(JoinPath(pendente, "notas.txt"), "x");
  const std::string base = tmp_ / "base";
  CriaPastas(base);
  ASSERT_EQ(Roda(sistema_, {"pc=" + base}), 0);
  EXPECT_EQ(LeArquivo(JoinPath(base, "memorizar/document.xml")), "<nfeProc/>");
  EXPECT_FALSE(PathExists(pendente));
  std::set<std::string> arvore;
  Arvore(base, "", &arvore);
  for (const std::string& caminho : arvore) {
    EXPECT_EQ(caminho.find("notas.txt"), std::string::npos) << caminho;
  }
}

TEST_F(E2eTabwardenTest, CommandLineFolderWinsOverTheLocatorWhichStaysUnchanged) {
  const std::string do_localizador = tmp_ / "servidor";
  const std::string da_linha = tmp_ / "linha";
  CriaPastas(do_localizador);
  CriaPastas(da_linha);
  CriaPastas(JoinPath(sistema_, "Dados"));
  {
    const auto& decl = dictionary::DeclaracaoConfigBD();
    tables::Table t;
    t.Point(decl, Localizador());
    ASSERT_TRUE(t.Create());
    ASSERT_TRUE(t.Open(tables::OpenMode::kShared));
    tables::Record r(decl);
    ASSERT_TRUE(r.SetText("CONFIGBD:PASTACONFIGURACAO", do_localizador));
    ASSERT_TRUE(t.Add(r));
  }
  const std::string antes = LeArquivo(Localizador());
  ASSERT_EQ(Roda(sistema_, {"pc=" + da_linha}), 0);
  EXPECT_TRUE(PathExists(JoinPath(da_linha, "Dados/ConfigI.tps")));
  EXPECT_FALSE(PathExists(JoinPath(do_localizador, "Dados")));
  EXPECT_EQ(LeArquivo(Localizador()), antes);

  ASSERT_EQ(Roda(sistema_, {}), 0);
  EXPECT_TRUE(PathExists(JoinPath(do_localizador, "Dados/ConfigI.tps")));
}

TEST_F(E2eTabwardenTest, DamagedLocatorStopsAndIsKept) {
  CriaPastas(JoinPath(sistema_, "Dados"));
  std::string lixo(8192, '\0');
  for (std::size_t i = 0; i < lixo.size(); ++i) lixo[i] = static_cast<char>((i * 7919) % 253);
  CriaArquivo(Localizador(), lixo);
  EXPECT_EQ(Roda(sistema_, {"svc=1"}), 1);
  EXPECT_EQ(LeArquivo(Localizador()), lixo);
  EXPECT_FALSE(PathExists(Localizador() + ".o01"));
  EXPECT_NE(LogSistema(sistema_).find(": Erro 36 - "), std::string::npos) << LogSistema(sistema_);
}

}  // namespace
