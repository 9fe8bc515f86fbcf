// Whole updates: a release published with the project's publisher, fetched
// from a download mirror into the staging folder and installed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dictionary/declaracoes.h"
#include "e2e_skyfetch/skyfetch_fixture.h"
#include "platform/minisign.h"
#include "updater/downloader.h"
#include "tables/table.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class AtualizacaoTest : public E2eSkyfetchTest {
 protected:
  // Merivault 2.5.14 with a library and a help file in a sub-folder,
  // Quorvist and the monitor beside it; release 2.5.15 of Merivault with
  // new bytes for all three files, published; the service announces a
  // mirror that serves it.
  // espelho: the download mirror the service announces; a second service
  // over the same releases folder when none is given.
  void Prepara(const std::string& espelho = "") {
    InstalacaoPadrao();
    CriaArquivo(JoinPath(sistema_, "merivault.dll"), "biblioteca 2.5.14");
    CriaPastas(JoinPath(sistema_, "ajuda"));
    CriaArquivo(JoinPath(sistema_, "ajuda/manual.chm"), "manual antigo");

    versao_nova_ = tmp_ / "merivault-2.5.15";
    CriaPastas(JoinPath(versao_nova_, "ajuda"));
    const std::string programa = JoinPath(versao_nova_, "merivault.exe");
    CriaArquivo(programa,
                "#!/bin/sh\n"
                "printf '%s %s\\n' 'merivault.exe' \"$*\" >> '" + partidas_ + "'\n"
                "case \"$*\" in *versao=1*)\n"
                "  printf '<versao>2</versao>\\r\\n<release>5</release>\\r\\n"
                "<compilacao>15</compilacao>\\r\\n' > versao.xml ;;\n"
                "esac\n");
    ASSERT_EQ(::chmod(programa.c_str(), 0755), 0);
    CriaArquivo(JoinPath(versao_nova_, "merivault.dll"), "biblioteca 2.5.15, maior que a antiga");
    CriaArquivo(JoinPath(versao_nova_, "ajuda/manual.chm"), std::string(300000, 'm'));
    ASSERT_EQ(PublicaPasta(versao_nova_, "merivault", "2.5.15"), 0);

    update_service::ServiceConfig config = Config();
    config.mirrors = {{espelho.empty() ? IniciaEspelho() : espelho, "00:00:00", "23:59:59"}};
    IniciaServico(config);
  }

  // Whether every file of the release is installed byte for byte.
  void EsperaVersaoNova() {
    for (const char* arquivo : {"merivault.exe", "merivault.dll", "ajuda/manual.chm"}) {
      EXPECT_EQ(LeArquivo(JoinPath(sistema_, arquivo)), LeArquivo(JoinPath(versao_nova_, arquivo)))
          << arquivo;
    }
    struct stat st {};
    ASSERT_EQ(::stat(JoinPath(sistema_, "merivault.exe").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "the updated program must still start";
  }

  std::string Estagio() const { return JoinPath(sistema_, "tmp/update/merivault/2/5/15"); }

  // A general process registered now, as another computer's running update.
  void RegistraGeral() {
    tables::Table tabela(platform::DefaultFileSystem());
    tabela.Point(dictionary::DeclaracaoArqSmf(), JoinPath(sistema_, "Dados/ArqSmf.tps"));
    ASSERT_TRUE(tabela.Open(tables::OpenMode::kShared));
    platform::SystemClock relogio;
    tables::Record r(dictionary::DeclaracaoArqSmf());
    ASSERT_TRUE(r.SetText("ARQSMF:SEMAFORO", "geral"));
    ASSERT_TRUE(r.SetInteger("ARQSMF:DATASEMAFORO", relogio.Today()));
    ASSERT_TRUE(r.SetInteger("ARQSMF:HORA", relogio.Now()));
    ASSERT_TRUE(r.SetText("ARQSMF:OBS", "atualização do sistema"));
    ASSERT_TRUE(r.SetInteger("ARQSMF:TIMEOUT", 3));
    ASSERT_TRUE(r.SetText("ARQSMF:USUARIO", "MARIA em ESCRITORIO2"));
    ASSERT_TRUE(tabela.Add(r));
  }

  std::string versao_nova_;
};

TEST_F(AtualizacaoTest, AFullUpdateStagesAndInstallsTheNewRelease) {
  Prepara();
  EXPECT_EQ(RodaSessao(), 0) << saida_;

  EXPECT_THAT(saida_, HasSubstr("               merivault para 2.5.15"));
  EXPECT_THAT(saida_, HasSubstr("Baixando sistemas"));
  EXPECT_THAT(saida_, HasSubstr("\n  manual.chm.zip: "));
  EXPECT_THAT(saida_, HasSubstr("Conferindo componentes"));
  EXPECT_THAT(saida_, HasSubstr("Atualizando os sistemas"));
  EXPECT_THAT(saida_, HasSubstr("FIM DA ATUALIZAÇÃO"));
  EXPECT_THAT(saida_, Not(HasSubstr("Atualização abortada.")));
  EsperaVersaoNova();
  // The staging folder is complete and holds the components.
  EXPECT_TRUE(platform::PathExists(JoinPath(Estagio(), "download.flg")));
  EXPECT_EQ(LeArquivo(JoinPath(Estagio(), "ajuda/manual.chm")), std::string(300000, 'm'));
  // The family's programs were asked to close, Quorvist notes the date and
  // the monitor is started again as a program (it left no state file).
  EXPECT_THAT(Partidas(), HasSubstr("quorvist.exe po=" + sistema_ + " registra_autoupdate=1"));
  EXPECT_THAT(Partidas(), HasSubstr("merimon.exe pc=" + sistema_));
  EXPECT_FALSE(platform::PathExists(JoinPath(sistema_, "mon/close-up.mon")));

  // Up to date now: a second run fetches nothing.
  const std::string servido = LeArquivo(tmp_ / "espelho.log");
  EXPECT_THAT(servido, HasSubstr(".zip"));
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("*** NENHUM SISTEMA PRECISA SER ATUALIZADO ***"));
  EXPECT_EQ(LeArquivo(tmp_ / "espelho.log"), servido);
}

