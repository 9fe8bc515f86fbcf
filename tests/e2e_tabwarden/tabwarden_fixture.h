// The built tabwarden program against installations in fresh folders. It
// runs as it would from a service or a script: no display and no terminal,
// so every question takes the path of service mode. Tables are made and
// filled by the built table tool, as a person or the installer would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/temp_folder.h"
#include "support/instalacao_fixture.h"
#include "tables/record.h"
#include "tables/table.h"

namespace e2e {

using namespace test_support;

using platform::JoinPath;
using platform::PathExists;
using test_support::CriaArquivo;
using test_support::CriaPastas;
using test_support::LeArquivo;
using test_support::VariavelAmbiente;

// Field name -> value as text; a record of a table.
using Campos = std::map<std::string, std::string>;

// Every path under a folder, relative to it, with the size of each file.
inline void Arvore(const std::string& pasta, const std::string& relativo,
                   std::set<std::string>* saida) {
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

// A CSV field as the table tool reads it.
inline std::string CampoCsv(const std::string& valor) {
  if (valor.find_first_of(",\"\r\n") == std::string::npos) return valor;
  std::string saida = "\"";
  for (char c : valor) {
    if (c == '"') saida += '"';
    saida += c;
  }
  return saida + "\"";
}

class E2eTabwardenTest : public ::testing::Test {
 protected:
  E2eTabwardenTest() { sistema_ = Instala(tmp_ / "Sistema"); }

  // A system folder holding the program as "tabwarden.exe".
  std::string Instala(const std::string& pasta) {
    CriaPastas(pasta);
    const std::string programa = JoinPath(pasta, "tabwarden.exe");
    EXPECT_TRUE(platform::CopyFile(TABWARDEN_PROGRAMA, programa, true, platform::DefaultFileSystem()).ok());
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

  // Starts the program of a system folder as if on the computer named, its
  // standard output going to the file saida (discarded when empty), and
  // returns at once: its process id.
  int Inicia(const std::string& pasta, const std::string& computador,
             const std::vector<std::string>& argumentos, const std::string& saida = {}) {
    VariavelAmbiente nome{"PLATFORM_COMPUTER_NAME", computador.c_str()};
    platform::StartOptions opcoes;
    opcoes.hidden = true;
    opcoes.working_directory = tmp_.path();
    int pid = 0;
#ifdef _WIN32
    // No sh to redirect with: started directly, its output discarded.
    EXPECT_TRUE(saida.empty()) << "the output of a run is kept on Linux only";
    const platform::Status s = platform::StartProcess(
        JoinPath(pasta, "tabwarden.exe"), platform::JoinCommandLine(argumentos), opcoes, &pid);
#else
    VariavelAmbiente arquivo{"TABWARDEN_SAIDA", saida.empty() ? "/dev/null" : saida.c_str()};
    std::vector<std::string> linha{"-c", "exec \"$0\" \"$@\" >\"$TABWARDEN_SAIDA\" 2>&1",
                                   JoinPath(pasta, "tabwarden.exe")};
    linha.insert(linha.end(), argumentos.begin(), argumentos.end());
    const platform::Status s =
        platform::StartProcess("/bin/sh", platform::JoinCommandLine(linha), opcoes, &pid);
#endif
    EXPECT_TRUE(s.ok()) << s.ToString();
    return pid;
  }

  // Waits for a program started by Inicia: its exit code (128 + the signal
  // that ended it), -1 when it still runs after a minute.
  static int Termina(int pid) {
    int codigo = -1;
    for (int i = 0; i < 6000 && !platform::ChildExitCode(pid, &codigo); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return codigo;
  }

  // Runs the table tool (its messages go to the test's output); its exit code.
  int Tpsfix(const std::vector<std::string>& argumentos) {
    platform::StartOptions opcoes;
    opcoes.working_directory = tmp_.path();
    int codigo = -1;
    const platform::Status s = platform::RunProcess(
        TPSFIX_PROGRAMA, platform::JoinCommandLine(argumentos), opcoes, &codigo);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return codigo;
  }

  // A table of the data folder made by the table tool: created empty, then
  // the records imported from a CSV; fields not given are blank or 0.
  void CriaTabela(const tables::TableDecl& decl, const std::vector<Campos>& registros) {
    const std::string arquivo = JoinPath(Dados(), decl.file_name);
    CriaPastas(Dados());
    ASSERT_EQ(Tpsfix({"cria", arquivo}), 0) << arquivo;
    if (registros.empty()) return;
    std::string csv;
    for (std::size_t i = 0; i < decl.fields.size(); ++i) {
      csv += (i > 0 ? "," : "") + CampoCsv(decl.fields[i].name);
    }
    csv += "\r\n";
    for (const Campos& registro : registros) {
      for (std::size_t i = 0; i < decl.fields.size(); ++i) {
        const tables::FieldDecl& campo = decl.fields[i];
        const auto valor = registro.find(campo.name);
        std::string texto;
        if (valor != registro.end()) {
          texto = valor->second;
        } else if (campo.type == tables::FieldType::kByte ||
                   campo.type == tables::FieldType::kLong) {
          texto = "0";
        }
        csv += (i > 0 ? "," : "") + CampoCsv(texto);
      }
      csv += "\r\n";
    }
    const std::string arquivo_csv = tmp_ / (decl.label + ".csv");
    CriaArquivo(arquivo_csv, csv);
    ASSERT_EQ(Tpsfix({"importa", arquivo, arquivo_csv}), 0) << csv;
  }

  // The given fields of every record of a data-folder table, in file order,
  // read by the table engine.
  std::vector<Campos> Le(const tables::TableDecl& decl, const std::vector<std::string>& campos) {
    std::vector<Campos> registros;
    tables::Table tabela;
    tabela.Point(decl, JoinPath(Dados(), decl.file_name));
    EXPECT_TRUE(tabela.Open(tables::OpenMode::kSharedReadOnly)) << tabela.error().text;
    if (!tabela.is_open() || !tabela.SetOrder()) return registros;
    tables::Record registro(decl);
    while (tabela.Next(&registro)) {
      Campos lido;
      for (const std::string& campo : campos) {
        const tables::FieldDecl* f = decl.FindField(campo);
        lido[campo] = f != nullptr && (f->type == tables::FieldType::kByte ||
                                       f->type == tables::FieldType::kLong)
                          ? std::to_string(registro.Integer(campo))
                          : registro.Clipped(campo);
      }
      registros.push_back(lido);
    }
    EXPECT_EQ(tabela.error().number, tables::kRecordNotAvailable) << tabela.error().text;
    return registros;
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

  static std::int32_t Hoje() {
    platform::SystemClock relogio;
    return relogio.Today();
  }

  std::string Dados() const { return JoinPath(sistema_, "Dados"); }
  std::string Localizador() const { return JoinPath(sistema_, "Dados/ConfigBD.tps"); }
  std::string ControleConversoes() const { return JoinPath(Dados(), "CtrlCnv.tps"); }

  platform::testing::TempFolder tmp_;
  VariavelAmbiente display_{"DISPLAY", nullptr};
  VariavelAmbiente wayland_{"WAYLAND_DISPLAY", nullptr};
  VariavelAmbiente program_data_{"ProgramData", nullptr};
  std::string sistema_;
};

}  // namespace e2e
