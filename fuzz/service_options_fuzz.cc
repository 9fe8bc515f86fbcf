// The update service's readers of outside input: its options and INI file
// (the input up to a line "----" is the INI file, the lines after it the
// options), a mirror's "URL [START END]", and the name of an indirect answer
// that a client asks for in the request's path.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"
#include "update_service/answer.h"
#include "update_service/config.h"

namespace {

constexpr std::int32_t kToday = 82528;

bool ValidTime(const std::string& t) {
  return t.size() == 8 && t[2] == ':' && t[5] == ':' && t.substr(0, 2) <= "23" &&
         t.substr(3, 2) <= "59" && t.substr(6, 2) <= "59";
}

void CheckMirror(const update_service::Mirror& m) {
  FUZZ_CHECK(!m.link.empty());
  FUZZ_CHECK(ValidTime(m.start) && ValidTime(m.end) && m.start <= m.end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::testing::TempFolder folder;
  const std::string_view text = fuzz::Text(data, size);
  const std::size_t cut = text.find("----\n");
  const std::string ini = folder / "service.ini";
  FUZZ_CHECK(platform::WriteFile(ini, text.substr(0, cut)).ok());
  std::vector<std::string> args = {"--releases", folder.path(), "--config", ini};
  if (cut != std::string_view::npos) {
    for (std::string& a : fuzz::Arguments(text.substr(cut + 5))) args.push_back(std::move(a));
  }
  platform::StatusOr<update_service::CommandLine> line = update_service::ParseCommandLine(args);
  if (line.ok()) {
    FUZZ_CHECK(line.value().config.port >= 0 && line.value().config.port <= 65535);
    for (const update_service::Mirror& m : line.value().config.mirrors) CheckMirror(m);
  } else {
    FUZZ_CHECK(!line.status().text().empty());
  }

  for (const std::string& a : fuzz::Arguments(text)) {
    platform::StatusOr<update_service::Mirror> mirror = update_service::ParseMirror(a);
    if (mirror.ok()) CheckMirror(mirror.value());
    // Only a name the service gave out for a recent day is taken, and it is
    // the one the service would give again.
    const auto request = update_service::ReadIndirectName(a, kToday);
    if (request) {
      FUZZ_CHECK(request->day >= kToday - 2 && request->day <= kToday + 2);
      FUZZ_CHECK(update_service::IndirectName(request->day, a.substr(6, 9)) == a);
    }
  }
  return 0;
}
