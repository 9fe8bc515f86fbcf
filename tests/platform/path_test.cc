#include "platform/path.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(PathTest, NameParentAndExtensionOfEitherSeparator) {
  struct Case {
    std::string path, name, parent, extension;
  };
  const Case cases[] = {
      {"NFe.TPS", "NFe.TPS", "", "tps"},  // a bare name has no parent
      {"/x", "x", "/", ""},
      {"/", "", "/", ""},                // the root is its own parent
      {"/a/b/c.Zip", "c.Zip", "/a/b", "zip"},
      {"/a/b/", "", "/a/b", ""},        // a trailing separator ends an empty name
      {"C:\\Sistema\\Dados\\x.tps", "x.tps", "C:\\Sistema\\Dados", "tps"},
      {"pasta.d/arquivo", "arquivo", "pasta.d", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileName(c.path), c.name) << c.path;
    EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
    EXPECT_EQ(Extension(c.path), c.extension) << c.path;
  }
}

}  // namespace
}  // namespace platform
