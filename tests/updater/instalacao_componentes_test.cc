/*
 * Tests the installer of staged updates in two parts. The first part covers the exclusive-access
 * check: which files it looks at, the order it tries them in, and how it retries and fails against
 * a file held by another process. The second part covers the checking and installing passes:
 * staged release lists are copied into the system folder, replaced files are kept, and any
 * failure, stop or interruption puts the old release back. A kept-files record lets the next
 * session's RetomaPasseInterrompido either finish or undo a broken pass. The fixture wires a fake
 * clock, a scripted UI and a wrapping file system that can fake a full disk. Crash and stop cases
 * run the pass in child processes, and each test judges the result by snapshots of the folders'
 * contents.
 */
#include "updater/instalacao_componentes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/lancador.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/recording_status.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "text/case.h"
#include "updater/sessao_textos.h"
#include "support/test_env.h"

namespace updater {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::int32_t kToday = 82528;  // 11 December 2026

// --- Which files the exclusive-access test looks at --------------------------

TEST(TestaArquivoExclusivoTest, ProgramFilesOnlyAndVeltrixSparedInQuorvist) {
  // Each row gives a file name, a system label and whether the check must try the file. The rows
  // show that only the text after the last dot is matched. They also show that the label is
  // compared ignoring case and trailing spaces, so a label with extra words such as a version
  // suffix counts as another installation.
  struct Case {
    const char* nome;
    const char* sistema;
    bool testado;
  } cases[] = {
      {"merivault.exe", "Merivault", true},
      {"LSPUZIPX.DLL", "Merivault", true},
      {"Manual.Pdf", "Merivault", true},
      {"ajuda.CHM", "Merivault", true},
      {"tabelas.dat", "Merivault", true},
      {"leia.txt", "Merivault", false},
      {"merivault.ini", "Merivault", false},
      {"dados.tps", "Merivault", false},
      {"exe", "Merivault", false},            // no extension at all
      {"programa.exe.bak", "Merivault", false},  // the last "." counts
      {"arquivo.dll.exe", "Merivault", true},
      // Veltrix's files run on during a Quorvist update.
      {"veltrixservico.exe", "Quorvist", false},
      {"VeltrixServico.EXE", "quorvist", false},
      {"veltrix.exe", "Quorvist  ", false},
      {"metroframework.dll", "QUORVIST", false},
      {"newtonsoft.json.dll", "Quorvist", false},
      {"corvane.sat.dll", "Quorvist", false},
      {"nfe.assinatura.dll", "Quorvist", false},
      {"NFe.Danfe.DLL", "Quorvist", false},
      {"nfe.config.exe", "Quorvist", true},  // "nfe." spares libraries only
      {"quorvist.exe", "Quorvist", true},
      // The same files in another installation are its own.
      {"veltrixservico.exe", "Merivault", true},
      {"nfe.assinatura.dll", "Merivault", true},
      {"veltrix.exe", "Quorvist 3.x", true},
  };
  // Each mismatch prints both the name and the label, so the failing row can be seen among the
  // many table rows.
  for (const Case& c : cases) {
    EXPECT_EQ(TestaArquivoExclusivo(c.nome, c.sistema), c.testado) << c.nome << " / " << c.sistema;
  }
}

// Another process keeps a file open, or runs it as its program, until the
// object goes.
class HeldOpen {
 public:
  // Forks once. When running is set, the child execs the file itself with the argument "60", so
  // the file is a live program image. Otherwise the child opens the file read-only and then blocks
  // in pause until a signal ends it. The parent returns only after the file refuses an exclusive
  // open, so the test never races the child's start.
  explicit HeldOpen(const std::string& path, bool running = false) {
    child_ = ::fork();
    if (child_ == 0) {
      // If execl fails, the child ends with status 1 and the later expectation that the file is
      // held reports the failure.
      if (running) {
        ::execl(path.c_str(), "programa", "60", static_cast<char*>(nullptr));
        ::_exit(1);
      }
      const int fd = ::open(path.c_str(), O_RDONLY);
      ::pause();
      ::_exit(fd >= 0 ? 0 : 1);
    }
    EXPECT_GT(child_, 0);
    // Until the child has it open, the file is free.
    for (int i = 0; i < 300 && platform::TryExclusiveOpen(path).ok(); ++i) ::usleep(10000);
    EXPECT_FALSE(platform::TryExclusiveOpen(path).ok()) << path << " never got held";
  }
  // Kills the child and reaps it, so the file is released and no zombie remains before the round's
  // temporary folder is removed.
  ~HeldOpen() {
    // A failed fork leaves child_ at -1, and then there is nothing to kill. In the parent, child_
    // is never 0.
    if (child_ <= 0) return;
    ::kill(child_, SIGTERM);
    int status = 0;
    ::waitpid(child_, &status, 0);
  }
  // Copying is deleted so that two objects never signal and wait on the same child.
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

 private:
  pid_t child_ = -1;
};

// A full disk for the copies of some files: once a file whose path begins
// with one of the given ones has been opened for reading, the next file
// opened for writing refuses every write.
class DiskFullFor final : public platform::FileSystem {
 public:
  // Paths are matched as prefixes, so a folder path makes every file beneath it a source.
  void add_source(std::string path) { sources_.push_back(std::move(path)); }
  void clear_sources() { sources_.clear(); }
  int refused() const { return refused_; }