// An installation that trusts the maker's key: a release published without
// a signature (or any mirror's forged list) is not installed, and the log
// says why; signed for its version, the same release is.
TEST_F(AtualizacaoTest, WithATrustedKeyOnlyASignedReleaseIsInstalled) {
  Prepara();
  // A key that does not read turns no check off: every list is refused.
  CriaArquivo(JoinPath(sistema_, "skyfetch.ini"), "[Assinatura]\r\nChave1=RWQ-mal-copiada\r\n");
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("Falha ao baixar a lista de componentes"));
  EXPECT_THAT(Log(), HasSubstr("Chave de assinatura ignorada (não é uma chave minisign): RWQ-mal-copiada"));
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "merivault.dll")), "biblioteca 2.5.14");

  const platform::minisign::SecretKey chave = platform::minisign::GenerateKey();
  CriaArquivo(JoinPath(sistema_, "skyfetch.ini"),
              "[Assinatura]\r\nChave1=" +
                  platform::minisign::PublicKeyLine(platform::minisign::PublicKeyOf(chave)) +
                  "\r\n");
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("Falha ao baixar a lista de componentes"));
  EXPECT_THAT(saida_, Not(HasSubstr("FIM DA ATUALIZAÇÃO")));
  EXPECT_THAT(Log(), HasSubstr("Lista de componentes recusada"));
  EXPECT_THAT(Log(), HasSubstr("sem assinatura"));
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "merivault.dll")), "biblioteca 2.5.14");

  const std::string lista = JoinPath(releases_, "merivault/2/5/15/imerivault.xml");
  auto assinatura = platform::minisign::Sign(chave, LeArquivo(lista), "skyfetch merivault 2.5.15");
  ASSERT_TRUE(assinatura.ok());
  CriaArquivo(lista + ".minisig", *assinatura);
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("FIM DA ATUALIZAÇÃO"));
  EXPECT_THAT(Log(), HasSubstr("Lista de componentes verificada"));
  EsperaVersaoNova();
}

