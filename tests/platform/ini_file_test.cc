/*
 * Exercises the INI settings functions end to end against real files in a temporary folder. It
 * covers reads that tolerate any line ending, letter case in file, section and key names, and
 * stray lines. It covers writes and deletes that change only the affected line and keep every
 * other byte, and batched writes that replace the file in one step or leave it whole on failure.
 * It also covers refusal of bad names and of files that are too large, malformed or not regular.
 * Most tests use the IniFileTest fixture's fresh folder and single path, and many finish by
 * listing the folder to prove no work files remain.
 */
#include "platform/ini_file.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

// Each test gets its own TempFolder, so files from one test never reach another.
class IniFileTest : public ::testing::Test {
 protected:
  // Returns the path so a test can write and pass the file on in one step; a failed write is
  // recorded but does not stop the test.
  std::string Write(const std::string& contents) {
    EXPECT_TRUE(WriteFile(file, contents).ok());
    return file;
  }
  // Reads the file back byte for byte; after a failed read it returns an empty string and the
  // failure is already recorded.
  std::string Contents() {
    std::string data;
    EXPECT_TRUE(ReadFile(file, &data).ok());
    return data;
  }
  // tmp must be declared before file: members are initialized in declaration order, and file's
  // initializer uses tmp.
  TempFolder tmp;
  std::string file = tmp / "ConfigVer.tps";
};

// Traces the reader's rules. Spaces around key and value are trimmed. A value runs from the first
// '=' to the line end, so "Parm=a=b=c" gives "a=b=c". Lines before any section, lines without '=',
// and ';' lines are never keys. A later "[versao]" is the same section as "[Versao]", so its
// repeated Sistema loses to the first.
TEST_F(IniFileTest, ReadsWhateverTheLineEndsAndOddLinesAre) {
  Write("; comment line\r\n"
        "orphan=before any section\r\n"
        "[Versao]\r\n"
        "  Sistema = Tabwarden Files  \r\n"
        "Run=C:\\a b\\x.exe pc=\"C:\\a b\"\n"
        "\n"
        ";Run=commented\n"
        "not a key line\n"
        "Parm=a=b=c\r\n"
        "Empty=\r\n"
        "[versao]\r\n"
        "Sistema=second section loses\r\n"
        "[Other]\n"
        "last=no final break");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Versao", "Sistema", "Tabwarden Files"},
      {"VERSAO", "sistema", "Tabwarden Files"},
      {"versao", "RUN", "C:\\a b\\x.exe pc=\"C:\\a b\""},
      {"Versao", "Parm", "a=b=c"},
      {"Versao", "Empty", ""},
      {"Versao", "not a key line", "<def>"},
      {"Versao", ";Run", "<def>"},
      {"Versao", "orphan", "<def>"},
      {"Other", "last", "no final break"},
      {"Missing", "last", "<def>"},
  };
  // The streamed section/key names the failing case, since the loop hides which row broke.
  for (const Case& c : cases) {
    EXPECT_EQ(IniRead(file, c.section, c.key, "<def>"), c.expected) << c.section << "/" << c.key;
  }
  // A missing file gives the default, just like a missing section or key.
  EXPECT_EQ(IniRead(tmp / "none.tps", "Versao", "Sistema", "x"), "x");
  // The file name differs only in case and still reaches the same file; with no default given, a
  // found key's value is returned.
  EXPECT_EQ(IniRead(tmp / "CONFIGVER.TPS", "versao", "sistema"), "Tabwarden Files");
  // Sections are listed once each, in order of first appearance and with their first spelling, so
  // "[versao]" adds nothing.
  EXPECT_EQ(IniSections(file), (std::vector<std::string>{"Versao", "Other"}));
  EXPECT_EQ(IniKeys(file, "VERSAO"), (std::vector<std::string>{"Sistema", "Run", "Parm", "Empty"}));
}