  // The real open comes first. On failure its error passes through, and the read and full state
  // stay as they were.
  int Open(const std::string& path, int flags, mode_t mode, platform::UniqueFd* fd) override {
    const int err = real_.Open(path, flags, mode, fd);
    if (err != 0) return err;
    // The descriptor number of a closed full file can come back for an unrelated file, and that
    // file must not inherit the refusal.
    if (fd->get() == full_fd_) full_fd_ = -1;  // a number used again
    // Every read-only open resets reading_source_, so only a write open that directly follows the
    // read of a source is marked full.
    if ((flags & O_ACCMODE) == O_RDONLY) {
      // rfind(s, 0) == 0 is a prefix test. For example, reading the staged c.dat matches its own
      // path as a source.
      reading_source_ = std::any_of(sources_.begin(), sources_.end(), [&](const std::string& s) {
        return path.rfind(s, 0) == 0;
      });
    } else if (reading_source_) {
      full_fd_ = fd->get();
      reading_source_ = false;
    }
    return 0;
  }
  // Refused writes report zero bytes and ENOSPC, and they are counted so tests can prove the fault
  // was actually hit. The fd >= 0 check matters because -1 marks that no file is full.
  int Write(int fd, const void* data, std::size_t size, std::size_t* written) override {
    if (fd >= 0 && fd == full_fd_) {
      ++refused_;
      *written = 0;
      return ENOSPC;
    }
    return real_.Write(fd, data, size, written);
  }
  int Read(int fd, void* buffer, std::size_t size, std::size_t* got) override {
    return real_.Read(fd, buffer, size, got);
  }
  int Sync(int fd) override { return real_.Sync(fd); }
  // Closing the full file clears the mark before the real close frees the descriptor number.
  int Close(platform::UniqueFd fd) override {
    if (fd.get() == full_fd_) full_fd_ = -1;
    return real_.Close(std::move(fd));
  }
  int Stat(const std::string& path, struct stat* info) override { return real_.Stat(path, info); }
  int Link(const std::string& from, const std::string& to) override { return real_.Link(from, to); }
  int Rename(const std::string& from, const std::string& to) override {
    return real_.Rename(from, to);
  }
  int Unlink(const std::string& path) override { return real_.Unlink(path); }

 private:
  // Every call that is not overridden for the fault goes straight to the platform's default file
  // system.
  platform::FileSystem& real_ = platform::DefaultFileSystem();
  std::vector<std::string> sources_;
  bool reading_source_ = false;
  int full_fd_ = -1;
  int refused_ = 0;
};

// A component of a staged release and its bytes.
struct Componente {
  std::string name;
  // Written as-is into the release list's destdir element and also resolved by DestinationFolder
  // against the staging folder, so a value such as "{app}\relatorios" places the file in a
  // subfolder.
  std::string destdir;
  std::string data;
};

// Each test gets fresh temporary folders and objects. Members are built in declaration order, so
// the order of the fields at the end of the class is what lets each one use the ones above it.
class InstalacaoTest : public ::testing::Test {
 protected:
  // Creates the system, configuration and temporary folders inside the test's temporary folder. It
  // points the parameters at them and makes the update folder, which holds the pass record and the
  // kept files. It then opens the "Autoupdate" log whose text LogText reads.
  InstalacaoTest() {
    glo.PastaOriginal = folder / "sistema";
    glo.PastaConfiguracao = folder / "config";
    glo.PastaTemp = folder / "temp";
    for (const std::string& f : {glo.PastaOriginal, glo.PastaConfiguracao, glo.PastaTemp}) {
      EXPECT_TRUE(platform::MakeDirectory(f).ok());
    }
    parametros.pasta_original = glo.PastaOriginal;
    parametros.pasta_configuracao = glo.PastaConfiguracao;
    EXPECT_TRUE(util.CriaCaminho(parametros.PastaAtualizacao()));
    log = util.RegistraLog("Autoupdate");
  }

  // Builds a new installer on every call over the fixture's shared utility, components and status.
  // Between calls, state carries over only through files, which the resume tests rely on.
  InstalacaoComponentes Instalacao(const std::string& sistema = "Merivault") {
    return InstalacaoComponentes(parametros, util, componentes, status, sistema, log);
  }