// nginx, an ordinary web server, serving a copy of the releases folder over
// HTTPS with a certificate of the installation's own authority, is a mirror.
TEST_F(AtualizacaoTest, AnyWebServerOverHttpsIsAMirror) {
  ASSERT_EQ(std::system("test -x /usr/sbin/nginx"), 0) << "nginx is needed";
  const std::string pki = tmp_ / "pki";
  CriaPastas(pki);
  const auto openssl = [&](const std::string& args) {
    return std::system(("cd '" + pki + "' && openssl " + args + " >/dev/null 2>&1").c_str());
  };
  ASSERT_EQ(openssl("req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
                    "-subj /CN=Autoridade-do-escritorio"),
            0);
  CriaArquivo(JoinPath(pki, "srv.ext"), "subjectAltName=IP:127.0.0.1");
  ASSERT_EQ(openssl("req -newkey rsa:2048 -nodes -keyout srv.key -out srv.csr -subj /CN=espelho"), 0);
  ASSERT_EQ(openssl("x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out srv.pem "
                    "-days 2 -extfile srv.ext"),
            0);

  // A free port, then nginx on it, in the foreground, everything under tmp_.
  const int porta = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    ::bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    const int p = ntohs(endereco.sin_port);
    ::close(fd);
    return p;
  }();
  const std::string espelho = "https://127.0.0.1:" + std::to_string(porta);
  Prepara(espelho);
  // The mirror is a plain copy of the releases folder; the query goes
  // through nginx to the service.
  const std::string www = tmp_ / "www";
  CriaPastas(JoinPath(www, "autoupdate/system"));
  ASSERT_EQ(std::system(("cp -r '" + releases_ + "' '" + www + "/autoupdate/system/release'").c_str()), 0);
  const std::string nginx = tmp_ / "nginx";
  CriaPastas(nginx);
  CriaArquivo(JoinPath(nginx, "nginx.conf"),
              // Its workers read tmp_ as the test does (ignored unless root).
              std::string(::geteuid() == 0 ? "user root root;\n" : "") + "daemon off;\npid " + nginx +
                  "/nginx.pid;\nerror_log " + nginx +
                  "/error.log;\nevents {}\nhttp {\n  access_log " + nginx +
                  "/access.log;\n  client_body_temp_path " + nginx + ";\n  proxy_temp_path " +
                  nginx + ";\n  fastcgi_temp_path " + nginx + ";\n  uwsgi_temp_path " + nginx +
                  ";\n  scgi_temp_path " + nginx + ";\n  server {\n    listen 127.0.0.1:" +
                  std::to_string(porta) + " ssl;\n    ssl_certificate " + pki +
                  "/srv.pem;\n    ssl_certificate_key " + pki + "/srv.key;\n    root " + www +
                  ";\n    location /webapi/ { proxy_pass " + endereco_ + "; }\n  }\n}\n");
  const pid_t servidor = ::fork();
  if (servidor == 0) {
    ::execl("/usr/sbin/nginx", "nginx", "-p", nginx.c_str(), "-c",
            (nginx + "/nginx.conf").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  struct Termina {
    pid_t pid;
    ~Termina() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } termina{servidor};
  for (int i = 0; i < 100 && std::system(("curl -sk -o /dev/null " + espelho).c_str()) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  endereco_ = espelho;
  // Before the installation names its authority, the query is refused, and
  // said so.
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("certificado do servidor não confiável"));
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "merivault.dll")), "biblioteca 2.5.14");
  CriaArquivo(JoinPath(sistema_, "skyfetch.ini"), "[Servico]\r\nCA=" + pki + "/ca.pem\r\n");
  // Half of one archive came before a cut (archives come into the system's
  // temporary folder): the rest is asked of nginx as a range.
  const std::string arquivo_zip = "merivault/2/5/15/merivault.dll.zip";
  const std::string zip = LeArquivo(JoinPath(www, "autoupdate/system/release/" + arquivo_zip));
  CriaPastas(JoinPath(sistema_, "tmp"));
  VariavelAmbiente computador{"PLATFORM_COMPUTER_NAME", "ESCRITORIO1"};  // as the runs name it
  CriaArquivo(updater::Downloader::PartialFile(espelho + "/autoupdate/system/release/" + arquivo_zip,
                                               JoinPath(sistema_, "tmp/qualquer.zip")),
              zip.substr(0, zip.size() / 2));

  EXPECT_EQ(RodaSessao(), 0) << saida_;
  ASSERT_THAT(saida_, HasSubstr("FIM DA ATUALIZAÇÃO"))
      << Log() << LeArquivo(JoinPath(nginx, "access.log")) << LeArquivo(JoinPath(nginx, "error.log"));
  EsperaVersaoNova();
  const std::string acessos = LeArquivo(JoinPath(nginx, "access.log"));
  EXPECT_THAT(acessos, HasSubstr("POST /webapi/"));
  EXPECT_THAT(acessos, HasSubstr("GET /autoupdate/system/release/" + arquivo_zip + " HTTP/1.1\" 206"));
}