// When a key repeats in a section, the first occurrence wins for reading, listing and writing. The
// write rewrites only "k=first", keeps its spelling, and leaves "K=second" as it was.
TEST_F(IniFileTest, DuplicateKeysFirstWins) {
  Write("[S]\r\nk=first\r\nK=second\r\n");
  EXPECT_EQ(IniRead(file, "s", "k"), "first");
  EXPECT_EQ(IniKeys(file, "S"), std::vector<std::string>{"k"});
  ASSERT_TRUE(IniWrite(file, "S", "K", "changed", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[S]\r\nk=changed\r\nK=second\r\n");
}

// Replacing a key keeps its original spelling (X written as x=10). A new key goes after the
// section's last key line, so "new=n" lands before the blank line that ends [A]. An unknown
// section is appended at the end of the file. Deleting a missing key, a missing section or a key
// in a missing file is a success that creates nothing.
TEST_F(IniFileTest, WriteReplacesInPlaceAppendsToSectionOrAddsSection) {
  Write("[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
  ASSERT_TRUE(IniWrite(file, "a", "X", "10", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[A]\r\nx=10\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
  ASSERT_TRUE(IniWrite(file, "A", "new", "n", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[A]\r\nx=10\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n");
  ASSERT_TRUE(IniWrite(file, "B", "w", "4", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[A]\r\nx=10\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\nw=4\r\n");
  ASSERT_TRUE(IniWrite(file, "Nova", "k", "v", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[A]\r\nx=10\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\nw=4\r\n[Nova]\r\nk=v\r\n");
  ASSERT_TRUE(IniDeleteKey(file, "a", "Y", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[A]\r\nx=10\r\nnew=n\r\n\r\n[B]\r\nz=3\r\nw=4\r\n[Nova]\r\nk=v\r\n");
  ASSERT_TRUE(IniDeleteKey(file, "a", "missing", platform::DefaultFileSystem()).ok());
  ASSERT_TRUE(IniDeleteKey(file, "missing", "x", platform::DefaultFileSystem()).ok());
  ASSERT_TRUE(IniDeleteKey(tmp / "none.tps", "a", "x", platform::DefaultFileSystem()).ok());
  EXPECT_FALSE(PathExists(tmp / "none.tps"));
}

// Both "[Versao]" and "[VERSAO]" go, each with its key lines, while the section between them
// stays.
TEST_F(IniFileTest, DeleteSectionRemovesEveryOccurrenceWithItsKeys) {
  Write("[Versao]\r\nSistema=001\r\n[globalmachine]\r\nuid=x\r\n[VERSAO]\r\ny=2\r\n");
  ASSERT_TRUE(IniDeleteSection(file, "versao", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[globalmachine]\r\nuid=x\r\n");
  ASSERT_TRUE(IniDeleteSection(file, "DataVersao", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[globalmachine]\r\nuid=x\r\n");
  ASSERT_TRUE(IniDeleteSection(tmp / "none.tps", "a", platform::DefaultFileSystem()).ok());
  EXPECT_FALSE(PathExists(tmp / "none.tps"));
}

TEST_F(IniFileTest, WritesKeepOtherLinesByteForByte) {
  // LF endings, a Windows-1252 line and no final break stay as they were.
  Write("[Empresa]\nNome=Jos\xe9 Concei\xe7\xe3o\nCidade=S\xe3o Paulo");
  // The added line uses CRLF although the file uses LF. Because the last line had no break, a CRLF
  // is first added after it.
  ASSERT_TRUE(IniWrite(file, "empresa", "UF", "SP", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[Empresa]\nNome=Jos\xe9 Concei\xe7\xe3o\nCidade=S\xe3o Paulo\r\nUF=SP\r\n");
  // Read values come out as UTF-8 converted from Windows-1252, as TextAsUtf8 does, while the bytes
  // on disk stay unchanged.
  EXPECT_EQ(IniRead(file, "Empresa", "Nome"), "José Conceição");
  EXPECT_EQ(IniRead(file, "Empresa", "Cidade"), "São Paulo");
}

// A file cut between the CR and the LF of its last line: what is added after
// that line starts a line of its own, instead of being glued onto it (which
// changed the last key's value and lost the new key).
TEST_F(IniFileTest, AKeyAddedAfterALastLineEndedByCrAloneIsALineOfItsOwn) {
  struct Case {
    const char* name;
    const char* section;  // where the new key goes
  } cases[] = {
      {"the same section", "A"},
      {"a new section", "B"},
  };
  // Each case starts again from the same file, whose last line ends in a lone CR.
  for (const Case& k : cases) {
    Write("[A]\r\nx=1\r\ny=2\r");
    ASSERT_TRUE(IniWrite(file, k.section, "novo", "n", platform::DefaultFileSystem()).ok()) << k.name;
    EXPECT_EQ(IniRead(file, "A", "y"), "2") << k.name << ": " << Contents();
    EXPECT_EQ(IniRead(file, k.section, "novo"), "n") << k.name << ": " << Contents();
    const std::string kept = "[A]\r\nx=1\r\ny=2\r\n";
    // The lone CR is completed to CRLF, so the old lines come out as ordinary CRLF lines ahead of
    // whatever was added.
    EXPECT_EQ(Contents().substr(0, kept.size()), kept) << k.name;
  }
}

#ifndef _WIN32  // symbolic links need a privilege on Windows
// The write reaches the target, and the link is still a link afterwards rather than a regular file
// put in its place.
TEST_F(IniFileTest, WritesThroughSymbolicLink) {
  Write("[S]\r\nk=v\r\n");
  const std::string link = tmp / "link.tps";
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  ASSERT_TRUE(IniWrite(link, "S", "k", "w", platform::DefaultFileSystem()).ok());
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(IniRead(file, "S", "k"), "w");
}
#endif

TEST_F(IniFileTest, LongestFileNameStillWorks) {
  // 255 bytes is the usual limit for one name in a folder, so this passes only if a write needs no
  // longer name beside the file.
  const std::string longest = tmp / std::string(255, 'i');
  ASSERT_TRUE(IniWrite(longest, "S", "k", "v", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(IniRead(longest, "S", "k"), "v");
}

// The leading BOM is skipped when matching the first section header and is written back unchanged.
TEST_F(IniFileTest, ByteOrderMarkBeforeFirstSection) {
  Write("\xEF\xBB\xBF[Banco]\r\nPasta=D:\\Dados\r\n");
  EXPECT_EQ(IniRead(file, "banco", "pasta"), "D:\\Dados");
  EXPECT_EQ(IniSections(file), std::vector<std::string>{"Banco"});
  ASSERT_TRUE(IniWrite(file, "Banco", "Pasta", "E:\\Dados", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "\xEF\xBB\xBF[Banco]\r\nPasta=E:\\Dados\r\n");
}

// A new file gets its section header and key, both with CRLF. A name differing in case writes into
// the existing file instead of creating a second one. A missing folder gives kPathNotFound.
TEST_F(IniFileTest, CreatesFileAndMatchesFileNameWithoutCase) {
  ASSERT_TRUE(IniWrite(file, "Versao", "Sistema", "Tabwarden Files", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[Versao]\r\nSistema=Tabwarden Files\r\n");
  ASSERT_TRUE(IniWrite(tmp / "configver.TPS", "VERSAO", "Data", "82528", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(Contents(), "[Versao]\r\nSistema=Tabwarden Files\r\nData=82528\r\n");
  EXPECT_EQ(IniWrite(tmp / "nofolder/x.tps", "a", "b", "c", platform::DefaultFileSystem()).code(), kPathNotFound);
}

// Each line break in a value, CRLF pair or lone LF, becomes one space, so a value can never start
// a section or key of its own.
TEST_F(IniFileTest, ValuesStayOnOneLineAndBadNamesAreRefused) {
  ASSERT_TRUE(IniWrite(file, "S", "Erro", "linha 1\r\nlinha 2\n[Injetada]\nk=v", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(IniRead(file, "S", "Erro"), "linha 1 linha 2 [Injetada] k=v");
  EXPECT_TRUE(IniSections(file) == std::vector<std::string>{"S"});
  // Rejected names: a key with '=', an empty key, a key with a line break, a key starting with
  // ';', an empty section, a section with ']', and a section with a line break.
  for (auto [section, key] : {std::pair{"S", "a=b"}, {"S", ""}, {"S", "a\nb"}, {"S", ";x"},
                              {"", "k"}, {"a]b", "k"}, {"a\r\nb", "k"}}) {
    EXPECT_EQ(IniWrite(file, section, key, "v", platform::DefaultFileSystem()).code(), kInvalidParameter) << section << "/" << key;
  }
  // None of the refused writes added a key.
  EXPECT_EQ(IniKeys(file, "S"), std::vector<std::string>{"Erro"});
}

TEST_F(IniFileTest, BinaryFileDoesNotCrash) {
  std::string junk;
  // 131 is odd, so each run of 256 values of i yields every byte value once, NUL and line-break
  // bytes included.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
  junk += "\n[S]\nk=v\n";
  // The explicit length 4 keeps the NUL bytes, which would otherwise end the literal at once.
  junk += std::string("\0\0\xff[", 4);
  Write(junk);
  EXPECT_EQ(IniRead(file, "S", "k", "def"), "v");
  EXPECT_EQ(IniRead(file, "T", "k", "def"), "def");
  (void)IniSections(file);
  EXPECT_TRUE(IniWrite(file, "S", "k2", "w", platform::DefaultFileSystem()).ok());
  EXPECT_EQ(IniRead(file, "S", "k2"), "w");
}

TEST_F(IniFileTest, ReadOnlyFileIsNotChanged) {
  Write("[S]\r\nk=v\r\n");
  ASSERT_TRUE(SetReadOnly(file).ok());
  // The refused write reports kAccessDenied, and the old value is still readable afterwards.
  EXPECT_EQ(IniWrite(file, "S", "k", "w", platform::DefaultFileSystem()).code(), kAccessDenied);
  EXPECT_EQ(IniRead(file, "S", "k"), "v");
}

#ifndef _WIN32  // Unix permission bits
// Five writes must keep mode 0664, and the folder must end with only the original file, not a
// temporary or lock file.
TEST_F(IniFileTest, WriteKeepsPermissionsAndLeavesNoOtherFiles) {
  Write("[S]\r\nk=v\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(IniWrite(file, "S", "k", std::to_string(i), platform::DefaultFileSystem()).ok());
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(tmp.path(), "*", ListWhat::kFilesAndFolders, &entries).ok());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "ConfigVer.tps");
}
#endif

#ifndef _WIN32  // a file size limit of a forked child
// IniWriteKeys in a child process whose files may not grow past limit
// bytes, as on a full disk; the code of its status.
int WriteKeysUnderSizeLimit(const std::string& file, const std::vector<IniKeyValue>& keys,
                            rlim_t limit) {
  // Runs IniWriteKeys in a forked child so that the file size limit applies only to that child.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const struct rlimit size{limit, limit};
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    // Exit code 255 marks a limit that could not be set, so the parent never mistakes it for a
    // write status.
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(255);
    ::_exit(IniWriteKeys(file, keys, platform::DefaultFileSystem()).code());
  }
  int status = 0;
  // Returns -1 if the fork or the wait fails or the child died from a signal. WEXITSTATUS keeps
  // only the low 8 bits, so a status code matches only if it fits in a byte.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
#endif

// The hard link keeps the old contents only if the write put a new file in place of the old one;
// an in-place write would change both names.
TEST_F(IniFileTest, SeveralKeysOfSeveralSectionsReplaceTheFileOnce) {
  Write("[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
  // A second name of the file as it was: a replacement leaves it untouched.
  const std::string before = tmp / "before.tps";
  ASSERT_EQ(platform::DefaultFileSystem().Link(file, before), 0);
  ASSERT_TRUE(IniWriteKeys(file, {{"a", "X", "10"},
                                  {"B", "w", "4"},
                                  {"A", "new", "n"},
                                  {"Nova", "k", "v"},
                                  {"nova", "k2", "linha 1\r\nlinha 2"}}, platform::DefaultFileSystem())
                  .ok());
  // What IniWrite of each key in turn gives.
  EXPECT_EQ(Contents(),
            "[A]\r\nx=10\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\nw=4\r\n[Nova]\r\nk=v\r\n"
            "k2=linha 1 linha 2\r\n");
  // The old name still holds the original bytes, so the batch swapped in a new file instead of
  // editing the old one.
  std::string old_contents;
  ASSERT_TRUE(ReadFile(before, &old_contents).ok());
  EXPECT_EQ(old_contents, "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
  ASSERT_EQ(::unlink(before.c_str()), 0);
  // A new file gets them all; nothing to change, or nothing given, writes nothing.
  const std::string fresh = tmp / "novo.tps";
  // A new file lists sections in order of first mention, and keys are grouped under their section
  // ("c" follows "a" in [S]).
  ASSERT_TRUE(IniWriteKeys(fresh, {{"S", "a", "1"}, {"T", "b", "2"}, {"S", "c", "3"}}, platform::DefaultFileSystem()).ok());
  std::string data;
  ASSERT_TRUE(ReadFile(fresh, &data).ok());
  EXPECT_EQ(data, "[S]\r\na=1\r\nc=3\r\n[T]\r\nb=2\r\n");
  struct stat made, after;
  ASSERT_EQ(::stat(fresh.c_str(), &made), 0);
  // Every key already holds its value (names match without case), so nothing is written and the
  // inode is unchanged.
  EXPECT_TRUE(IniWriteKeys(fresh, {{"s", "A", "1"}, {"t", "b", "2"}}, platform::DefaultFileSystem()).ok());
  ASSERT_EQ(::stat(fresh.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, made.st_ino);  // not replaced
  // An empty list creates nothing.
  EXPECT_TRUE(IniWriteKeys(tmp / "nada.tps", {}, platform::DefaultFileSystem()).ok());
  EXPECT_FALSE(PathExists(tmp / "nada.tps"));
}

// A write that fails anywhere leaves the earlier file whole, every key as it
// was, and says why.
TEST_F(IniFileTest, FailedWriteOfSeveralKeysLeavesTheFileAsItWas) {
  // The 300-dash comment sets the size: 7 + 304 + 5 = 316 bytes, so the disk-full limit is 366.
  // The first key fits ("k=1" becomes "k=2", same size), but the 100-byte values do not.
  const std::string original = "[Sec]\r\n; " + std::string(300, '-') + "\r\nk=1\r\n";
  const std::vector<IniKeyValue> keys = {
      {"Sec", "k", "2"}, {"Outra", "a", std::string(100, 'a')}, {"Sec", "b", std::string(100, 'b')}};
  struct Case {
    const char* what;
    int expected;
    std::function<int()> write;
  };
  const Case cases[] = {
      {"a bad name after good keys", kInvalidParameter,
       [&] {
         // The bad key comes last, so it must be caught before anything is written, not after the
         // good keys.
         std::vector<IniKeyValue> bad = keys;
         bad.push_back({"Sec", "a=b", "x"});
         return IniWriteKeys(file, bad, platform::DefaultFileSystem()).code();
       }},
      {"read-only file", kAccessDenied,
       [&] {
         // Read-only is cleared again so the next case's Write can restore the original.
         EXPECT_TRUE(SetReadOnly(file).ok());
         const int code = IniWriteKeys(file, keys, platform::DefaultFileSystem()).code();
         EXPECT_TRUE(ClearReadOnly(file).ok());
         return code;
       }},
#ifndef _WIN32
      // Room for the first key, not for all of them.
      {"disk full", kDiskFull,
       [&] { return WriteKeysUnderSizeLimit(file, keys, original.size() + 50); }},
#endif
  };
  // Every case starts from the same original bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(original);
    EXPECT_EQ(c.write(), c.expected);
    EXPECT_EQ(Contents(), original);
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(tmp.path(), "*", ListWhat::kFilesAndFolders, &entries).ok());
    EXPECT_EQ(entries.size(), 1u);  // no temporary file left
  }
}

// Text that is valid UTF-8 is kept as is. Otherwise bytes are read as Windows-1252, including cut,
// surrogate and overlong sequences.
TEST(TextAsUtf8Test, KeepsUtf8AndConvertsWindows1252) {
  struct Case {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"plain", "plain"},
      {"Configuração", "Configuração"},
      {"Configura\xe7\xe3o", "Configuração"},
      {"\x80 \x93x\x94 \x96", "€ “x” –"},
      {"\x81\x8d", "\xc2\x81\xc2\x8d"},             // unused codes keep their number
      {"\xc3", "Ã"},                                // cut UTF-8 sequence
      {"\xed\xa0\x80", "í\xc2\xa0€"},               // a surrogate is not UTF-8
      {"\xc0\xaf", "À¯"},                            // overlong
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // Strings with NULs are built with explicit lengths so they survive intact through conversion.
  for (const Case& c : cases) EXPECT_EQ(TextAsUtf8(c.bytes), c.utf8) << c.bytes;
}

// Two writers at once, each with its own opens of the file (and so its own
// locks): neither loses the other's keys, and no work file is left.
TEST(IniConcurrencyTest, WritersInTwoThreadsKeepEachOthersKeys) {
  // Each thread's own opens take locks that exclude the other thread, so this checks real locking,
  // not just sharing of one handle.
  TempFolder tmp;
  const std::string file = tmp / "Process.tps";
  ASSERT_TRUE(IniWrite(file, "Fixed", "k", "v", platform::DefaultFileSystem()).ok());
  const int rounds = 100;
  bool ok[2] = {true, true};
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      const std::string key = w == 0 ? "Alpha" : "Beta";
      for (int i = 1; i <= rounds; ++i) {
        // Each thread writes only its own ok slot, and "&& ok[w]" keeps any earlier failure.
        ok[w] = IniWrite(file, "Turns", key, std::to_string(i), platform::DefaultFileSystem()).ok() && ok[w];
      }
    });
  }
  for (std::thread& t : writers) t.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);
  // Each writer's last write is 100, so a value of 100 for both keys means neither write was lost.
  EXPECT_EQ(IniRead(file, "Turns", "Alpha"), std::to_string(rounds));
  EXPECT_EQ(IniRead(file, "Turns", "Beta"), std::to_string(rounds));
  EXPECT_EQ(IniRead(file, "Fixed", "k"), "v");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(tmp.path(), "*", ListWhat::kFilesAndFolders, &entries).ok());
  EXPECT_EQ(entries.size(), 1u);
}

#ifndef _WIN32  // the writers are forked processes
// Two processes writing different keys of one file at once: each write
// takes the others into account, so at the end both keys hold their last
// value; a reader meanwhile always finds every key.
TEST(IniConcurrencyTest, WritersInTwoProcessesKeepEachOthersKeysAndReadersSeeWholeFiles) {
  // 200 keys make the file big enough that a reader catching it half written would see fewer keys
  // or miss k199, the last one.
  TempFolder tmp;
  const std::string file = tmp / "Process.tps";
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(IniWrite(file, "Fixed", "k" + std::to_string(i), "v" + std::to_string(i), platform::DefaultFileSystem()).ok());
  }
  const int rounds = 150;
  std::vector<pid_t> children;
  for (const char* key : {"Alpha", "Beta"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // Writers exit 1 if any of their 150 writes failed.
    if (pid == 0) {
      bool ok = true;
      for (int i = 1; i <= rounds; ++i) ok = IniWrite(file, "Turns", key, std::to_string(i), platform::DefaultFileSystem()).ok() && ok;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // The reader exits 2 if any of its 100 checks found a partial file.
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    int bad = 0;
    for (int i = 0; i < 100; ++i) {
      if (IniKeys(file, "Fixed").size() != 200 || IniRead(file, "Fixed", "k199") != "v199") ++bad;
    }
    ::_exit(bad == 0 ? 0 : 2);
  }
  children.push_back(reader);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << pid << " status " << status;
  }
  EXPECT_EQ(IniRead(file, "Turns", "Alpha"), std::to_string(rounds));
  EXPECT_EQ(IniRead(file, "Turns", "Beta"), std::to_string(rounds));
  EXPECT_EQ(IniKeys(file, "Fixed").size(), 200u);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(tmp.path(), "*", ListWhat::kFilesAndFolders, &entries).ok());
  EXPECT_EQ(entries.size(), 1u);  // no lock or temporary files left
}

// Same, when the file does not exist yet: both writers race to create it.
TEST(IniConcurrencyTest, WritersRacingToCreateTheFileKeepBothKeys) {
  // A creation race may not show every time, so it runs 20 times, each in a new folder where the
  // file starts absent.
  for (int trial = 0; trial < 20; ++trial) {
    TempFolder tmp;
    const std::string file = tmp / "novo.tps";
    std::vector<pid_t> children;
    for (const char* key : {"A", "B", "C"}) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) ::_exit(IniWrite(file, "S", key, key, platform::DefaultFileSystem()).ok() ? 0 : 1);
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(IniKeys(file, "S").size(), 3u) << "trial " << trial;
  }
}


// A file being made is never seen empty: it appears with its first key.
TEST(IniConcurrencyTest, NewFileAppearsWithItsContents) {
  TempFolder tmp;
  const std::string file = tmp / "LEIA-ME.txt";
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  // The writer creates and deletes the file 400 times, so the parent has many chances to open it
  // at the moment of creation.
  if (writer == 0) {
    bool ok = true;
    for (int i = 0; i < 400; ++i) {
      ok = IniWrite(file, "Aviso", "Linha1", "x", platform::DefaultFileSystem()).ok() && ok;
      ::unlink(file.c_str());
    }
    ::_exit(ok ? 0 : 1);
  }
  int seen_empty = 0;
  int status = 0;
  // Polling with WNOHANG reads until the writer exits; reads of a missing file fail and are not
  // counted.
  while (::waitpid(writer, &status, WNOHANG) == 0) {
    std::string data;
    if (ReadFile(file, &data).ok() && data.empty()) ++seen_empty;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(seen_empty, 0);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(tmp.path(), "*", ListWhat::kFilesAndFolders, &entries).ok());
  // The writer deleted the file last, so an empty folder also shows that no work file was left
  // behind.
  EXPECT_TRUE(entries.empty());  // no temporary files left
}
#endif

// What is not a small settings file is refused, never read whole nor waited
// for, and a write leaves it as it is.
TEST_F(IniFileTest, OnlyRegularFilesWithinTheBoundsAreSettings) {
  // Each case expects one code from both IniCheck and IniWrite. A line of exactly kMaxIniLineBytes
  // passes, and one more byte gives kInvalidData. The file of inicio plus kMaxIniFileBytes
  // newlines exceeds the limit by inicio's 10 bytes.
  const std::string inicio = "[s]\r\nk=v\r\n";
  const struct {
    std::string nome;
    std::string conteudo;
    int codigo;
  } casos[] = {
      {"vazio.tps", "", kOk},
      {"no-limite.tps", inicio + std::string(kMaxIniLineBytes, 'x'), kOk},
      {"linha-longa.tps", inicio + std::string(kMaxIniLineBytes + 1, 'x'), kInvalidData},
      {"zeros.tps", std::string(200000, '\0'), kInvalidData},
      {"grande.tps", inicio + std::string(kMaxIniFileBytes, '\n'), kFileTooLarge},
  };
  for (const auto& caso : casos) {
    const std::string arquivo = tmp / caso.nome;
    ASSERT_TRUE(WriteFile(arquivo, caso.conteudo).ok());
    EXPECT_EQ(IniCheck(arquivo).code(), caso.codigo) << caso.nome;
    // Only a file that passes and holds [s] gives "v"; the empty file passes but has no key.
    const bool legivel = caso.codigo == kOk && !caso.conteudo.empty();
    EXPECT_EQ(IniRead(arquivo, "s", "k", "padrão"), legivel ? "v" : "padrão") << caso.nome;
    EXPECT_EQ(IniWrite(arquivo, "s", "outra", "1", platform::DefaultFileSystem()).code(), caso.codigo) << caso.nome;
    // A refused file must still hold its exact bytes.
    if (caso.codigo != kOk) {
      std::string depois;
      ASSERT_TRUE(ReadFile(arquivo, &depois).ok());
      EXPECT_TRUE(depois == caso.conteudo) << caso.nome;
    }
  }

#ifndef _WIN32
  const std::string fifo = tmp / "fifo.tps";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  EXPECT_EQ(IniCheck(fifo).code(), kAccessDenied);
  EXPECT_EQ(IniRead(fifo, "s", "k", "padrão"), "padrão");
  // A FIFO is refused as a write target too, not only when checked or read.
  EXPECT_EQ(IniWrite(fifo, "s", "k", "1", platform::DefaultFileSystem()).code(), kAccessDenied);
#endif
  EXPECT_EQ(IniCheck(tmp.path()).code(), kAccessDenied);  // a folder
  // IniCheck refuses only what exists; a missing file, even in a missing folder, passes.
  EXPECT_TRUE(IniCheck(tmp / "ausente.tps").ok());
  EXPECT_TRUE(IniCheck(tmp / "ausente/x.tps").ok());
}

}  // namespace
}  // namespace platform
