/*
 * Exercises the platform file layer through its public calls, on real files kept in a TempFolder
 * for each test. It covers case-insensitive path resolution, Windows error codes with system text,
 * whole and atomic writes, copies, renames, read-only attributes, listing with Windows masks,
 * temporary files, free space, drive types, work-file names and exclusive opens. A path given in
 * any letter case reaches the file that exists, while new components keep the case as written.
 * Slurp and NamesIn read back through the same layer, so they go through that resolution too. The
 * Windows-only tests at the end check sharing, long paths, short names and backslashes there.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#ifdef _WIN32
#include "support/win32_api.h"
#else
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/path.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

// Reads the whole file through the layer. A failed read is recorded without stopping the test,
// which then compares whatever ReadFile left in the string.
std::string Slurp(const std::string& path) {
  std::string data;
  EXPECT_TRUE(ReadFile(path, &data).ok()) << path;
  return data;
}

// Returns only the names, in the order ListDirectory gives them. Tests compare these against fixed
// vectors, so they depend on its sorting, which ignores letter case.
std::vector<std::string> NamesIn(const std::string& folder, std::string_view mask = "*",
                                 ListWhat what = ListWhat::kFilesAndFolders) {
  std::vector<DirEntry> entries;
  EXPECT_TRUE(ListDirectory(folder, mask, what, &entries).ok());
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  return names;
}

#ifndef _WIN32  // names that differ only in case: Windows keeps one of them
// Writes with stdio and bypasses the layer, so a name differing only in case from an existing file
// creates a second file instead of reaching the first.
void WriteRaw(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}
#endif

// --- Path resolution without regard to letter case -------------------------

class ResolvePathTest : public ::testing::Test {
 protected:
  // Builds Dados, holding an accented subfolder and ConfigBD.tps, plus a sibling Sistema. Every
  // case test resolves against these exact spellings.
  void SetUp() override {
    ASSERT_FALSE(tmp.path().empty());
    ASSERT_TRUE(MakeDirectory(tmp / "Dados").ok());
    ASSERT_TRUE(MakeDirectory(tmp / "Dados/Configuração").ok());
    ASSERT_TRUE(WriteFile(tmp / "Dados/ConfigBD.tps", "x").ok());
    ASSERT_TRUE(MakeDirectory(tmp / "Sistema").ok());
  }
  TempFolder tmp;
};

// Each component that exists takes its stored spelling. ".", ".." and a trailing separator pass
// through unchanged. Once a component is missing, nothing after it is looked up, so it keeps the
// case as given.
TEST_F(ResolvePathTest, MatchesExistingComponentsWithoutRegardToCase) {
  struct Case {
    const char* given;
    const char* expected;
  } cases[] = {
      {"dados", "Dados"},
      {"DADOS/configbd.TPS", "Dados/ConfigBD.tps"},
      {"dados/ConfigBD.Tps", "Dados/ConfigBD.tps"},
      {"Dados/ConfigBD.tps", "Dados/ConfigBD.tps"},
      {"dados/", "Dados/"},                            // trailing separator kept
      {"dados/../SISTEMA", "Dados/../Sistema"},        // ".." passes through
      {"dados/./configbd.tps", "Dados/./ConfigBD.tps"},
      {"DADOS/CONFIGURAÇÃO", "Dados/Configuração"},    // accented letters fold too
      {"dados/Novo/Arq.TXT", "Dados/Novo/Arq.TXT"},    // missing parts keep their case
      {"dados/configbd.tps/x", "Dados/ConfigBD.tps/x"},
      {"naoexiste/dados", "naoexiste/dados"},          // nothing after a missing part is matched
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(tmp / c.given), tmp / c.expected) << c.given;
  }
}

#ifndef _WIN32  // names that differ only in case: Windows keeps one of them
// When a folder holds both a.txt and A.txt, a name spelled exactly like one of them resolves to
// that one, and reads through an uppercase folder name reach the matching file.
TEST_F(ResolvePathTest, ExactMatchWinsOverOtherCase) {
  // Two names that differ only in case (written by another program: through
  // this layer the second write would reach the first file).
  WriteRaw(tmp / "Dados/a.txt", "lower");
  WriteRaw(tmp / "Dados/A.txt", "upper");
  EXPECT_EQ(ResolvePath(tmp / "dados/a.txt"), tmp / "Dados/a.txt");
  EXPECT_EQ(ResolvePath(tmp / "dados/A.txt"), tmp / "Dados/A.txt");
  EXPECT_EQ(Slurp(tmp / "DADOS/a.txt"), "lower");
  EXPECT_EQ(Slurp(tmp / "DADOS/A.txt"), "upper");
  // Neither matches exactly: the choice is stable.
  EXPECT_EQ(ResolvePath(tmp / "dados/a.TXT"), ResolvePath(tmp / "dados/a.TXT"));
}
#endif

// Changing into "DADOS" leaves the current folder spelled "Dados". Relative names then resolve
// against it and stay relative. The saved folder is restored at the end.
TEST_F(ResolvePathTest, RelativePathsResolveAgainstCurrentFolder) {
  const std::string saved = CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectory(tmp / "DADOS").ok());
  EXPECT_EQ(FileName(CurrentDirectory()), "Dados");
  EXPECT_TRUE(SameFile(CurrentDirectory(), tmp / "Dados"));
  // The result keeps the relative form as given and corrects only the letter case.
  EXPECT_EQ(ResolvePath("configbd.TPS"), "ConfigBD.tps");
  EXPECT_EQ(ResolvePath("../sistema"), "../Sistema");
  EXPECT_TRUE(IsRegularFile("CONFIGBD.TPS"));
  ASSERT_TRUE(SetCurrentDirectory(saved).ok());
}

// Writing through "dados" lands in the existing Dados, and the new file keeps its written spelling
// "Novo.TXT". A mask in another case still finds it.
TEST_F(ResolvePathTest, FileOperationsUseTheMatchAndCreateWithTheCaseWritten) {
  // One folder whatever the case, no second "dados" created beside it.
  ASSERT_TRUE(WriteFile(tmp / "dados/Novo.TXT", "novo").ok());
  EXPECT_EQ(NamesIn(tmp.path()), (std::vector<std::string>{"Dados", "Sistema"}));
  EXPECT_EQ(NamesIn(tmp / "Dados", "novo.txt"), std::vector<std::string>{"Novo.TXT"});
  // Writing through another case rewrites the file that is there.
  ASSERT_TRUE(WriteFile(tmp / "DADOS/configbd.TPS", "y").ok());
  // The rewrite reached ConfigBD.tps itself, and the listing shows no second spelling beside it.
  EXPECT_EQ(Slurp(tmp / "Dados/ConfigBD.tps"), "y");
  EXPECT_EQ(NamesIn(tmp / "Dados", "configbd.tps"), std::vector<std::string>{"ConfigBD.tps"});
  // The missing "Bin" is created inside the existing Sistema with the case written. Later queries
  // find it in any case.
  ASSERT_TRUE(MakeDirectory(tmp / "sistema/Bin").ok());
  EXPECT_TRUE(IsDirectory(tmp / "Sistema/Bin"));
  EXPECT_TRUE(PathExists(tmp / "SISTEMA/bin"));
  ASSERT_TRUE(RemoveFile(tmp / "dados/CONFIGBD.tps", platform::DefaultFileSystem()).ok());
  EXPECT_FALSE(PathExists(tmp / "Dados/ConfigBD.tps"));
}

// --- Errors as Windows codes -----------------------------------------------

class FileErrorsTest : public ::testing::Test {
 protected:
  // Gives each error case something to fail against: a file with known bytes, a folder that is not
  // empty, and an empty folder.
  void SetUp() override {
    ASSERT_TRUE(WriteFile(tmp / "file.txt", "data").ok());
    ASSERT_TRUE(MakeDirectory(tmp / "full").ok());
    ASSERT_TRUE(WriteFile(tmp / "full/inside", "x").ok());
    ASSERT_TRUE(MakeDirectory(tmp / "empty").ok());
  }
  TempFolder tmp;
};

TEST_F(FileErrorsTest, ReportsWindowsCodesWithSystemText) {
  // A single component of 2000 characters is too long for one name, so writing, reading and making
  // a folder with it must each report kFilenameTooLong.
  const std::string long_name(2000, 'n');
  std::string long_path = tmp.path();
  while (long_path.size() < 5000) long_path += "/abcdefgh";
  std::string contents;
  std::vector<DirEntry> entries;
  // All calls run while the array is initialised, in order and before any check. The closing
  // checks therefore prove that the whole batch of failures changed nothing. The nul case builds
  // its string with an explicit length so the zero byte stays inside the path.
  struct Case {
    const char* what;
    Status status;
    int code;
  } cases[] = {
      {"read missing file", ReadFile(tmp / "none.txt", &contents), kFileNotFound},
      {"read in missing folder", ReadFile(tmp / "nofolder/x.txt", &contents), kPathNotFound},
      {"read under a file", ReadFile(tmp / "file.txt/x", &contents), kPathNotFound},
      {"read a folder", ReadFile(tmp / "full", &contents), kAccessDenied},
      {"write a folder", WriteFile(tmp / "full", "x"), kAccessDenied},
      {"write in missing folder", WriteFile(tmp / "nofolder/x.txt", "x"), kPathNotFound},
      {"atomic write in missing folder", WriteFileAtomic(tmp / "nofolder/x.txt", "x", platform::DefaultFileSystem()), kPathNotFound},
      {"atomic write under a file", WriteFileAtomic(tmp / "file.txt/x", "x", platform::DefaultFileSystem()), kPathNotFound},
      {"remove missing file", RemoveFile(tmp / "none.txt", platform::DefaultFileSystem()), kFileNotFound},
      {"remove a folder as file", RemoveFile(tmp / "empty", platform::DefaultFileSystem()), kAccessDenied},
      {"remove full folder", RemoveDirectory(tmp / "full"), kDirNotEmpty},
      {"remove a file as folder", RemoveDirectory(tmp / "file.txt"), kDirectoryInvalid},
      {"remove missing folder", RemoveDirectory(tmp / "none"), kFileNotFound},
      {"make existing folder", MakeDirectory(tmp / "EMPTY"), kAlreadyExists},
      {"make folder over a file", MakeDirectory(tmp / "file.txt"), kAlreadyExists},
      {"make folder in missing parent", MakeDirectory(tmp / "a/b"), kPathNotFound},
      {"list a file", ListDirectory(tmp / "file.txt", "*", ListWhat::kFilesAndFolders, &entries), kDirectoryInvalid},
      {"list missing folder", ListDirectory(tmp / "none", "*", ListWhat::kFilesAndFolders, &entries), kPathNotFound},
      {"change into a file", SetCurrentDirectory(tmp / "file.txt"), kDirectoryInvalid},
      {"copy missing source", CopyFile(tmp / "none", tmp / "copy", true, platform::DefaultFileSystem()), kFileNotFound},
      {"copy onto existing", CopyFile(tmp / "full/inside", tmp / "FILE.TXT", false, platform::DefaultFileSystem()), kFileExists},
      {"copy a folder", CopyFile(tmp / "full", tmp / "copy", true, platform::DefaultFileSystem()), kAccessDenied},
      {"rename missing", RenameFile(tmp / "none", tmp / "other", platform::DefaultFileSystem()), kFileNotFound},
      {"rename into missing folder", RenameFile(tmp / "file.txt", tmp / "nofolder/x", platform::DefaultFileSystem()), kPathNotFound},
      {"rename folder onto folder", RenameFile(tmp / "empty", tmp / "full", platform::DefaultFileSystem()), kAlreadyExists},
      {"info of missing", GetFileInfo(tmp / "none", nullptr), kFileNotFound},
      {"name of 2000 characters", WriteFile(tmp / long_name, "x"), kFilenameTooLong},
      {"read name of 2000 characters", ReadFile(tmp / long_name, &contents), kFilenameTooLong},
      {"folder of 2000 characters", MakeDirectory(tmp / long_name), kFilenameTooLong},
#ifndef _WIN32  // Windows takes paths of 32767 characters (LongPathTest)
      {"path of 5000 characters", WriteFile(long_path, "x"), kFilenameTooLong},
#endif
      {"nul inside a path", WriteFile(tmp.path() + std::string("/a\0b", 4), "x"), kInvalidName},
  };
  // Every failure must also carry non-empty system text alongside its code.
  for (const Case& c : cases) {
    EXPECT_EQ(c.status.code(), c.code) << c.what << ": " << c.status.ToString();
    EXPECT_FALSE(c.status.text().empty()) << c.what;
  }
  // Nothing was damaged or created by the failures.
  EXPECT_EQ(Slurp(tmp / "file.txt"), "data");
  // No copy, rename target, long name or other leftover appears beside the three entries made in
  // SetUp.
  EXPECT_EQ(NamesIn(tmp.path()), (std::vector<std::string>{"empty", "file.txt", "full"}));
}

#ifndef _WIN32  // sysfs
// Refused by the kernel itself, for root too.
TEST(FileAccessDenied, FolderInSysfs) {
  // The test runs only where /sys really is sysfs. There the kernel refuses a new folder even to
  // root, which must map to kAccessDenied.
  struct statfs fs;
  if (::statfs("/sys", &fs) != 0 || fs.f_type != SYSFS_MAGIC) GTEST_SKIP() << "no sysfs at /sys";
  const Status s = MakeDirectory("/sys/platform-test-folder");
  EXPECT_EQ(s.code(), kAccessDenied) << s.ToString();
  EXPECT_FALSE(s.text().empty());
}
#endif

// Queries answer false rather than failing on an empty path, an overlong name, or a path that
// treats a file as a folder. A trailing separator after a real folder is accepted.
TEST_F(FileErrorsTest, PathQueriesOnBadInputAnswerFalse) {
  EXPECT_FALSE(PathExists(""));
  EXPECT_FALSE(PathExists(tmp / std::string(2000, 'n')));
  EXPECT_FALSE(IsDirectory(tmp / "file.txt"));
  EXPECT_FALSE(IsDirectory(tmp / "file.txt/"));
  EXPECT_FALSE(IsRegularFile(tmp / "file.txt/x"));
  EXPECT_TRUE(IsDirectory(tmp / "full/"));
  EXPECT_TRUE(IsRegularFile(tmp / "FULL/Inside"));
}

// Covers spaces, accented letters and a space before the extension in a name. Reading through an
// all-uppercase path shows accented capitals fold to their small forms.
TEST(FilePaths, BlanksAccentsAndTrailingSeparators) {
  TempFolder tmp;
  const std::string folder = tmp / "pasta com espaço";
  ASSERT_TRUE(MakeDirectory(folder + "/").ok());
  const std::string file = folder + "/relatório ção .txt";
  ASSERT_TRUE(WriteFile(file, "conteúdo").ok());
  EXPECT_EQ(Slurp(tmp / "PASTA COM ESPAÇO/RELATÓRIO ÇÃO .TXT"), "conteúdo");
  EXPECT_EQ(NamesIn(folder + "/"), std::vector<std::string>{"relatório ção .txt"});
  EXPECT_TRUE(RemoveFile(file, platform::DefaultFileSystem()).ok());
  EXPECT_TRUE(RemoveDirectory(folder + "/").ok());
  EXPECT_FALSE(PathExists(folder));
}

// Exactly one separator joins the parts, whether the base ends with one or the name starts with
// one. An empty base gives the name alone, and the root "/" is not doubled.
TEST(JoinPathTest, AddsOneSeparator) {
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(JoinPath("", "b"), "b");
  EXPECT_EQ(JoinPath("/", "b"), "/b");
}

// --- Copy, write, append, rename, attributes --------------------------------

// Sets the last write time of a file, in seconds since 1970 (UTC).
void SetModified(const std::string& path, std::int64_t unix_seconds) {
#ifdef _WIN32
  // Write-attributes access is enough for SetFileTime. Read sharing lets other readers keep the
  // file open meanwhile.
  const HANDLE file = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  // FILETIME counts 100-nanosecond ticks, hence 10000000 per second. The added constant moves the
  // 1970 origin onto FILETIME's own origin.
  const std::uint64_t ticks = (static_cast<std::uint64_t>(unix_seconds) + 11644473600ULL) * 10000000ULL;
  FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // The two null arguments leave the creation and access times unchanged, so only the last write
  // time is set.
  EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
  ::CloseHandle(file);
#else
  // times[0] sets the access time to a fixed value and times[1] the modification time. A flag of 0
  // follows symbolic links.
  const struct timespec times[2] = {{1000000000, 0}, {static_cast<time_t>(unix_seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

TEST(CopyFileTest, KeepsBytesAndModificationTime) {
  TempFolder tmp;
  // The length 16 takes the literal's whole array, its closing NUL included. The data therefore
  // holds a zero byte in the middle and at the end, plus CR LF and high bytes.
  const std::string bytes("binary\0\r\n\xff\xfe end", 16);
  ASSERT_TRUE(WriteFile(tmp / "src.bin", bytes).ok());
  SetModified(tmp / "src.bin", 1234567890);

  // The source is named in another case, and the false argument forbids overwriting. The copy must
  // keep the bytes, the size and the set modification time.
  ASSERT_TRUE(CopyFile(tmp / "SRC.bin", tmp / "dst.bin", false, platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Slurp(tmp / "dst.bin"), bytes);
  FileInfo info;
  ASSERT_TRUE(GetFileInfo(tmp / "dst.bin", &info).ok());
  EXPECT_EQ(info.modified_utc, 1234567890);
  EXPECT_EQ(info.size, bytes.size());

  // Overwrite replaces a longer file entirely.
  ASSERT_TRUE(WriteFile(tmp / "long.bin", std::string(100000, 'z')).ok());
  ASSERT_TRUE(CopyFile(tmp / "src.bin", tmp / "LONG.bin", true, platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Slurp(tmp / "long.bin"), bytes);
}

#ifndef _WIN32  // FIFOs
// A FIFO named like a data file and a folder both have to be refused with kAccessDenied by
// ReadFile and CopyFile, without leaving a copy behind.
TEST(ReadFileTest, OnlyARegularFileIsReadOrCopiedAndNothingWaitsOnAFifo) {
  TempFolder tmp;
  const std::string fifo = tmp / "CtrlCnv.tps";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_TRUE(MakeDirectory(tmp / "Pasta.tps").ok());
  const std::function<Status(const std::string&)> leituras[] = {
      [](const std::string& caminho) {
        std::string conteudo;
        return ReadFile(caminho, &conteudo);
      },
      [&tmp](const std::string& caminho) {
        return CopyFile(caminho, tmp / "copia", true, platform::DefaultFileSystem());
      },
  };
  for (const auto& leitura : leituras) {
    for (const std::string& caminho : {fifo, tmp / "Pasta.tps"}) {
      // An open that waits for a writer is freed after five seconds by one
      // that comes and goes at once, and counts as a failure.
      std::atomic<bool> feito{false};
      bool esperou = false;
      std::thread escritor([&] {
        for (int i = 0; i < 500 && !feito; ++i) usleep(10 * 1000);
        if (feito) return;
        // A non-blocking open of a FIFO's write end succeeds only while something has the read end
        // open. Success therefore means the layer was stuck opening the FIFO, and this open also
        // releases it.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          esperou = true;
          ::close(fd);
        }
      });
      const Status s = leitura(caminho);
      feito = true;
      escritor.join();
      // esperou is a plain bool, but join orders its write in the thread before this read.
      EXPECT_FALSE(esperou) << caminho << ": the open waited for a writer";
      EXPECT_EQ(s.code(), kAccessDenied) << caminho << ": " << s.ToString();
      EXPECT_FALSE(PathExists(tmp / "copia")) << caminho;
    }
  }
}
#endif

// Copying a file onto itself, whether spelled exactly or in another case, must be refused with
// kSharingViolation, so that truncating the destination cannot destroy the source.
TEST(CopyFileTest, CopyOntoItselfKeepsTheFile) {
  TempFolder tmp;
  ASSERT_TRUE(WriteFile(tmp / "Arq.tps", "precious").ok());
  for (const char* target : {"Arq.tps", "ARQ.TPS"}) {
    const Status s = CopyFile(tmp / "Arq.tps", tmp / target, true, platform::DefaultFileSystem());
    EXPECT_EQ(s.code(), kSharingViolation) << target;
    EXPECT_EQ(Slurp(tmp / "Arq.tps"), "precious") << target;
  }
}

// The read-only flag travels with the copy. A copy onto a read-only file fails and leaves its
// bytes alone until ClearReadOnly is called.
TEST(CopyFileTest, CarriesReadOnlyAndRefusesReadOnlyDestination) {
  TempFolder tmp;
  ASSERT_TRUE(WriteFile(tmp / "src", "new").ok());
  ASSERT_TRUE(SetReadOnly(tmp / "src").ok());
  ASSERT_TRUE(CopyFile(tmp / "src", tmp / "dst", false, platform::DefaultFileSystem()).ok());
  FileInfo info;
  ASSERT_TRUE(GetFileInfo(tmp / "dst", &info).ok());
  EXPECT_TRUE(info.read_only);
  // Overwriting a read-only file fails until the attribute is cleared.
  ASSERT_TRUE(WriteFile(tmp / "other", "other").ok());
  EXPECT_EQ(CopyFile(tmp / "other", tmp / "dst", true, platform::DefaultFileSystem()).code(), kAccessDenied);
  EXPECT_EQ(Slurp(tmp / "dst"), "new");
  ASSERT_TRUE(ClearReadOnly(tmp / "dst").ok());
  EXPECT_TRUE(CopyFile(tmp / "other", tmp / "dst", true, platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Slurp(tmp / "dst"), "other");
}

// A read-only file refuses plain, atomic and appending writes, removal, and being renamed over.
// ClearReadOnly works through another case. Once the file is gone, it reports kFileNotFound.
TEST(ReadOnlyTest, ProtectsAgainstWritesAndRemovalForEveryUser) {
  TempFolder tmp;
  const std::string file = tmp / "ro.txt";
  ASSERT_TRUE(WriteFile(file, "kept").ok());
  ASSERT_TRUE(SetReadOnly(file).ok());
  FileInfo info;
  ASSERT_TRUE(GetFileInfo(file, &info).ok());
  EXPECT_TRUE(info.read_only);
  EXPECT_FALSE(info.is_directory);
  EXPECT_EQ(WriteFile(file, "x").code(), kAccessDenied);
  EXPECT_EQ(WriteFileAtomic(file, "x", platform::DefaultFileSystem()).code(), kAccessDenied);
  EXPECT_EQ(AppendFile(file, "x").code(), kAccessDenied);
  EXPECT_EQ(RemoveFile(file, platform::DefaultFileSystem()).code(), kAccessDenied);
  ASSERT_TRUE(WriteFile(tmp / "other", "o").ok());
  EXPECT_EQ(RenameFile(tmp / "other", file, platform::DefaultFileSystem()).code(), kAccessDenied);
  EXPECT_EQ(Slurp(file), "kept");

  ASSERT_TRUE(ClearReadOnly(tmp / "RO.TXT").ok());
  ASSERT_TRUE(GetFileInfo(file, &info).ok());
  EXPECT_FALSE(info.read_only);
  EXPECT_TRUE(WriteFile(file, "changed").ok());
  EXPECT_TRUE(RemoveFile(file, platform::DefaultFileSystem()).ok());
  EXPECT_EQ(ClearReadOnly(file).code(), kFileNotFound);
}

#ifndef _WIN32  // Unix permission bits
// The second atomic write goes through the uppercase name, keeps the replaced file's 0640 mode,
// and leaves only Config.tps in the folder.
TEST(WriteFileAtomicTest, ReplacesWholeFileKeepsModeLeavesNoTemporaryFile) {
  TempFolder tmp;
  const std::string file = tmp / "Config.tps";
  ASSERT_TRUE(WriteFileAtomic(file, "first", platform::DefaultFileSystem()).ok());
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomic(tmp / "CONFIG.TPS", "second", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Slurp(file), "second");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(NamesIn(tmp.path()), std::vector<std::string>{"Config.tps"});
}
#endif

#ifndef _WIN32  // symbolic links need a privilege on Windows
// The atomic write must replace the file the link points to and leave the link itself a link,
// which lstat confirms.
TEST(WriteFileAtomicTest, WritesThroughSymbolicLink) {
  TempFolder tmp;
  ASSERT_TRUE(MakeDirectory(tmp / "shared").ok());
  ASSERT_TRUE(WriteFile(tmp / "shared/real.tps", "old").ok());
  ASSERT_EQ(::symlink((tmp / "shared/real.tps").c_str(), (tmp / "link.tps").c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(tmp / "link.tps", "new", platform::DefaultFileSystem()).ok());
  struct stat st;
  ASSERT_EQ(::lstat((tmp / "link.tps").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Slurp(tmp / "shared/real.tps"), "new");
}
#endif

// The name is already 255 characters, the usual limit for one component. Replacing the existing
// file must still succeed at that length.
TEST(WriteFileAtomicTest, LongestFileNameStillWorks) {
  TempFolder tmp;
  const std::string file = tmp / std::string(255, 'L');
  ASSERT_TRUE(WriteFileAtomic(file, "one", platform::DefaultFileSystem()).ok());
  const Status s = WriteFileAtomic(file, "two", platform::DefaultFileSystem());
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(Slurp(file), "two");
}

#ifndef _WIN32  // the reader is a forked process
// A reader in another process never sees a mix of two versions or a short file.
TEST(WriteFileAtomicTest, ConcurrentReaderSeesOnlyWholeVersions) {
  TempFolder tmp;
  const std::string file = tmp / "big.dat";
  const size_t size = 256 * 1024;
  ASSERT_TRUE(WriteFileAtomic(file, std::string(size, 'a'), platform::DefaultFileSystem()).ok());
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    int bad = 0;
    for (int i = 0; i < 300; ++i) {
      std::string data;
      // The size test comes first, so data[0] is read only when the data is non-empty. A whole
      // version is one repeated byte.
      if (!ReadFile(file, &data).ok() || data.size() != size ||
          data.find_first_not_of(data[0]) != std::string::npos) {
        ++bad;
      }
    }
    ::_exit(bad == 0 ? 0 : 1);
  }
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(WriteFileAtomic(file, std::string(size, i % 2 ? 'b' : 'c'), platform::DefaultFileSystem()).ok());
  }
  int status = 0;
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader saw a partial file";
}
#endif

// The first append creates the file. The second, through an uppercase name, extends the same file
// instead of making a second one.
TEST(AppendFileTest, CreatesThenAppends) {
  TempFolder tmp;
  ASSERT_TRUE(AppendFile(tmp / "log.txt", "one\r\n").ok());
  ASSERT_TRUE(AppendFile(tmp / "LOG.TXT", "two\r\n").ok());
  EXPECT_EQ(Slurp(tmp / "log.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(NamesIn(tmp.path()), std::vector<std::string>{"log.txt"});
}

// Renaming onto "prog.EXE" replaces the existing Prog.exe and keeps that existing spelling. A
// rename that changes only the case then takes the new spelling. Folders rename the same way.
TEST(RenameFileTest, ReplacesDestinationAndChangesCase) {
  TempFolder tmp;
  ASSERT_TRUE(WriteFile(tmp / "new.exe", "new").ok());
  ASSERT_TRUE(WriteFile(tmp / "Prog.exe", "old").ok());
  ASSERT_TRUE(RenameFile(tmp / "NEW.EXE", tmp / "prog.EXE", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(NamesIn(tmp.path()), std::vector<std::string>{"Prog.exe"});
  EXPECT_EQ(Slurp(tmp / "Prog.exe"), "new");
  // Only the case differs: the file takes the new spelling.
  ASSERT_TRUE(RenameFile(tmp / "Prog.exe", tmp / "PROG.EXE", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(NamesIn(tmp.path()), std::vector<std::string>{"PROG.EXE"});
  ASSERT_TRUE(MakeDirectory(tmp / "Pasta").ok());
  ASSERT_TRUE(RenameFile(tmp / "pasta", tmp / "Outra", platform::DefaultFileSystem()).ok());
  EXPECT_TRUE(IsDirectory(tmp / "Outra"));
}

#ifndef _WIN32  // /dev/shm as a second file system
// rename(2) cannot cross file systems, so success here shows the layer moves the file another way.
// The test skips when /dev/shm is missing or holds the temporary folder itself.
TEST(RenameFileTest, MovesFilesAcrossFileSystems) {
  struct statfs fs;
  if (::statfs("/dev/shm", &fs) != 0) GTEST_SKIP() << "no /dev/shm";
  TempFolder tmp;
  struct statfs here;
  ASSERT_EQ(::statfs(tmp.path().c_str(), &here), 0);
  struct stat a, b;
  ASSERT_EQ(::stat("/dev/shm", &a), 0);
  ASSERT_EQ(::stat(tmp.path().c_str(), &b), 0);
  // Equal st_dev values mean both paths are on one file system, so no crossing would be tested.
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "temporary folder is on /dev/shm itself";
  char pattern[] = "/dev/shm/platform-test-XXXXXX";
  // mkdtemp replaces the Xs in place and creates a folder unique to this run. It is removed by
  // hand at the end, since it lies outside the TempFolder.
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string other = pattern;
  ASSERT_TRUE(WriteFile(tmp / "f.txt", "moving").ok());
  const Status s = RenameFile(tmp / "f.txt", other + "/g.txt", platform::DefaultFileSystem());
  EXPECT_TRUE(s.ok()) << s.ToString();
  EXPECT_FALSE(PathExists(tmp / "f.txt"));
  EXPECT_EQ(Slurp(other + "/g.txt"), "moving");
  ::unlink((other + "/g.txt").c_str());
  ::rmdir(other.c_str());
}
#endif

// Asked through an uppercase name, the file reports its size and a modification time within a
// minute of now. The folder reports is_directory.
TEST(GetFileInfoTest, DescribesFoldersAndFiles) {
  TempFolder tmp;
  ASSERT_TRUE(WriteFile(tmp / "f", "12345").ok());
  FileInfo info;
  ASSERT_TRUE(GetFileInfo(tmp / "F", &info).ok());
  EXPECT_FALSE(info.is_directory);
  EXPECT_EQ(info.size, 5u);
  EXPECT_LE(std::abs(info.modified_utc - static_cast<std::int64_t>(std::time(nullptr))), 60);
  ASSERT_TRUE(GetFileInfo(tmp.path(), &info).ok());
  EXPECT_TRUE(info.is_directory);
}

// --- Listing and masks -------------------------------------------------------

TEST(MatchesMaskTest, WindowsMasks) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"readme", "*", true},
      {"readme", "*.*", true},     // no dot needed
      {"a.b.c", "*.*", true},
      {"ConfigBD.TPS", "*.tps", true},
      {"ConfigBD.tps.bak", "*.tps", false},
      {"a.txt", "?.txt", true},
      {"ab.txt", "?.txt", false},
      {"ç.txt", "?.TXT", true},    // one letter of two bytes
      {"Ç.txt", "ç.txt", true},
      {"ArqSmf.tps", "arqsmf.*", true},
      {"ArqSmf", "arqsmf.*", true},  // "name.*" also matches "name"
      {"ArqSmfX", "arqsmf.*", false},
      {"log-sistema_2026-12-11.log", "log-*_*.log", true},
      {"log-sistema.log", "log-*_*.log", false},
      {"abc", "a*c*", true},
      {"abc", "a?", false},
      {"", "?", false},
      {"x", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
  }
}

TEST(ListDirectoryTest, FiltersSortsAndSeparatesFilesFromFolders) {
  TempFolder tmp;
  for (const char* f : {"b.TXT", "a.txt", "readme", "ArqSmf.tps", "C.txt"}) {
    ASSERT_TRUE(WriteFile(tmp / f, "").ok());
  }
  ASSERT_TRUE(MakeDirectory(tmp / "Sub").ok());
  ASSERT_TRUE(MakeDirectory(tmp / "2026").ok());
#ifdef _WIN32
  // A plain folder stands in for the link here, so the expected lists stay the same on both
  // platforms.
  ASSERT_TRUE(MakeDirectory(tmp / "link").ok());  // symbolic links need a privilege
#else
  ASSERT_EQ(::symlink((tmp / "Sub").c_str(), (tmp / "link").c_str()), 0);
#endif

  using V = std::vector<std::string>;
  EXPECT_EQ(NamesIn(tmp.path(), "*"), (V{"2026", "a.txt", "ArqSmf.tps", "b.TXT", "C.txt", "link", "readme", "Sub"}));
  EXPECT_EQ(NamesIn(tmp.path(), "*.*"), NamesIn(tmp.path(), "*"));
  EXPECT_EQ(NamesIn(tmp.path(), "*.txt"), (V{"a.txt", "b.TXT", "C.txt"}));
  EXPECT_EQ(NamesIn(tmp.path(), "?.TXT"), (V{"a.txt", "b.TXT", "C.txt"}));
  EXPECT_EQ(NamesIn(tmp.path(), "*", ListWhat::kFilesOnly), (V{"a.txt", "ArqSmf.tps", "b.TXT", "C.txt", "readme"}));
  EXPECT_EQ(NamesIn(tmp.path(), "*", ListWhat::kFoldersOnly), (V{"2026", "link", "Sub"}));
  EXPECT_EQ(NamesIn(tmp.path(), "????", ListWhat::kFoldersOnly), (V{"2026", "link"}));
  EXPECT_TRUE(NamesIn(tmp.path(), "*.xml").empty());

  std::vector<DirEntry> entries;
  // Listing an empty folder succeeds with no entries, and it is reached through an uppercase name.
  ASSERT_TRUE(ListDirectory(tmp / "SUB", "*", ListWhat::kFilesAndFolders, &entries).ok());
  EXPECT_TRUE(entries.empty());
}

// --- Temporary files and folders --------------------------------------------

#ifdef _WIN32
TEST(TempDirectoryTest, FollowsTmp) {
  // 32768 bytes holds any environment value. A return of 0 means TMP was unset, and restoring with
  // null then deletes it again.
  char saved[32768];
  const DWORD length = ::GetEnvironmentVariableA("TMP", saved, sizeof saved);
  ::SetEnvironmentVariableA("TMP", "C:\\Pasta Temp\\");
  // The trailing backslash of TMP is dropped from the result.
  EXPECT_EQ(TempDirectory(), "C:\\Pasta Temp");
  ::SetEnvironmentVariableA("TMP", length ? saved : nullptr);
}
#else
// The trailing slash of TMPDIR is dropped. When TMPDIR is unset or empty the answer is /tmp. The
// old value is copied first because setenv may invalidate the pointer getenv returned.
TEST(TempDirectoryTest, FollowsTmpdir) {
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_value = saved ? saved : "";
  ::setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(TempDirectory(), "/var/tmp");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(TempDirectory(), "/tmp");
  ::setenv("TMPDIR", "", 1);
  EXPECT_EQ(TempDirectory(), "/tmp");
  if (saved) ::setenv("TMPDIR", saved_value.c_str(), 1); else ::unsetenv("TMPDIR");
}
#endif

// Fifty calls must give fifty distinct empty files, each starting with the folder and prefix and
// ending with the suffix.
TEST(MakeTempFileTest, CreatesDistinctEmptyFiles) {
  TempFolder tmp;
  std::set<std::string> paths;
  for (int i = 0; i < 50; ++i) {
    std::string path;
    ASSERT_TRUE(MakeTempFile(tmp.path(), "tmp-hd-", ".sh", &path).ok());
    EXPECT_EQ(path.rfind(tmp / "tmp-hd-", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 3), ".sh");
    EXPECT_EQ(Slurp(path), "");
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), 50u);
  std::string path;
  // A missing folder reports kPathNotFound. A prefix holding a separator and ".." is refused with
  // kInvalidName.
  EXPECT_EQ(MakeTempFile(tmp / "none", "x", ".tmp", &path).code(), kPathNotFound);
  EXPECT_EQ(MakeTempFile(tmp.path(), "../x", ".tmp", &path).code(), kInvalidName);
}

// A missing path two levels deep reports kPathNotFound, and value_or then yields its fallback of
// 7.
TEST(FreeSpaceTest, ReportsBytesOrError) {
  TempFolder tmp;
  const StatusOr<std::uint64_t> bytes = FreeSpace(tmp.path());
  ASSERT_TRUE(bytes.ok()) << bytes.status().ToString();
  EXPECT_GT(bytes.value(), 0u);
  const StatusOr<std::uint64_t> missing = FreeSpace(tmp / "none/deeper");
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().code(), kPathNotFound);
  EXPECT_EQ(missing.value_or(7), 7u);
}

// --- Drive types ------------------------------------------------------------

#ifndef _WIN32  // file system kinds of Linux
TEST(DriveTypeTest, FromFileSystemKind) {
  struct Case {
    std::int64_t magic;
    const char* mount_type;
    bool removable;
    DriveType expected;
  } cases[] = {
      {NFS_SUPER_MAGIC, "nfs4", false, DriveType::kNetwork},
      {0xFF534D42, "cifs", false, DriveType::kNetwork},
      {0xFE534D42, "smb3", false, DriveType::kNetwork},
      {SMB_SUPER_MAGIC, "smbfs", false, DriveType::kNetwork},
      {0x65735546, "fuse.sshfs", false, DriveType::kNetwork},
      {0x65735546, "fuse.rclone", false, DriveType::kNetwork},
      {0x65735546, "fuseblk", false, DriveType::kFixed},  // ntfs-3g on a disk
      {0x65735546, "fuseblk", true, DriveType::kRemovable},
      {TMPFS_MAGIC, "tmpfs", false, DriveType::kRamDisk},
      {0x858458F6, "ramfs", false, DriveType::kRamDisk},
      {ISOFS_SUPER_MAGIC, "iso9660", true, DriveType::kCdRom},
      {0x15013346, "udf", false, DriveType::kCdRom},
      {EXT4_SUPER_MAGIC, "ext4", true, DriveType::kRemovable},
      {MSDOS_SUPER_MAGIC, "vfat", true, DriveType::kRemovable},
      {EXT4_SUPER_MAGIC, "ext4", false, DriveType::kFixed},
      {0x794C7630, "overlay", false, DriveType::kFixed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveTypeOfFileSystem(c.magic, c.mount_type, c.removable), c.expected)
        << std::hex << c.magic << " " << c.mount_type;
  }
}
#endif

// Both slash forms of a server path count as network drives.
TEST(DriveTypeTest, UncPathsAreNetworkWithoutAsking) {
  EXPECT_EQ(GetDriveType("//servidor/compartilhado/dados"), DriveType::kNetwork);
  EXPECT_EQ(GetDriveType("\\\\servidor\\compartilhado"), DriveType::kNetwork);
}

// A missing path, or a path below a file, takes the type of the nearest part that exists. That
// type must be neither kInvalid nor kUnknown.
TEST(DriveTypeTest, MissingPathTakesTypeOfNearestExistingParent) {
  TempFolder tmp;
  const DriveType here = GetDriveType(tmp.path());
  EXPECT_NE(here, DriveType::kInvalid);
  EXPECT_NE(here, DriveType::kUnknown);
  EXPECT_EQ(GetDriveType(tmp / "missing/deeper/file.txt"), here);
  ASSERT_TRUE(WriteFile(tmp / "file", "").ok());
  EXPECT_EQ(GetDriveType(tmp / "file/under"), here);

#ifndef _WIN32
  struct statfs fs;
  // Only where /dev/shm really is tmpfs must a missing path below it be a RAM disk. /proc must
  // report kFixed.
  if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC) {
    EXPECT_EQ(GetDriveType("/dev/shm/none/of/this"), DriveType::kRamDisk);
  }
  if (::statfs("/proc", &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
    EXPECT_EQ(GetDriveType("/proc/self"), DriveType::kFixed);
  }
#endif
}

// Two name forms carry a process id. The first is a leading dot, the name, the decimal id, an
// underscore, eight hex digits and ".tmp". The second is the name followed by ".new" and the id,
// in any case, optionally with "-journal". As the cases show, ".new" counts only after a name with
// both a stem and an extension. Any other name gives 0.
TEST(WorkFileTest, TheProcessIsReadFromTheNamesOfWorkFilesOnly) {
  const struct {
    std::string nome;
    int pid;
  } casos[] = {
      {".LEIA-ME.txt.4711_1a2b3c4d.tmp", 4711},
      {".arquivo.com.pontos.ini.12_ffffffff.tmp", 12},
      {"ConfigBD.tps.new4711", 4711},
      {"ConfigBD.TPS.NEW4711-journal", 4711},
      {WorkFilePrefix("LEIA-ME.txt") + "1a2b3c4d.tmp", CurrentProcessId()},
      {".LEIA-ME.txt.1a2b3c4d.tmp", 0},  // written before the id was in the name
      {"LEIA-ME.txt.4711_1a2b3c4d.tmp", 0},
      {".LEIA-ME.txt.47x1_1a2b3c4d.tmp", 0},
      {"notas.new4711", 0},
      {"ConfigBD.tps", 0},
      {"ConfigBD.tps.new", 0},
      {"ConfigBD.tps.new47a", 0},
      {".tps.new4711", 0},
  };
  for (const auto& caso : casos) EXPECT_EQ(WorkFileProcess(caso.nome), caso.pid) << caso.nome;
}

#ifndef _WIN32  // the holder is a forked process
// A child process keeps the file open until SIGTERM ends its pause(). While it does,
// TryExclusiveOpen must report kSharingViolation, and afterwards it must succeed again.
TEST(ExclusiveOpenTest, RefusedWhileAnotherProcessHoldsTheFileOpen) {
  TempFolder tmp;
  const std::string file = tmp / "Programa.EXE";
  ASSERT_TRUE(WriteFile(file, "program").ok());
  EXPECT_TRUE(TryExclusiveOpen(tmp / "programa.exe").ok());

  // Another process keeps the file open until told to end.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    ::pause();
    ::_exit(fd >= 0 ? 0 : 1);
  }
  Status held;
  // The parent polls for up to 2 s, since the child may not have opened the file yet.
  for (int i = 0; i < 200; ++i) {
    held = TryExclusiveOpen(file);
    if (!held.ok()) break;
    ::usleep(10000);
  }
  EXPECT_EQ(held.code(), kSharingViolation) << held.ToString();
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(TryExclusiveOpen(file).ok());

  EXPECT_EQ(TryExclusiveOpen(tmp / "falta.exe").code(), kFileNotFound);
}
#endif

#ifndef _WIN32  // users of POSIX
// A program file of a shared installation belongs to whoever installed it;
// another user who may write it must be able to replace it as well.
TEST(ExclusiveOpenTest, AFileOfAnotherOwnerThatMayBeWrittenIsFree) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to start a process as another user";
  TempFolder tmp;
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);
  const std::string file = tmp / "programa.exe";
  ASSERT_TRUE(WriteFile(file, "program").ok());
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // nobody: not the owner, no privilege to take leases on others' files.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const Status status = TryExclusiveOpen(file);
    ::_exit(status.ok() ? 0 : status.code() == kSharingViolation ? 3 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become another user, 1: refused";
}
#endif

#ifdef _WIN32
// --- Windows' own behaviour --------------------------------------------------

// An open that shares nothing is refused while any handle has the file
// open, whoever holds it and however it shares: a program file in use is
// never replaced.
TEST(ExclusiveOpenTest, RefusedWhileAnyHandleHasTheFileOpen) {
  TempFolder tmp;
  const std::string file = tmp / "Programa.EXE";
  ASSERT_TRUE(WriteFile(file, "program").ok());
  EXPECT_TRUE(TryExclusiveOpen(tmp / "programa.exe").ok());
  for (const DWORD share : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
                            DWORD{FILE_SHARE_READ}, DWORD{0}}) {
    const HANDLE held = ::CreateFileA(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Status s = TryExclusiveOpen(file);
    EXPECT_EQ(s.code(), kSharingViolation) << share << ": " << s.ToString();
    EXPECT_FALSE(s.text().empty());
    ::CloseHandle(held);
    EXPECT_TRUE(TryExclusiveOpen(file).ok()) << share;
  }
  // Our own opens share everything, and still count as a use of the file.
  UniqueFd ours;
  ASSERT_EQ(DefaultFileSystem().Open(file, O_RDONLY, 0, &ours), 0);
  EXPECT_EQ(TryExclusiveOpen(file).code(), kSharingViolation);
  ours.reset();
  EXPECT_TRUE(TryExclusiveOpen(file).ok());
  EXPECT_EQ(TryExclusiveOpen(tmp / "falta.exe").code(), kFileNotFound);
}

// The file of a program that another process is running is in use: it
// cannot be opened alone, replaced or removed until that program ends. This
// is what an update meets when a family program is still open.
TEST(ExclusiveOpenTest, TheFileOfARunningProgramIsInUseUntilItEnds) {
  TempFolder tmp;
  const std::string program = tmp / "Programa.exe";
  ASSERT_TRUE(CopyFile(ExecutablePath(), program, false, DefaultFileSystem()).ok());
  const std::string end_flag = tmp / "fim.txt";
  ::SetEnvironmentVariableA("PLATFORM_TEST_RUN_UNTIL", end_flag.c_str());
  int child = 0;
  StartOptions options;
  options.hidden = true;
  const Status started =
      StartProcess(program, "--gtest_filter=ExclusiveOpenTest.RunsUntilToldToEnd", options, &child);
  ::SetEnvironmentVariableA("PLATFORM_TEST_RUN_UNTIL", nullptr);
  ASSERT_TRUE(started.ok()) << started.ToString();
  // The test waits up to 30 s for the child's ".ready" file, so the checks below run while the
  // program is surely loaded.
  for (int wait = 0; wait < 300 && !IsRegularFile(end_flag + ".ready"); ++wait) ::Sleep(100);
  ASSERT_TRUE(IsRegularFile(end_flag + ".ready"));

  const std::string original = Slurp(program);
  EXPECT_EQ(TryExclusiveOpen(program).code(), kSharingViolation);
  ASSERT_TRUE(WriteFile(tmp / "novo.exe", "the new program").ok());
  // Neither a copy over the program nor its removal may succeed, and its bytes must stay exactly
  // the same.
  EXPECT_FALSE(CopyFile(tmp / "novo.exe", program, true, DefaultFileSystem()).ok());
  EXPECT_FALSE(RemoveFile(program, DefaultFileSystem()).ok());
  EXPECT_EQ(Slurp(program).size(), original.size());
  EXPECT_TRUE(Slurp(program) == original);  // not printed: a whole program

  ASSERT_TRUE(WriteFile(end_flag, "").ok());
  int exit_code = -1;
  // Writing the flag ends the child. Its exit code is then polled for up to 30 s before the file
  // must be free and replaceable.
  for (int wait = 0; wait < 300 && !ChildExitCode(child, &exit_code); ++wait) ::Sleep(100);
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(TryExclusiveOpen(program).ok());
  EXPECT_TRUE(CopyFile(tmp / "novo.exe", program, true, DefaultFileSystem()).ok());
  EXPECT_EQ(Slurp(program), "the new program");
}

// The running program of the test above: says it runs, and ends when told.
TEST(ExclusiveOpenTest, RunsUntilToldToEnd) {
  // The test runs only when started by the test above with the flag path in its environment. It
  // announces itself, then waits up to 60 s for the flag.
  const std::string end_flag = GetEnv("PLATFORM_TEST_RUN_UNTIL");
  if (end_flag.empty()) GTEST_SKIP() << "only as a program started by the test above";
  ASSERT_TRUE(WriteFile(end_flag + ".ready", "").ok());
  for (int wait = 0; wait < 600 && !IsRegularFile(end_flag); ++wait) ::Sleep(100);
}

// The files of this layer are shared as POSIX files are: another program
// may read and write them meanwhile, and a file open here may be renamed
// over or removed.
TEST(ShareModeTest, OpenFilesMayBeReadReplacedAndRemoved) {
  TempFolder tmp;
  const std::string file = tmp / "Log.txt";
  ASSERT_TRUE(WriteFile(file, "old").ok());
  UniqueFd open_here;
  ASSERT_EQ(DefaultFileSystem().Open(file, O_RDWR, 0, &open_here), 0);
  EXPECT_EQ(Slurp(file), "old");
  ASSERT_TRUE(WriteFile(tmp / "new.txt", "new").ok());
  const Status renamed = RenameFile(tmp / "new.txt", file, DefaultFileSystem());
  EXPECT_TRUE(renamed.ok()) << renamed.ToString();
  // What is open goes on reading the file it opened.
  char buffer[8] = {};
  std::size_t got = 0;
  ASSERT_EQ(DefaultFileSystem().Read(open_here.get(), buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "old");
  open_here.reset();
  EXPECT_EQ(Slurp(file), "new");
  ASSERT_EQ(DefaultFileSystem().Open(file, O_RDONLY, 0, &open_here), 0);
  EXPECT_TRUE(RemoveFile(file, DefaultFileSystem()).ok());
}

TEST(DriveTypeTest, FixedSystemDriveAndLettersWithoutADrive) {
  char windows[MAX_PATH];
  ASSERT_GT(::GetWindowsDirectoryA(windows, MAX_PATH), 0u);
  // The first three characters of the Windows folder form a drive root such as a letter, colon and
  // backslash. A missing path under that folder takes the same fixed type.
  EXPECT_EQ(GetDriveType(std::string(windows, 3)), DriveType::kFixed) << windows;
  EXPECT_EQ(GetDriveType(std::string(windows) + "\\NoSuchFolder\\x.txt"), DriveType::kFixed);
  // A letter that names no drive: not a drive at all.
  const DWORD drives = ::GetLogicalDrives();
  // Letters are searched from Z down to D. The first letter that maps to no drive is checked both
  // as a root and as a path below it, and then the loop stops.
  for (int letter = 25; letter >= 3; --letter) {
    if (drives & (1u << letter)) continue;
    const std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
    EXPECT_EQ(GetDriveType(root), DriveType::kInvalid) << root;
    EXPECT_EQ(GetDriveType(root + "Dados\\x.tps"), DriveType::kInvalid) << root;
    break;
  }
}

// Paths longer than the 260 characters of Windows' old limit work through
// every call ("\\?\" paths inside).
TEST(LongPathTest, FilesFarBelowTheOldLimit) {
  TempFolder tmp;
  std::string folder = tmp.path();
  // Components of about 24 characters are added until the path passes 400 characters. Each one is
  // created on the way, so every level exists.
  while (folder.size() < 400) {
    folder += "\\Pasta com um nome longo";
    ASSERT_TRUE(MakeDirectory(folder).ok()) << folder.size();
  }
  const std::string file = folder + "\\ConfigBD.tps";
  ASSERT_TRUE(WriteFileAtomic(file, "dados", DefaultFileSystem()).ok());
  EXPECT_EQ(Slurp(folder + "\\CONFIGBD.TPS"), "dados");
  EXPECT_TRUE(IsRegularFile(file));
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"ConfigBD.tps"});
  ASSERT_TRUE(CopyFile(file, file + ".bak", false, DefaultFileSystem()).ok());
  ASSERT_TRUE(RenameFile(file + ".bak", folder + "\\Outro.tps", DefaultFileSystem()).ok());
  EXPECT_EQ(Slurp(folder + "\\Outro.tps"), "dados");
  // Case resolution also works on a path longer than the old limit.
  EXPECT_EQ(ResolvePath(folder + "\\outro.TPS"), folder + "\\Outro.tps");
}

// Short names: every component of the short form has at most eight
// characters and an extension of three, and names the same file.
TEST(ShortPathTest, EightDotThreeNamesOfTheSameFile) {
  TempFolder tmp;
  const std::string folder = tmp / "Pasta de Dados do Sistema";
  ASSERT_TRUE(MakeDirectory(folder).ok());
  const std::string file = folder + "\\Configuração Geral.tpsx";
  ASSERT_TRUE(WriteFile(file, "x").ok());
  const std::string short_path = ShortPath(file);
  // Some volumes keep no short names, and then ShortPath returns the long name unchanged, so the
  // test skips.
  if (FileName(short_path) == FileName(file)) GTEST_SKIP() << "this volume keeps no short names";
  EXPECT_TRUE(SameFile(short_path, file)) << short_path;
  EXPECT_EQ(Slurp(short_path), "x");
  // Both the file's component and its folder's component must fit eight characters plus a
  // three-character extension, with no spaces.
  for (const std::string& name : {FileName(short_path), FileName(ParentFolder(short_path))}) {
    const std::size_t dot = name.find('.');
    EXPECT_LE(dot == std::string::npos ? name.size() : dot, 8u) << name;
    EXPECT_LE(dot == std::string::npos ? 0 : name.size() - dot - 1, 3u) << name;
    EXPECT_EQ(name.find(' '), std::string::npos) << name;
  }
  // A path that does not exist comes back unchanged.
  EXPECT_EQ(ShortPath(tmp / "falta.txt"), tmp / "falta.txt");
}

// A path written with backslashes, as settings files hold them, works as
// one written with slashes.
TEST(FilePaths, BackslashesAndDriveLetters) {
  TempFolder tmp;
  std::string native = tmp.path();
  // The temporary folder is rewritten with backslashes, the way settings files hold paths. Its
  // calls must reach the same files as the slash form.
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  ASSERT_TRUE(MakeDirectory(native + "\\Dados").ok());
  ASSERT_TRUE(WriteFile(native + "\\dados\\Arq.txt", "x").ok());
  EXPECT_EQ(Slurp(tmp / "Dados/arq.txt"), "x");
  EXPECT_EQ(ResolvePath(native + "\\DADOS\\ARQ.TXT"), native + "\\Dados\\Arq.txt");
  EXPECT_EQ(JoinPath("C:\\Dados\\", "x.tps"), "C:\\Dados\\x.tps");
  // When the name starts with a backslash, the join uses a forward slash, while a base ending in a
  // backslash keeps it.
  EXPECT_EQ(JoinPath("C:\\Dados", "\\x.tps"), "C:\\Dados/x.tps");
}
#endif

}  // namespace
}  // namespace platform