TEST_F(AtualizacaoTest, AStagedReleaseIsInstalledWithoutFetchingAgain) {
  Prepara();
  // An earlier run left a complete staging folder; the old release is put
  // back as if that run had not installed it.
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  CriaArquivo(JoinPath(sistema_, "merivault.dll"), "biblioteca 2.5.14");
  Programa("merivault.exe", "versao.xml", 2, 5, 14);
  const std::string servido = LeArquivo(tmp_ / "espelho.log");

  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("FIM DA ATUALIZAÇÃO"));
  EsperaVersaoNova();
  EXPECT_EQ(LeArquivo(tmp_ / "espelho.log"), servido) << "nothing fetched again";
}

TEST_F(AtualizacaoTest, LocalModeInstallsFromTheStagingFolderAndStartsTheCaller) {
  Prepara();
  // A complete staging folder, as Tabwarden's guard finds it, beside the
  // old release.
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  CriaArquivo(JoinPath(sistema_, "merivault.dll"), "biblioteca 2.5.14");
  Programa("merivault.exe", "versao.xml", 2, 5, 14);
  CriaPastas(JoinPath(sistema_, "dados"));
  CriaArquivo(JoinPath(sistema_, "dados/ConfigVer.tps"),
              "[ESCRITORIO1]\r\nRun=" + JoinPath(sistema_, "quorvist.exe") +
                  "\r\nParm=depois=1\r\n");
  const std::string servido = LeArquivo(tmp_ / "service.log");
  endereco_ = "http://127.0.0.1:9";  // nobody to ask

  EXPECT_EQ(RodaSessao({"manual=1", "local=" + Estagio(), "sul=merivault"}), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("Consultando a versão dos sistemas já baixados"));
  EXPECT_THAT(saida_, HasSubstr("FIM DA ATUALIZAÇÃO"));
  EsperaVersaoNova();
  EXPECT_EQ(LeArquivo(tmp_ / "service.log"), servido);
  for (int i = 0; i < 100 && Partidas().find("quorvist.exe depois=1") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_THAT(Partidas(), HasSubstr("quorvist.exe depois=1"));
}

// Local mode follows the same rule: a staged version whose list no trusted
// key signed is not installed, and its list does not stay.
TEST_F(AtualizacaoTest, LocalModeWithATrustedKeyRefusesAnUnsignedStagedList) {
  Prepara();
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  CriaArquivo(JoinPath(sistema_, "merivault.dll"), "biblioteca 2.5.14");
  Programa("merivault.exe", "versao.xml", 2, 5, 14);
  const platform::minisign::SecretKey chave = platform::minisign::GenerateKey();
  CriaArquivo(JoinPath(sistema_, "skyfetch.ini"),
              "[Assinatura]\r\nChave1=" +
                  platform::minisign::PublicKeyLine(platform::minisign::PublicKeyOf(chave)) +
                  "\r\n");
  endereco_ = "http://127.0.0.1:9";  // nobody to ask

  EXPECT_EQ(RodaSessao({"manual=1", "local=" + Estagio(), "sul=merivault"}), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("Falha ao baixar a lista de componentes"));
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "merivault.dll")), "biblioteca 2.5.14");
  EXPECT_FALSE(platform::PathExists(JoinPath(Estagio(), "imerivault.xml")));
  EXPECT_THAT(Log(), HasSubstr("sem assinatura"));
}

