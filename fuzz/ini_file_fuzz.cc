// The settings-file reader: any bytes as an INI file (CR LF or LF, a byte
// order mark, Windows-1252 or UTF-8, lines of any length), every section and
// key listed and read, and one key written: the key reads back and no other
// key changes.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"
#include "text/case.h"

namespace {

// Two defaults: a key that is there reads the same with either, whatever
// its value (even one of them).
constexpr char kMissing[] = "\x01(sem valor)";
constexpr char kAlsoMissing[] = "\x02(sem valor)";

// Every readable [section] key = value, by the names the listing gives.
std::map<std::pair<std::string, std::string>, std::string> ReadAll(const std::string& path) {
  std::map<std::pair<std::string, std::string>, std::string> all;
  for (const std::string& section : platform::IniSections(path)) {
    for (const std::string& key : platform::IniKeys(path, section)) {
      const std::string value = platform::IniRead(path, section, key, kMissing);
      // A listed key can be read.
      FUZZ_CHECK(value == platform::IniRead(path, section, key, kAlsoMissing));
      all.emplace(std::make_pair(section, key), value);
    }
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::testing::TempFolder folder;
  const std::string text(fuzz::Text(data, size));
  const std::string utf8 = platform::TextAsUtf8(text);
  // Valid UTF-8 comes out: converting again changes nothing.
  FUZZ_CHECK(platform::TextAsUtf8(utf8) == utf8);

  const std::string path = folder / "config.ini";
  FUZZ_CHECK(platform::WriteFile(path, text).ok());
  const bool readable = platform::IniCheck(path).ok();
  const auto before = ReadAll(path);
  if (!readable) FUZZ_CHECK(before.empty());

  const std::vector<std::string> sections = platform::IniSections(path);
  const std::string section = sections.empty() ? "Fuzz" : sections.back();
  if (readable && platform::IniWrite(path, section, "ChaveFuzz", "valor gravado", platform::DefaultFileSystem()).ok()) {
    FUZZ_CHECK(platform::IniRead(path, section, "ChaveFuzz") == "valor gravado");
    const auto after = ReadAll(path);
    for (const auto& [name, value] : before) {
      if (text::Minusculas(name.first) == text::Minusculas(section) &&
          text::Minusculas(name.second) == "chavefuzz") {
        continue;
      }
      const auto it = after.find(name);
      FUZZ_CHECK(it != after.end() && it->second == value);
    }
  }
  return 0;
}
