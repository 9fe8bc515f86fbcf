// The built skyfetch program against installations in fresh folders and
// the project's update service on a loopback port. The family's programs
// are small shell scripts that answer "versao=1" with their version file
// and note every start in one file. Runs go without a display: a displayed
// run prints its status lines on standard output, which the tests read.
#pragma once

#include <httplib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/instalacao_fixture.h"
#include "support/temp_folder.h"
#include "update_service/service_fixture.h"

namespace e2e {

using platform::JoinPath;
using test_support::CriaArquivo;
using test_support::CriaPastas;
using test_support::LeArquivo;
using test_support::VariavelAmbiente;

// A server that answers every version query with one fixed page.
class CannedService {
 public:
  explicit CannedService(std::string body, std::string content_type = "text/xml")
      : body_(std::move(body)), type_(std::move(content_type)) {
    server_.Post("/.*", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body_, type_);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~CannedService() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  std::string body_;
  std::string type_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

class E2eSkyfetchTest : public ::testing::Test {
 protected:
  E2eSkyfetchTest()
      : service_log_(tmp_ / "service.log", service_clock_) {
    sistema_ = tmp_ / "Sistema";
    releases_ = tmp_ / "releases";
    partidas_ = tmp_ / "partidas.txt";
    CriaPastas(sistema_);
    CriaPastas(releases_);
  }

  // A family program in the system folder: a script that notes each start
  // (its name and arguments) and answers "versao=1" with its version file.
  void Programa(const std::string& arquivo, const std::string& xml_versao, int versao,
                int release, int compilacao) {
    const std::string caminho = JoinPath(sistema_, arquivo);
    CriaArquivo(caminho,
                "#!/bin/sh\n"
                "printf '%s %s\\n' '" + arquivo + "' \"$*\" >> '" + partidas_ + "'\n"
                "case \"$*\" in *versao=1*)\n"
                "  printf '<versao>" + std::to_string(versao) + "</versao>\\r\\n<release>" +
                    std::to_string(release) + "</release>\\r\\n<compilacao>" +
                    std::to_string(compilacao) + "</compilacao>\\r\\n' > '" + xml_versao +
                    "' ;;\n"
                "esac\n");
    ASSERT_EQ(::chmod(caminho.c_str(), 0755), 0);
  }

  // Merivault 2.5.14 beside Quorvist and the monitor, as an office has them.
  void InstalacaoPadrao() {
    Programa("merivault.exe", "versao.xml", 2, 5, 14);
    Programa("quorvist.exe", "versao.xml", 3, 1, 1);
    Programa("merimon.exe", "versaomon.xml", 1, 0, 4);
  }

  // The program as "skyfetch.exe" in folder (made when missing).
  std::string Skyfetch(const std::string& pasta) {
    CriaPastas(pasta);
    const std::string programa = JoinPath(pasta, "skyfetch.exe");
    EXPECT_TRUE(platform::CopyFile(SKYFETCH_PROGRAMA, programa, true, platform::DefaultFileSystem()).ok());
    return programa;
  }
  // The copy a run from the system folder works from.
  std::string SkyfetchDaAtualizacao() { return Skyfetch(JoinPath(sistema_, "tmp/update")); }

  // A version of a label published on the service: its component list.
  void Publica(const std::string& label, int versao, int release, int compilacao) {
    const std::string pasta = JoinPath(
        releases_, label + "/" + std::to_string(versao) + "/" + std::to_string(release) + "/" +
                       std::to_string(compilacao));
    CriaPastas(pasta);
    CriaArquivo(JoinPath(pasta, "i" + label + ".xml"), "<autoupdate></autoupdate>");
  }

  // A release of a system built as a folder of files and published with
  // the project's publisher; its exit code.
  int PublicaPasta(const std::string& origem, const std::string& label, const std::string& versao) {
    platform::StartOptions opcoes;
    opcoes.hidden = true;
    int codigo = -1;
    const platform::Status s = platform::RunProcess(
        SKYFETCH_PUBLISH_PROGRAMA,
        platform::JoinCommandLine({"--source", origem, "--releases", releases_, "--label", label,
                                   "--version", versao}),
        opcoes, &codigo);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return codigo;
  }

  // A download mirror: a second service over the same releases folder. The
  // version query's service then announces it.
  std::string IniciaEspelho() {
    espelho_ = std::make_unique<update_service::testing::RunningService>(
        Config(), service_clock_, espelho_log_);
    return "http://127.0.0.1:" + std::to_string(espelho_->port());
  }

  update_service::ServiceConfig Config() {
    update_service::ServiceConfig config;
    config.releases_folder = releases_;
    config.port = 0;
    return config;
  }

  // Starts the update service; the runs then ask it.
  void IniciaServico(update_service::ServiceConfig config) {
    servico_ = std::make_unique<update_service::testing::RunningService>(
        std::move(config), service_clock_, service_log_);
    endereco_ = "http://127.0.0.1:" + std::to_string(servico_->port());
  }

  // Runs a skyfetch executable with the arguments, without a display; its
  // exit code. What it printed is in saida_.
  int Roda(const std::string& programa, const std::vector<std::string>& argumentos) {
    const std::string arquivo_saida = tmp_ / "saida.txt";
    VariavelAmbiente display{"DISPLAY", ""};
    VariavelAmbiente wayland{"WAYLAND_DISPLAY", ""};
    VariavelAmbiente servico{"SKYFETCH_SERVICO", endereco_.c_str()};
    VariavelAmbiente nome{"PLATFORM_COMPUTER_NAME", "ESCRITORIO1"};
    VariavelAmbiente destino{"SKYFETCH_SAIDA", arquivo_saida.c_str()};
    std::vector<std::string> linha{"-c", "exec \"$0\" \"$@\" >\"$SKYFETCH_SAIDA\" 2>&1", programa};
    linha.insert(linha.end(), argumentos.begin(), argumentos.end());
    platform::StartOptions opcoes;
    opcoes.hidden = true;
    opcoes.working_directory = tmp_.path();
    int codigo = -1;
    const platform::Status s =
        platform::RunProcess("/bin/sh", platform::JoinCommandLine(linha), opcoes, &codigo);
    EXPECT_TRUE(s.ok()) << s.ToString();
    saida_ = LeArquivo(arquivo_saida);
    return codigo;
  }

  // The usual run: the copy in the update folder, for this system folder.
  int RodaSessao(std::vector<std::string> argumentos = {}) {
    argumentos.insert(argumentos.begin(), "po=" + sistema_);
    return Roda(SkyfetchDaAtualizacao(), argumentos);
  }

  // Every start the family's programs noted, one a line.
  std::string Partidas() const {
    return platform::PathExists(partidas_) ? LeArquivo(partidas_) : std::string();
  }

  // Today's "autoupdate" log of the installation.
  std::string Log() const {
    std::vector<platform::DirEntry> logs;
    (void)platform::ListDirectory(JoinPath(sistema_, "tmp"), "log-autoupdate_*.log",
                                  platform::ListWhat::kFilesOnly, &logs);
    std::string texto;
    for (const auto& log : logs) texto += LeArquivo(JoinPath(JoinPath(sistema_, "tmp"), log.name));
    return texto;
  }

  platform::testing::TempFolder tmp_;
  platform::SystemClock service_clock_;
  update_service::RequestLog service_log_;
  update_service::RequestLog espelho_log_{tmp_ / "espelho.log", service_clock_};
  std::unique_ptr<update_service::testing::RunningService> espelho_;
  std::unique_ptr<update_service::testing::RunningService> servico_;
  std::string endereco_ = "http://127.0.0.1:9";
  std::string sistema_;
  std::string releases_;
  std::string partidas_;
  std::string saida_;
};

}  // namespace e2e