TEST_F(AtualizacaoTest, AMissingStagedComponentStopsBeforeAnythingIsCopied) {
  Prepara();
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  CriaArquivo(JoinPath(sistema_, "merivault.dll"), "biblioteca 2.5.14");
  Programa("merivault.exe", "versao.xml", 2, 5, 14);
  ASSERT_TRUE(platform::RemoveFile(JoinPath(Estagio(), "merivault.dll"), platform::DefaultFileSystem()).ok());

  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("merivault.dll não existe"));
  EXPECT_THAT(saida_, HasSubstr("\n\nAtualização abortada."));
  EXPECT_FALSE(platform::PathExists(JoinPath(Estagio(), "download.flg")));
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "merivault.dll")), "biblioteca 2.5.14");
}

TEST_F(AtualizacaoTest, AProgramFileHeldOpenStopsTheInstallationAfterTenAttempts) {
  Prepara();
  // Another process keeps the library open through the whole run, as a
  // Merivault still running on this computer would.
  const std::string biblioteca = JoinPath(sistema_, "merivault.dll");
  platform::StartOptions opcoes;
  opcoes.hidden = true;
  int pid = 0;
  ASSERT_TRUE(platform::StartProcess("/bin/sh",
                                     platform::JoinCommandLine(
                                         {"-c", "exec 3<\"$0\"; exec sleep 120", biblioteca}),
                                     opcoes, &pid)
                  .ok());

  EXPECT_EQ(RodaSessao(), 0) << saida_;
  ::kill(pid, SIGTERM);
  int codigo = 0;
  for (int i = 0; i < 500 && !platform::ChildExitCode(pid, &codigo); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  EXPECT_THAT(saida_, HasSubstr("Tentando acesso exclusivo"));
  EXPECT_THAT(saida_, HasSubstr(" 10/10"));
  EXPECT_THAT(saida_, HasSubstr("       Erro: MERIVAULT.DLL - "));
  EXPECT_THAT(saida_, HasSubstr("\n\nAtualização abortada."));
  // Nothing was copied; the staging folder is complete for the next run.
  EXPECT_EQ(LeArquivo(biblioteca), "biblioteca 2.5.14");
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "ajuda/manual.chm")), "manual antigo");
  EXPECT_TRUE(platform::PathExists(JoinPath(Estagio(), "download.flg")));
}

// The kill comes when this many of the forty libraries are new (0: as soon
// as the pass is recorded). They come after merivault.exe in the list, so a
// kill among them leaves the new program beside old libraries: the version
// read from the program alone would call the system up to date.
constexpr int kMomentosDoKill[] = {0, 1, 8, 20, 35};
constexpr int kBibliotecas = 40;
constexpr std::size_t kTamanhoNovo = 256 * 1024;