  std::string Sistema(const std::string& relative) const {
    return platform::JoinPath(parametros.pasta_original, relative);
  }
  // Parent folders are made first, so nested paths such as "sub.exe/dentro.exe" can be written. A
  // failing ASSERT here returns only from this helper.
  void Escreve(const std::string& path, const std::string& data) {
    ASSERT_TRUE(util.CriaCaminho(platform::ParentFolder(path)));
    ASSERT_TRUE(platform::WriteFile(path, data).ok()) << path;
  }
  // Returns "<missing>" instead of an empty string, so a deleted file can never compare equal to
  // an empty one.
  static std::string Le(const std::string& path) {
    std::string contents;
    if (!platform::ReadFile(path, &contents).ok()) return "<missing>";
    return contents;
  }
  // Sets both the access time and the modification time to the same whole second. The replacement
  // rule and the restore checks compare modification times.
  static void MudaData(const std::string& path, std::int64_t unix_time) {
    const struct timespec times[2] = {{unix_time, 0}, {unix_time, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }

  // A system marked and staged with these components: the list in its
  // staging folder and each component's file, unless left out.
  Qsys Prepara(const std::string& label, const std::vector<Componente>& componentes,
               const std::vector<std::string>& sem_arquivo = {}) {
    // Every staged system is version 2.5.15. The same numbers go into the Qsys fields, into
    // PastaVersao for the staging folder and into the XML appversion, so they all agree.
    Qsys q;
    q.sistema = label;
    q.label = label;
    q.xml_info = "i" + label + ".xml";
    q.versao_www = 2;
    q.release_www = 5;
    q.compilacao_www = 15;
    q.atualizar = true;
    q.baixado = true;
    q.pasta_versao_local = parametros.PastaVersao(label, 2, 5, 15);
    q.xml_info_local = platform::JoinPath(q.pasta_versao_local, q.xml_info);
    // The list uses CRLF line ends, and each entry's size is the byte count of its data. For
    // example, "a novo" gives <size>6</size>.
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<autoupdate>\r\n"
                      "<appversion>2.5.15</appversion>\r\n";
    for (const Componente& c : componentes) {
      xml += "<file><name>" + c.name + "</name><destdir>" + c.destdir +
             "</destdir><version>2.5.15</version><date>82527</date><time>5221501</time><size>" +
             std::to_string(c.data.size()) + "</size></file>\r\n";
      // A left-out component stays in the list with its size but gets no staged file, which is how
      // the "não existe" case is built.
      if (std::find(sem_arquivo.begin(), sem_arquivo.end(), c.name) != sem_arquivo.end()) continue;
      Escreve(Staged(q, c), c.data);
    }
    // The list is written after every component file.
    Escreve(q.xml_info_local, xml + "</autoupdate>\r\n");
    // The download flag file. The crash test removes it to make a stage count as incomplete, and
    // the failed-check test expects it gone.
    Escreve(platform::JoinPath(q.pasta_versao_local, textos::kDownloadFlg), "[Autoupdate]\r\n");
    return q;
  }
  // The path where the pass looks for a component's staged bytes. Tests use it to change their
  // time or to mark them as a full-disk source.
  static std::string Staged(const Qsys& q, const Componente& c) {
    return platform::JoinPath(DestinationFolder(c.destdir, q.pasta_versao_local), c.name);
  }

  // Every file below folder with its bytes, by relative path; the update
  // folder (the session's own) is left out.
  std::map<std::string, std::string> Conteudo(const std::string& base, const std::string& sub = "") {
    // Listing errors are ignored, so a folder that does not exist yields an empty map. The IsEmpty
    // checks on the kept-files folder rely on this.
    std::map<std::string, std::string> out;
    std::vector<platform::DirEntry> entries;
    (void)platform::ListDirectory(platform::JoinPath(base, sub), "*",
                                  platform::ListWhat::kFilesAndFolders, &entries);
    for (const platform::DirEntry& e : entries) {
      const std::string relative = sub.empty() ? e.name : sub + "/" + e.name;
      // Only a top-level entry named "tmp" is skipped. A nested one has the prefix "sub/" and is
      // kept.
      if (relative == "tmp") continue;
      const std::string path = platform::JoinPath(base, relative);
      if (platform::IsDirectory(path)) {
        // Nested files are merged in under their full relative path, for example
        // "relatorios/r.dat".
        for (const auto& [name, data] : Conteudo(base, relative)) out[name] = data;
      } else {
        out[relative] = Le(path);
      }
    }
    return out;
  }
  // Reads the file behind the log handle. The result is "<missing>" while nothing has been logged.
  std::string LogText() { return Le(util.CaminhoLog(log)); }
  std::string Registro() const {
    return platform::JoinPath(parametros.PastaAtualizacao(), textos::kRegistroPasse);
  }
  std::string Guardados() const {
    return platform::JoinPath(parametros.PastaAtualizacao(), textos::kSubstituidos);
  }
  // Makes the system folder hold exactly these files (its update folder aside).
  void PoeSistema(const std::map<std::string, std::string>& arquivos) {
    // Files go first, found at every depth by Conteudo. Folders are removed after them, and only
    // the top-level ones, skipping "tmp" so the update folder survives.
    for (const auto& [nome, dados] : Conteudo(parametros.pasta_original)) {
      ASSERT_TRUE(platform::RemoveFile(Sistema(nome), platform::DefaultFileSystem()).ok()) << nome;
    }
    std::vector<platform::DirEntry> pastas;
    (void)platform::ListDirectory(parametros.pasta_original, "*", platform::ListWhat::kFoldersOnly,
                                  &pastas);
    for (const platform::DirEntry& e : pastas) {
      if (e.name != "tmp") (void)util.RemovePasta(Sistema(e.name));
    }
    for (const auto& [nome, dados] : arquivos) Escreve(Sistema(nome), dados);
  }
  // The installing pass with its own utility object on file system fs, as
  // a Skyfetch of its own (a child process) runs it.
  void PassaCom(platform::FileSystem& fs, std::vector<Qsys> qsys) {
    // Builds a whole independent object graph over fs while sharing the fixture's globals, clock,
    // UI, parameters and status. Every file call of the pass then goes through the given wrapper.
    // The result and the message are dropped, so callers judge only by the folders. It runs inside
    // child processes.
    platform::testing::TestEnv env{clock, fs};
    runtime::Utilitario u{glo, env, ui};
    runtime::Lancador l{glo, u};
    ZipExtractor x{glo, u, clock, l};
    UpdateServiceClient c{glo, u, clock, ServiceSettings{}, 0, false};
    Componentes comp{parametros, u, clock, c, x, status};
    InstalacaoComponentes instalacao(parametros, u, comp, status, "Merivault",
                                     u.RegistraLog("Autoupdate"));
    std::string mensagem;
    (void)instalacao.InstalaSistemas(qsys, sempre, &mensagem);
  }
  // Status lines carry a kind prefix: "+" for added lines, "=" for progress or results, "status:"
  // for the status text.
  std::vector<std::string> Linhas(std::string_view inicio) const {
    std::vector<std::string> out;
    for (const std::string& l : status.lines) {
      if (l.rfind(inicio, 0) == 0) out.push_back(l);
    }
    return out;
  }

  platform::testing::TempFolder folder;
  platform::FakeClock clock{kToday, platform::TimeValue(10, 0, 0)};
  ui::ScriptedUi ui{clock};
  runtime::Globais glo;
  // With no sources added it forwards every call unchanged. util, and through it the installer,
  // does all its file work through it.
  DiskFullFor fs;
  // Its services().free_space is what the free-space test lowers and raises.
  platform::testing::TestEnv machine{clock, fs};
  runtime::Utilitario util{glo, machine, ui};
  runtime::Lancador lancador{glo, util};
  ZipExtractor extractor{glo, util, clock, lancador};
  ParametrosSkyfetch parametros;
  test_support::RecordingStatus status;
  UpdateServiceClient client{glo, util, clock, ServiceSettings{}, 0, false};
  Componentes componentes{parametros, util, clock, client, extractor, status};
  // Set by the constructor body and passed to each new installer.
  int log = 0;
  // The continuation callback the passes ask. This one always lets the pass go on.
  std::function<bool()> sempre = [] { return true; };
};

// --- The exclusive-access test -----------------------------------------------

TEST_F(InstalacaoTest, ProgramFilesAreTriedLargestFirst) {
  // Sizes 300, 50 and 10 give the order b.exe, c.PDF, a.dll. The larger leia.txt is never tried,
  // and neither is dentro.exe: it lies below a folder that is only named like a program.
  Escreve(Sistema("a.dll"), std::string(10, 'a'));
  Escreve(Sistema("b.exe"), std::string(300, 'b'));
  Escreve(Sistema("c.PDF"), std::string(50, 'c'));
  Escreve(Sistema("leia.txt"), std::string(1000, 't'));
  Escreve(Sistema("sub.exe/dentro.exe"), std::string(2000, 'd'));

  EXPECT_TRUE(Instalacao().TestaAcessoExclusivo());
  EXPECT_THAT(status.lines,
              ElementsAre(std::string("+") + textos::kTentandoAcessoExclusivo,
                          "status:Testando b.exe...", "status:Testando c.PDF...",
                          "status:Testando a.dll...", "=OK"));
  // All files were free on the first attempt, so the fake clock never paused.
  EXPECT_EQ(clock.paused_ms(), 0);
}

// A system folder that cannot be read has no file known to be free.
TEST_F(InstalacaoTest, ASystemFolderThatCannotBeListedFailsTheTest) {
  Escreve(Sistema("programa.exe"), "p");
  // Pointing the system folder at a file makes the listing fail.
  parametros.pasta_original = Sistema("programa.exe");  // a file: no listing
  EXPECT_FALSE(Instalacao().TestaAcessoExclusivo());
  // Two "+" lines: the heading, then the error line, which starts with the folder path and " - ".
  ASSERT_EQ(Linhas("+").size(), 2u);
  EXPECT_EQ(Linhas("+")[1].rfind("+       Erro: " + parametros.pasta_original + " - ", 0), 0u)
      << Linhas("+")[1];
  EXPECT_THAT(status.lines, Not(Contains("=OK")));
}

TEST_F(InstalacaoTest, AFileHeldByAnotherProcessBlocksAfterTenAttempts) {
  struct Case {
    const char* nome;
    const char* sistema;
    bool livre;
    // When set, the file is a copy of /bin/sleep, run by HeldOpen for 60 s.
    bool rodando = false;  // the file is another process's running program
  } cases[] = {
      {"MANUAL.PDF", "Merivault", false},
      {"veltrixservico.exe", "Merivault", false},
      {"merimon.exe", "Merivault", false, true},
      // Veltrix's service keeps its files open during a Quorvist update.
      {"veltrixservico.exe", "Quorvist", true},
      {"veltrixservico.exe", "Quorvist", true, true},
  };
  // Each round uses a new temporary system folder, so files held or left by an earlier round are
  // not seen.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nome) + " / " + c.sistema);
    platform::testing::TempFolder round;
    parametros.pasta_original = round.path();
    // At 1,000,000 bytes this free file is the largest, so every attempt tries it before the held
    // file.
    Escreve(Sistema("programa.exe"), std::string(1000000, 'p'));
    if (c.rodando) {
      ASSERT_TRUE(platform::CopyFile("/bin/sleep", Sistema(c.nome), false, platform::DefaultFileSystem()).ok());
    } else {
      Escreve(Sistema(c.nome), std::string(10, 'v'));
    }
    // Only this round's lines and pauses are judged.
    status.lines.clear();
    const std::int64_t antes = clock.paused_ms();

    HeldOpen held(Sistema(c.nome), c.rodando);
    // Taken before the check runs, so the expected error line can quote the same text and code the
    // platform gives.
    const platform::Status recusa = platform::TryExclusiveOpen(Sistema(c.nome));
    const bool livre = Instalacao(c.sistema).TestaAcessoExclusivo();

    EXPECT_EQ(livre, c.livre);
    std::vector<std::string> esperadas;
    if (c.livre) {
      EXPECT_EQ(clock.paused_ms() - antes, 0);
      EXPECT_THAT(status.lines, Contains("=OK"));
      EXPECT_THAT(Linhas("="), ElementsAre("=OK"));
      continue;
    }
    // Progress starts at the second attempt, which gives nine lines from "=2/10" to "=10/10".
    for (int i = 2; i <= 10; ++i) esperadas.push_back("=" + std::to_string(i) + "/10");
    EXPECT_THAT(Linhas("="), ElementsAreArray(esperadas));
    if (!c.rodando) {
      // Only plain open files must refuse with the sharing violation code. A running program's
      // refusal code is not checked.
      ASSERT_EQ(recusa.code(), platform::kSharingViolation);
    }
    // The error line gives the name in upper case, the platform's text and the code in
    // parentheses. For example: "+       Erro: MANUAL.PDF - <text> (<code>)".
    EXPECT_THAT(Linhas("+"),
                ElementsAre(std::string("+") + textos::kTentandoAcessoExclusivo,
                            "+       Erro: " + text::Maiusculas(c.nome) + " - " +
                                recusa.text() + " (" + std::to_string(recusa.code()) + ")"));
    // The error line comes in the tenth attempt, after its column.
    EXPECT_EQ(status.lines.back().substr(0, 14), "+       Erro: ");
    // Nine pauses of 3 s between the ten attempts.
    EXPECT_GE(clock.paused_ms() - antes, 27000);
    // Nine pauses of 3000 ms make 27000 ms. The bound below 30000 shows there is no tenth pause
    // after the last attempt.
    EXPECT_LT(clock.paused_ms() - antes, 30000);
    // Every attempt tried the free program too, the larger first.
    std::vector<std::string> testados = Linhas("status:");
    // Ten attempts, each over two files, give 20 status lines.
    ASSERT_EQ(testados.size(), 20u);
    EXPECT_EQ(testados[0], "status:Testando programa.exe...");
  }
}

// --- The checking and installing passes --------------------------------------

TEST_F(InstalacaoTest, AMissingStagedComponentStopsTheCheckBeforeAnyCopy) {
  // Only a.exe exists, so the missing b.dll must stop the check before anything could be replaced.
  Escreve(Sistema("a.exe"), "a velho");
  std::vector<Qsys> qsys = {Prepara("merivault", {{"a.exe", "{app}", "a novo"},
                                                  {"b.dll", "{app}", "b novo"}},
                                    {"b.dll"})};
  const auto antes = Conteudo(parametros.pasta_original);
  std::string mensagem;

  // The message is the status text of the first component whose staged file is absent.
  EXPECT_EQ(Instalacao().InstalaSistemas(qsys, sempre, &mensagem), ResultadoInstalacao::kFalhou);
  EXPECT_EQ(mensagem, "b.dll não existe");
  EXPECT_THAT(status.lines, Contains("status:b.dll não existe"));
  EXPECT_THAT(status.lines, Not(Contains(std::string("+") + textos::kAtualizandoSistemas)));
  // After a failed check, the stage loses its download flag.
  EXPECT_FALSE(platform::PathExists(
      platform::JoinPath(qsys[0].pasta_versao_local, textos::kDownloadFlg)));
  EXPECT_EQ(Conteudo(parametros.pasta_original), antes);
}

TEST_F(InstalacaoTest, AnOlderStagedSkyfetchNeverReplacesTheInstalledOne) {
  constexpr std::int64_t kInstalado = 1796913015;  // 10 December 2026, 14:30:15 UTC
  // The staged file replaces the installed one only when its modification time is equal or later.
  // One second older is enough to keep the installed one.
  struct Case {
    const char* nome;
    std::int64_t staged;
    bool substitui;
  } cases[] = {
      {"a day older", kInstalado - 86400, false},
      {"same day, a second earlier", kInstalado - 1, false},
      {"same instant", kInstalado, true},
      {"a second newer", kInstalado + 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    platform::testing::TempFolder round;
    parametros.pasta_original = round / "sistema";
    parametros.pasta_configuracao = round / "config";
    Escreve(Sistema("Skyfetch.exe"), "skyfetch instalado");
    MudaData(Sistema("Skyfetch.exe"), kInstalado);
    std::vector<Qsys> qsys = {Prepara("merivault", {{"skyfetch.exe", "{app}", "skyfetch novo"},
                                                    {"m.dll", "{app}", "m novo"}})};
    // Only the staged program's time changes. m.dll is replaced in every row.
    MudaData(Staged(qsys[0], {"skyfetch.exe", "{app}", ""}), c.staged);
    status.lines.clear();
    std::string mensagem;

    EXPECT_EQ(Instalacao().InstalaSistemas(qsys, sempre, &mensagem),
              ResultadoInstalacao::kInstalado);
    EXPECT_EQ(Le(Sistema("skyfetch.exe")), c.substitui ? "skyfetch novo" : "skyfetch instalado");
    EXPECT_EQ(Le(Sistema("m.dll")), "m novo");
    EXPECT_EQ(mensagem, "");
    // A skipped entry shows no share of its own.
    EXPECT_EQ(Linhas("=50%").size(), c.substitui ? 2u : 0u);
  }
}

TEST_F(InstalacaoTest, AStagedFileUnderItsAccentCleanedNameIsInstalled) {
  // The list names the file with accents but stages nothing under that name. Only the accent-free
  // copy below is staged.
  std::vector<Qsys> qsys = {Prepara("merivault", {{"Relatório Fiscal.pdf", "{app}", "relatorio"}},
                                    {"Relatório Fiscal.pdf"})};
  Escreve(platform::JoinPath(qsys[0].pasta_versao_local, "Relatorio Fiscal.pdf"), "relatorio");
  std::string mensagem;

  EXPECT_EQ(Instalacao().InstalaSistemas(qsys, sempre, &mensagem), ResultadoInstalacao::kInstalado)
      << mensagem;
  // The file is installed under the name from the list, accents included.
  EXPECT_EQ(Le(Sistema("Relatório Fiscal.pdf")), "relatorio");
}

TEST_F(InstalacaoTest, ASuccessfulInstallLeavesTheNewReleaseAndNoKeptFiles) {
  // outro.txt is in no release and must survive. r.dat tests a destdir with a subfolder.
  Escreve(Sistema("a.exe"), "a velho");
  Escreve(Sistema("relatorios/r.dat"), "r velho");
  Escreve(Sistema("outro.txt"), "fica");
  std::vector<Qsys> qsys = {
      Prepara("merivault", {{"a.exe", "{app}", "a novo"},
                            {"b.dll", "{app}", "b novo"},
                            {"r.dat", "{app}\\relatorios", "r novo"}}),
      Prepara("quorvist3", {{"q.exe", "{app}", "q novo"}})};
  std::string mensagem;

  EXPECT_EQ(Instalacao().InstalaSistemas(qsys, sempre, &mensagem),
            ResultadoInstalacao::kInstalado);
  EXPECT_EQ(Conteudo(parametros.pasta_original),
            (std::map<std::string, std::string>{{"a.exe", "a novo"},
                                                {"b.dll", "b novo"},
                                                {"relatorios/r.dat", "r novo"},
                                                {"outro.txt", "fica"},
                                                {"q.exe", "q novo"}}));
  // After a whole success, no replaced file is kept.
  EXPECT_THAT(Conteudo(platform::JoinPath(parametros.PastaAtualizacao(), textos::kSubstituidos)),
              IsEmpty());
  // Fixes the exact order of the progress lines across both systems, so any change in progress
  // reporting shows up here.
  EXPECT_THAT(Linhas("="), ElementsAre("=...", "=33%", "=66%", "=100%", "=...", "=100%", "=OK",
                                       "=...", "=33%", "=66%", "=100%", "=...", "=100%", "=OK"));
  EXPECT_THAT(LogText(), Not(HasSubstr(textos::kLogRestaurados)));
}

TEST_F(InstalacaoTest, AFailedCopyPutsTheOldReleaseBack) {
  Escreve(Sistema("a.exe"), "a velho");
  Escreve(Sistema("c.dat"), "c velho");
  Escreve(Sistema("outro.txt"), "fica");
  // The restored a.exe must get back this modification time, as checked below.
  MudaData(Sistema("a.exe"), 1796913015);
  std::vector<Qsys> qsys = {Prepara("merivault", {{"a.exe", "{app}", "a novo"},
                                                  {"b.dll", "{app}", "b novo"},
                                                  {"n.dll", "{app}\\novos\\sub", "n novo"},
                                                  {"c.dat", "{app}", "c novo"}})};
  const auto antes = Conteudo(parametros.pasta_original);
  // c.dat is the last entry, so a.exe, b.dll and n.dll have already been copied when its copy hits
  // the full disk.
  fs.add_source(Staged(qsys[0], {"c.dat", "{app}", ""}));
  std::string mensagem;

  EXPECT_EQ(Instalacao().InstalaSistemas(qsys, sempre, &mensagem), ResultadoInstalacao::kFalhou);
  EXPECT_GT(fs.refused(), 0);
  // A full disk is said plainly and stops the pass at once: no waiting for
  // a file in use to be free.
  EXPECT_THAT(mensagem, HasSubstr(std::string(textos::kEspacoInsuficiente) + parametros.pasta_original));
  EXPECT_THAT(mensagem, HasSubstr("c.dat"));
  EXPECT_EQ(clock.paused_ms(), 0);
  // After a complete rollback the pass record is removed.
  EXPECT_FALSE(platform::PathExists(Registro()));
  // All old: the replaced a.exe is back, the added b.dll gone, and the
  // folders made for n.dll too.
  EXPECT_EQ(Conteudo(parametros.pasta_original), antes);
  // The two folders made for n.dll are removed again, not just the file.
  EXPECT_FALSE(platform::PathExists(Sistema("novos")));
  platform::FileInfo info;
  ASSERT_TRUE(platform::GetFileInfo(Sistema("a.exe"), &info).ok());
  EXPECT_EQ(info.modified_utc, 1796913015);
  EXPECT_THAT(LogText(), HasSubstr(textos::kLogRestaurados));
  EXPECT_THAT(LogText(), Not(HasSubstr(textos::kLogFalhasRestauracao)));
  // Everything is back: the kept copies would only fill the disk run after run.
  EXPECT_THAT(Conteudo(platform::JoinPath(parametros.PastaAtualizacao(), textos::kSubstituidos)),
              IsEmpty());
}

TEST_F(InstalacaoTest, FilesThatCannotBePutBackKeepTheirCopies) {
  Escreve(Sistema("a.exe"), "a velho");
  Escreve(Sistema("c.dat"), "c velho");
  std::vector<Qsys> qsys = {Prepara("merivault", {{"a.exe", "{app}", "a novo"},
                                                  {"b.dll", "{app}", "b novo"},
                                                  {"c.dat", "{app}", "c novo"}})};
  const std::string guardados =
      platform::JoinPath(parametros.PastaAtualizacao(), textos::kSubstituidos);
  // The disk is full for c.dat's copy and for every copy back.
  fs.add_source(Staged(qsys[0], {"c.dat", "{app}", ""}));
  fs.add_source(guardados);
  std::string mensagem;

  // The rollback counts one restored entry (b.dll removed) and two failures. a.exe keeps the new
  // bytes, and c.dat, never replaced, keeps its old ones.
  EXPECT_EQ(Instalacao().InstalaSistemas(qsys, sempre, &mensagem), ResultadoInstalacao::kFalhou);
  // The added b.dll is gone; a.exe stays new, and its old bytes stay kept.
  EXPECT_EQ(Conteudo(parametros.pasta_original),
            (std::map<std::string, std::string>{{"a.exe", "a novo"}, {"c.dat", "c velho"}}));
  std::vector<std::string> mantidos;
  for (const auto& [nome, dados] : Conteudo(guardados)) mantidos.push_back(dados);
  EXPECT_THAT(mantidos, testing::UnorderedElementsAre("a velho", "c velho"));
  const std::string log = LogText();
  EXPECT_THAT(log, HasSubstr(std::string(textos::kLogRestaurados) + "1" +
                             textos::kLogFalhasRestauracao + "2"));
  EXPECT_THAT(log, HasSubstr(std::string(textos::kLogNaoRestaurado) + Sistema("a.exe")));

  // The record stays with the kept files: the next session, with room on
  // the disk again, finishes the pass from the staged release.
  ASSERT_TRUE(platform::PathExists(Registro()));
  // With room on the disk again, resuming replays the pass from the record and the still-whole
  // stage. It then removes the record and the kept folder.
  fs.clear_sources();
  EXPECT_TRUE(Instalacao().RetomaPasseInterrompido(&mensagem)) << mensagem;
  EXPECT_EQ(Conteudo(parametros.pasta_original),
            (std::map<std::string, std::string>{
                {"a.exe", "a novo"}, {"b.dll", "b novo"}, {"c.dat", "c novo"}}));
  EXPECT_FALSE(platform::PathExists(Registro()));
  EXPECT_FALSE(platform::PathExists(guardados));
  EXPECT_THAT(LogText(), HasSubstr(textos::kLogPasseConcluido));
}

TEST_F(InstalacaoTest, AnInterruptedInstallPutsTheOldReleaseBack) {
  Escreve(Sistema("a.exe"), "a velho");
  std::vector<Qsys> qsys = {Prepara("merivault", {{"a.exe", "{app}", "a novo"},
                                                  {"b.dll", "{app}", "b novo"}})};
  const auto antes = Conteudo(parametros.pasta_original);
  int chamadas = 0;
  // The check's call goes on; the one after the installing sweeps refuses.
  std::function<bool()> continua = [&] { return ++chamadas < 2; };
  std::string mensagem;

  EXPECT_EQ(Instalacao().InstalaSistemas(qsys, continua, &mensagem),
            ResultadoInstalacao::kInterrompido);
  // Exactly two calls: the pass stops at the first refusal and does not ask again while rolling
  // back.
  EXPECT_EQ(chamadas, 2);
  EXPECT_EQ(Conteudo(parametros.pasta_original), antes);
  EXPECT_THAT(LogText(), HasSubstr(std::string(textos::kLogRestaurados) + "2"));
}

// --- Free space, and a pass that a crash or a stop request breaks off ---------

TEST_F(InstalacaoTest, TooLittleFreeSpaceRefusesThePassBeforeAnyCopy) {
  // The new a.exe needs 2000 bytes and the kept old copy 1000 more, so the pass needs 3000 bytes
  // above kMargemEspaco.
  Escreve(Sistema("a.exe"), std::string(1000, 'v'));
  std::vector<Qsys> qsys = {Prepara("merivault", {{"a.exe", "{app}", std::string(2000, 'n')}})};
  const auto antes = Conteudo(parametros.pasta_original);
  // Room for the new file, not for it and the kept one.
  machine.services().free_space = InstalacaoComponentes::kMargemEspaco + 2500;
  std::string mensagem;

  EXPECT_EQ(Instalacao().InstalaSistemas(qsys, sempre, &mensagem), ResultadoInstalacao::kFalhou);
  EXPECT_THAT(mensagem, HasSubstr(std::string(textos::kEspacoInsuficiente) +
                                  parametros.pasta_original));
  // The refusal is logged with the same text as the returned message.
  EXPECT_THAT(LogText(), HasSubstr(mensagem));
  EXPECT_EQ(Conteudo(parametros.pasta_original), antes);
  EXPECT_FALSE(platform::PathExists(Registro()));
  // The refusal comes before the kept-files folder is even made.
  EXPECT_FALSE(platform::PathExists(Guardados()));

  machine.services().free_space = InstalacaoComponentes::kMargemEspaco + 3000;
  EXPECT_EQ(Instalacao().InstalaSistemas(qsys, sempre, &mensagem), ResultadoInstalacao::kInstalado)
      << mensagem;
}

TEST_F(InstalacaoTest, APassKilledAfterAnyFileCallIsFinishedOrUndoneByTheNextSession) {
  const std::map<std::string, std::string> velho = {
      {"a.exe", "a velho"}, {"c.dat", "c velho"}, {"outro.txt", "fica"}};
  std::map<std::string, std::string> novo = velho;
  novo["a.exe"] = "a novo";
  novo["novos/sub/b.dll"] = "b novo";
  novo["c.dat"] = "c novo";
  const std::vector<Qsys> qsys = {Prepara("merivault", {{"a.exe", "{app}", "a novo"},
                                                        {"b.dll", "{app}\\novos\\sub", "b novo"},
                                                        {"c.dat", "{app}", "c novo"}})};
  const std::string flag = platform::JoinPath(qsys[0].pasta_versao_local, textos::kDownloadFlg);
  int concluidos = 0;
  int desfeitos = 0;
  // Round n kills the child after its n-th file call. The loop ends on the first round whose child
  // finishes the whole pass, so every point where the pass can stop is covered.
  for (int call = 1;; ++call) {
    SCOPED_TRACE("killed after call " + std::to_string(call));
    // Each round starts from the old release, whatever the last round left.
    PoeSistema(velho);
    const platform::testing::ChildEnd fim = platform::testing::RunCrashingAfter(
        call, [&](platform::FileSystem& fs) { PassaCom(fs, qsys); });
    // Any end other than finishing or the planned kill fails the test, since the later checks
    // would mean nothing.
    ASSERT_NE(fim, platform::testing::ChildEnd::kOther);
    if (fim == platform::testing::ChildEnd::kFinished) {
      EXPECT_EQ(Conteudo(parametros.pasta_original), novo);
      EXPECT_FALSE(platform::PathExists(Registro()));
      break;
    }
    const bool registrado = platform::PathExists(Registro());
    const auto antes = Conteudo(parametros.pasta_original);
    // Every other time the staged release is no longer whole when the next
    // session comes: the pass can then only be undone.
    const bool estagio_inteiro = call % 2 == 1;
    if (!estagio_inteiro) {
      ASSERT_TRUE(platform::RemoveFile(flag, platform::DefaultFileSystem()).ok());
    }

    std::string mensagem;
    EXPECT_TRUE(Instalacao().RetomaPasseInterrompido(&mensagem)) << mensagem;
    // The flag is put back so the next round stages as before.
    if (!estagio_inteiro) Escreve(flag, "[Autoupdate]\r\n");

    const auto depois = Conteudo(parametros.pasta_original);
    // With the record present, the resume must finish (whole stage) or undo (broken stage)
    // completely, with no mixed result.
    if (registrado) {
      EXPECT_EQ(depois, estagio_inteiro ? novo : velho);
      ++(estagio_inteiro ? concluidos : desfeitos);
    } else {
      // Killed before the record (nothing replaced yet) or after the pass
      // ended whole (the record gone first): nothing to do but clean.
      EXPECT_TRUE(antes == velho || antes == novo);
      EXPECT_EQ(depois, antes);
    }
    EXPECT_FALSE(platform::PathExists(Registro()));
    EXPECT_FALSE(platform::PathExists(Guardados()));
    // Whatever the round, the resume leaves the update folder empty.
    EXPECT_THAT(Conteudo(parametros.PastaAtualizacao()), IsEmpty());
  }
  // Both outcomes must occur at least once, so both the finish path and the undo path of the
  // resume are exercised.
  EXPECT_GT(concluidos, 0);
  EXPECT_GT(desfeitos, 0);
}

// Asks its own process to stop (SIGTERM) once a file is renamed onto the
// given path: the stop comes in the middle of the pass.
class StopAtRename final : public platform::FileSystem {
 public:
  explicit StopAtRename(std::string target) : target_(std::move(target)) {}
  int Open(const std::string& path, int flags, mode_t mode, platform::UniqueFd* fd) override {
    return real_.Open(path, flags, mode, fd);
  }
  int Write(int fd, const void* data, std::size_t size, std::size_t* written) override {
    return real_.Write(fd, data, size, written);
  }
  int Read(int fd, void* buffer, std::size_t size, std::size_t* got) override {
    return real_.Read(fd, buffer, size, got);
  }
  int Sync(int fd) override { return real_.Sync(fd); }
  int Close(platform::UniqueFd fd) override { return real_.Close(std::move(fd)); }
  int Stat(const std::string& path, struct stat* info) override { return real_.Stat(path, info); }
  int Link(const std::string& from, const std::string& to) override { return real_.Link(from, to); }
  // The real rename happens first, so the signal arrives with the new file already in place. The
  // rename's own result is returned unchanged.
  int Rename(const std::string& from, const std::string& to) override {
    const int err = real_.Rename(from, to);
    if (to == target_) ::kill(::getpid(), SIGTERM);
    return err;
  }
  int Unlink(const std::string& path) override { return real_.Unlink(path); }

 private:
  platform::FileSystem& real_ = platform::DefaultFileSystem();
  std::string target_;
};

TEST_F(InstalacaoTest, AStopRequestDuringThePassPutsTheOldReleaseBackBeforeTheProcessEnds) {
  const std::map<std::string, std::string> velho = {{"a.exe", "a velho"}, {"c.dat", "c velho"}};
  PoeSistema(velho);
  const std::vector<Qsys> qsys = {Prepara("merivault", {{"a.exe", "{app}", "a novo"},
                                                        {"b.dll", "{app}", "b novo"},
                                                        {"c.dat", "{app}", "c novo"}})};
  // The stop comes as the new a.exe takes its place.
  const pid_t filho = ::fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    StopAtRename fs(Sistema("a.exe"));
    PassaCom(fs, qsys);
    // _Exit skips test teardown and exit handlers in the child. It is reached only if the signal
    // did not end the process, which the check on the status then fails.
    std::_Exit(0);  // the stop request should have ended it
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
  // The child must end by SIGTERM and not by a normal exit. The folder checks below show the
  // rollback was done before that end.
  ASSERT_TRUE(WIFSIGNALED(estado)) << "exit " << WEXITSTATUS(estado);
  EXPECT_EQ(WTERMSIG(estado), SIGTERM);
  EXPECT_EQ(Conteudo(parametros.pasta_original), velho);
  EXPECT_FALSE(platform::PathExists(Registro()));
  EXPECT_FALSE(platform::PathExists(Guardados()));
  // One restored entry, since only a.exe had been replaced when the stop came.
  EXPECT_THAT(LogText(), HasSubstr(std::string(textos::kLogRestaurados) + "1"));
}

TEST_F(InstalacaoTest, AnUnreadableRecordLeavesTheFilesAloneAndSaysSo) {
  PoeSistema({{"a.exe", "a"}});
  // The last entry breaks off after the path, so the record cannot be read in full.
  Escreve(Registro(), "skyfetch passe 1\nguardados\t/x\ncopia\tnovo\t/a");  // cut short
  std::string mensagem;
  // The resume refuses and says so. It keeps the record and changes no file in the system folder.
  EXPECT_FALSE(Instalacao().RetomaPasseInterrompido(&mensagem));
  EXPECT_THAT(mensagem, HasSubstr(textos::kPasseIlegivel));
  EXPECT_TRUE(platform::PathExists(Registro()));
  EXPECT_EQ(Conteudo(parametros.pasta_original),
            (std::map<std::string, std::string>{{"a.exe", "a"}}));
}

}  // namespace
}  // namespace updater
