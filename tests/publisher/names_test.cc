// The names a release may carry: labels, version numbers, file and folder
// names, and where the list puts a component and its archive.
#include "publisher/names.h"

#include <gtest/gtest.h>

#include "publisher/component_list.h"

namespace publisher {
namespace {

// Labels may have at most 21 characters: the 21-letter label passes and the 22-letter one fails.
// Dots are refused, which also rules out "..".
TEST(CheckLabelTest, LowerCaseLettersDigitsDashAndUnderscore) {
  struct Case {
    const char* label;
    bool ok;
  } cases[] = {
      {"merivault", true},   {"quorvist3", true},  {"merimon", true},
      {"a-b_c", true},       {"abcdefghijklmnopqrstu", true},  // 21
      {"abcdefghijklmnopqrstuv", false},                      // 22
      {"", false},           {"Merivault", false}, {"meri vault", false},
      {"meri/vault", false}, {"..", false},        {"meri.vault", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckLabel(c.label).ok(), c.ok) << c.label;
}

TEST(ParseVersionTest, ThreePlainNumbersUpTo255) {
  struct Case {
    const char* text;
    int v, r, b;  // -1: refused
  } cases[] = {
      {"2.5.15", 2, 5, 15},  {"0.0.0", 0, 0, 0},  {"255.255.255", 255, 255, 255},
      {"1.10.0", 1, 10, 0},  {"2.5", -1, 0, 0},   {"2.5.15.1", -1, 0, 0},
      {"2.05.15", -1, 0, 0}, {"2.5.256", -1, 0, 0}, {"2.5.1000", -1, 0, 0},
      {"2..15", -1, 0, 0},   {"2.5.", -1, 0, 0},  {".2.5", -1, 0, 0},
      {"2.5.x", -1, 0, 0},   {"2.5.-1", -1, 0, 0}, {"", -1, 0, 0},
      {" 2.5.15", -1, 0, 0},
  };
  // Leading zeros, a missing or fourth part, empty parts, signs, spaces, letters and values above
  // 255 are all refused with kInvalidParameter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::StatusOr<Version> v = ParseVersion(c.text);
    ASSERT_EQ(v.ok(), c.v >= 0) << v.status().text();
    if (!v.ok()) {
      EXPECT_EQ(v.status().code(), platform::kInvalidParameter);
      continue;
    }
    EXPECT_EQ(v.value().versao, c.v);
    EXPECT_EQ(v.value().release, c.r);
    EXPECT_EQ(v.value().compilacao, c.b);
    // Text() must give back the exact input, which works because leading zeros are refused.
    EXPECT_EQ(v.value().Text(), c.text);
  }
}

// Names of up to 200 ASCII letters, digits and a few marks pass. Blanks, slashes, percent, hash,
// query, ampersand, angle brackets, braces and colons fail. Reserved device names fail with or
// without an extension, while COM10, LPT0 and CONSOLE are allowed.
TEST(PublishableNameTest, NamesThatSurviveAddressesWindowsAndTheList) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"merivault.exe", true},     {"libmv.so.1", true},      {"Leia(1)~@_-.TXT", true},
      {".config", true},           {"CONSOLE.dll", true},     {"com10", true},
      {"LPT0", true},              {std::string(200, 'a'), true},
      {std::string(201, 'a'), false},
      {"", false},                 {".", false},              {"..", false},
      {"x.", false},               {"a b", false},            {"ação", false},
      {"a\\b", false},             {"a/b", false},            {"a%20b", false},
      {"a#b", false},              {"a?b", false},            {"a&b", false},
      {"<x>", false},              {"{app}", false},          {"a:b", false},
      {"CON", false},              {"con.txt", false},        {"Nul.tar.gz", false},
      {"aux", false},              {"prn.x", false},          {"COM1", false},
      {"lpt9.dll", false},         {std::string("a\0b", 3), false},
  };
  // The NUL case passes a three-byte string, so the whole length is checked and not just the part
  // before the NUL.
  for (const Case& c : cases) EXPECT_EQ(PublishableName(c.name), c.ok) << c.name;
}

// DestDir puts the folder under {app} with backslashes. The archive path keeps the folder's case
// with forward slashes, lowers the file name and adds .zip, as in Help/PT/guia.pdf.zip.
TEST(ComponentPlaceTest, DestDirAndArchiveAsSkyfetchFormsThem) {
  struct Case {
    const char* folder;
    const char* name;
    const char* destdir;
    const char* archive;
  } cases[] = {
      {"", "merivault.exe", "{app}", "merivault.exe.zip"},
      {"", "MERIVAULT.EXE", "{app}", "merivault.exe.zip"},
      {"help", "manual.chm", "{app}\\help", "help/manual.chm.zip"},
      {"Help/PT", "Guia.PDF", "{app}\\Help\\PT", "Help/PT/guia.pdf.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only name and destdir are set, and the other fields keep their defaults.
    ComponentEntry entry;
    entry.name = c.name;
    entry.destdir = DestDir(c.folder);
    EXPECT_EQ(entry.destdir, c.destdir);
    EXPECT_EQ(ArchivePath(entry), c.archive);
  }
}

}  // namespace
}  // namespace publisher
