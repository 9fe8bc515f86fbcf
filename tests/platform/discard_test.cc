// Work folders removed whole, and where a path really leads.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/path.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;

void Write(const std::string& path, const std::string& data = "x") {
  ASSERT_TRUE(WriteFile(path, data).ok()) << path;
}

// A link, or the reason the test cannot make one here.
bool MakeLink(const std::string& target, const std::string& link) {
  std::error_code error;
  std::filesystem::create_symlink(target, link, error);
  return !error;
}

TEST(DiscardTreeTest, RemovesEverythingBelowButNeverWhatALinkLeadsTo) {
  TempFolder tmp;
  const std::string work = tmp / "trabalho";
  const std::string kept = tmp / "dados";
  ASSERT_TRUE(MakeDirectory(work).ok());
  ASSERT_TRUE(MakeDirectory(JoinPath(work, "sub")).ok());
  ASSERT_TRUE(MakeDirectory(kept).ok());
  Write(JoinPath(work, "a.tmp"));
  Write(JoinPath(work, "sub/b.tmp"));
  Write(JoinPath(work, "sub/somente-leitura.tmp"));
  ASSERT_TRUE(SetReadOnly(JoinPath(work, "sub/somente-leitura.tmp")).ok());
  Write(JoinPath(kept, "nota.txt"), "guardada");
  if (!MakeLink(kept, JoinPath(work, "link"))) GTEST_SKIP() << "no symbolic links here";

  EXPECT_TRUE(DiscardTree(work, DefaultFileSystem()).ok());
  EXPECT_FALSE(PathExists(work));
  std::string nota;
  ASSERT_TRUE(ReadFile(JoinPath(kept, "nota.txt"), &nota).ok());
  EXPECT_EQ(nota, "guardada");
}

TEST(DiscardTreeTest, AFolderThatIsNotThereIsSaid) {
  TempFolder tmp;
  EXPECT_FALSE(DiscardTree(tmp / "nada", DefaultFileSystem()).ok());
}

TEST(ResolvesInsideTest, FollowsLinksAndComparesWholeNames) {
  TempFolder tmp;
  const std::string root = tmp / "raiz";
  ASSERT_TRUE(MakeDirectory(root).ok());
  ASSERT_TRUE(MakeDirectory(tmp / "raiz2").ok());
  ASSERT_TRUE(MakeDirectory(JoinPath(root, "sub")).ok());
  Write(JoinPath(root, "sub/a.zip"));
  Write(tmp / "raiz2/b.zip");
  Write(tmp / "fora.txt");
  if (!MakeLink(tmp / "fora.txt", JoinPath(root, "para-fora")) ||
      !MakeLink(JoinPath(root, "sub/a.zip"), tmp / "para-dentro") ||
      !MakeLink(root, JoinPath(root, "sub/a-raiz"))) {
    GTEST_SKIP() << "no symbolic links here";
  }
  // Where an inside path leads, below the folder as resolved; "" outside.
  const std::string real = std::filesystem::canonical(root).string();
  const struct {
    std::string path;
    std::string leads_to;
  } cases[] = {
      {JoinPath(root, "sub/a.zip"), real + "/sub/a.zip"},
      {JoinPath(root, "sub/../sub/a.zip"), real + "/sub/a.zip"},
      {JoinPath(root, "sub"), real + "/sub"},
      {root, ""},                              // the folder itself
      {JoinPath(root, "sub/a-raiz"), ""},      // a link back to the folder itself
      {tmp / "raiz2/b.zip", ""},               // a name that only begins like it
      {JoinPath(root, "../fora.txt"), ""},
      {JoinPath(root, "para-fora"), ""},       // a link inside that leads out
      {tmp / "para-dentro", real + "/sub/a.zip"},  // a link outside that leads in
      {JoinPath(root, "nao-existe.zip"), ""},  // nothing to resolve
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveInside(root, c.path).value_or(""), c.leads_to) << c.path;
    EXPECT_EQ(ResolvesInside(root, c.path), !c.leads_to.empty()) << c.path;
  }
  EXPECT_FALSE(ResolvesInside(tmp / "nao-existe", JoinPath(root, "sub/a.zip")));
}

// The quiet helpers of sweeps and rollbacks: a folder that cannot be read
// lists nothing, and a folder that holds something is never removed.
TEST(QuietHelpersTest, ListedEntriesAndDiscardFolder) {
  TempFolder tmp;
  const std::string full = tmp / "cheia";
  const std::string empty = tmp / "vazia";
  ASSERT_TRUE(MakeDirectory(full).ok());
  ASSERT_TRUE(MakeDirectory(empty).ok());
  Write(JoinPath(full, "b.txt"));
  Write(JoinPath(full, "a.txt"));

  const std::vector<DirEntry> listed = ListedEntries(full, "*.txt", ListWhat::kFilesOnly);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "a.txt");
  EXPECT_TRUE(ListedEntries(tmp / "nao-existe", "*", ListWhat::kFilesAndFolders).empty());
  EXPECT_TRUE(ListedEntries(JoinPath(full, "a.txt"), "*", ListWhat::kFilesAndFolders).empty());

  DiscardFolder(full);
  DiscardFolder(empty);
  DiscardFolder(tmp / "nao-existe");
  EXPECT_TRUE(IsRegularFile(JoinPath(full, "b.txt")));
  EXPECT_FALSE(PathExists(empty));
}

}  // namespace
}  // namespace platform