TEST_F(AtualizacaoTest, ASkyfetchKilledDuringTheInstallIsFinishedByTheNextRun) {
  // Forty libraries make the installing pass long enough to be killed in.
  CriaPastas(tmp_ / "merivault-2.5.15");
  for (int i = 0; i < kBibliotecas; ++i) {
    CriaArquivo(JoinPath(tmp_ / "merivault-2.5.15", "xlib" + std::to_string(i) + ".dll"),
                std::string(kTamanhoNovo, static_cast<char>('a' + i % 26)));
  }
  Prepara();
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EsperaVersaoNova();
  const std::string registro = JoinPath(sistema_, "tmp/update/passe-instalacao.txt");
  const auto novas = [&] {
    int n = 0;
    for (int i = 0; i < kBibliotecas; ++i) {
      struct stat st {};
      const std::string lib = JoinPath(sistema_, "xlib" + std::to_string(i) + ".dll");
      if (::stat(lib.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) == kTamanhoNovo) ++n;
    }
    return n;
  };

  int misturados = 0;
  for (const int momento : kMomentosDoKill) {
    SCOPED_TRACE("killed with " + std::to_string(momento) + " libraries new");
    // The old release again, its staged successor complete.
    CriaArquivo(JoinPath(sistema_, "merivault.dll"), "biblioteca 2.5.14");
    CriaArquivo(JoinPath(sistema_, "ajuda/manual.chm"), "manual antigo");
    for (int i = 0; i < kBibliotecas; ++i) {
      CriaArquivo(JoinPath(sistema_, "xlib" + std::to_string(i) + ".dll"), "antiga");
    }
    Programa("merivault.exe", "versao.xml", 2, 5, 14);

    // Everything the child needs is made before the fork: the test's
    // threads (the services) may hold locks the child would wait on.
    const std::string programa = SkyfetchDaAtualizacao();
    const std::string po = "po=" + sistema_;
    std::vector<std::string> ambiente = {"DISPLAY=", "WAYLAND_DISPLAY=",
                                         "SKYFETCH_SERVICO=" + endereco_,
                                         "PLATFORM_COMPUTER_NAME=ESCRITORIO1"};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view v(*e);
      if (!v.starts_with("DISPLAY=") && !v.starts_with("WAYLAND_DISPLAY=") &&
          !v.starts_with("SKYFETCH_SERVICO=") && !v.starts_with("PLATFORM_COMPUTER_NAME=")) {
        ambiente.emplace_back(v);
      }
    }
    std::vector<char*> envp;
    for (std::string& v : ambiente) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(programa.c_str()), const_cast<char*>(po.c_str()), nullptr};

    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
      const int nulo = ::open("/dev/null", O_WRONLY);
      ::dup2(nulo, 1);
      ::dup2(nulo, 2);
      ::execve(programa.c_str(), argv, envp.data());
      ::_exit(127);
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < limite &&
           !(platform::PathExists(registro) && novas() >= momento)) {
      if (::waitpid(filho, nullptr, WNOHANG) == filho) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(filho, SIGKILL);
    ::waitpid(filho, nullptr, 0);
    const int novas_no_kill = novas();
    if (novas_no_kill > 0 && novas_no_kill < kBibliotecas) ++misturados;

    // The dead run's registration is freed at once on its own computer.
    EXPECT_EQ(RodaSessao(), 0) << saida_;
    EXPECT_THAT(saida_, Not(HasSubstr("Atualização não iniciada")));
    EsperaVersaoNova();
    EXPECT_EQ(novas(), kBibliotecas);
    EXPECT_FALSE(platform::PathExists(registro));
    EXPECT_FALSE(platform::PathExists(JoinPath(sistema_, "tmp/update/substituidos")));
  }
  // The kills found the folder mixed, which is what the next run mends.
  EXPECT_GT(misturados, 0);
  EXPECT_THAT(Log(), HasSubstr("Instalação interrompida encontrada e concluída"));
}

TEST_F(AtualizacaoTest, ARunThatFindsTheInstallationHeldSaysSo) {
  Prepara();
  EXPECT_EQ(RodaSessao(), 0) << saida_;  // the process table exists from now on
  RegistraGeral();
  Programa("merivault.exe", "versao.xml", 2, 5, 14);

  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("*** Atualização não iniciada: "));
  EXPECT_THAT(saida_, HasSubstr("MARIA em ESCRITORIO2"));
  EXPECT_THAT(Log(), HasSubstr("*** Atualização não iniciada: "));
}

}  // namespace
}  // namespace e2e
