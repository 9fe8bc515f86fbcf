// Work folders removed whole, and where a path really leads.
#include <filesystem>
#include <string>
#include <system_error>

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
  const struct {
    std::string path;
    bool inside;
  } cases[] = {
      {JoinPath(root, "sub/a.zip"), true},
      {JoinPath(root, "sub/../sub/a.zip"), true},
      {JoinPath(root, "sub"), true},
      {root, false},                              // the folder itself
      {JoinPath(root, "sub/a-raiz"), false},      // a link back to the folder itself
      {tmp / "raiz2/b.zip", false},               // a name that only begins like it
      {JoinPath(root, "../fora.txt"), false},
      {JoinPath(root, "para-fora"), false},       // a link inside that leads out
      {tmp / "para-dentro", true},                // a link outside that leads in
      {JoinPath(root, "nao-existe.zip"), false},  // nothing to resolve
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolvesInside(root, c.path), c.inside) << c.path;
  }
  EXPECT_FALSE(ResolvesInside(tmp / "nao-existe", JoinPath(root, "sub/a.zip")));
}

}  // namespace
}  // namespace platform
