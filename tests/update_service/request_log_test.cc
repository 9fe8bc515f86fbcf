/*
 * Checks that each RequestLog::Write adds one line prefixed with the clock's date and time, to the
 * file when the file can be opened and otherwise to standard error. The fallback uses a path
 * inside a folder that does not exist; its reason must be printed only once, although two lines
 * are written.
 */
#include "update_service/request_log.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/fake_clock.h"
#include "support/temp_folder.h"

namespace update_service {
namespace {

TEST(ServiceRequestLogTest, LinesGoToTheFileOrElseToStandardErrorWithTheReason) {
  platform::testing::TempFolder folder;
  // The fake clock fixes the day and time, so both lines carry the same predictable prefix.
  platform::FakeClock clock(82528, platform::TimeValue(23, 59, 58));
  RequestLog to_file(folder / "servico.log", clock);
  to_file.Write("um");
  to_file.Write("dois");
  std::string text;
  ASSERT_TRUE(platform::ReadFile(folder / "servico.log", &text).ok());
  EXPECT_EQ(text, "2026-12-11 23:59:58 um\n2026-12-11 23:59:58 dois\n");

  const std::string unwritable = folder / "nao-existe/servico.log";
  RequestLog fallback(unwritable, clock);
  ::testing::internal::CaptureStderr();
  fallback.Write("tres");
  fallback.Write("quatro");
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("2026-12-11 23:59:58 tres\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("2026-12-11 23:59:58 quatro\n"), std::string::npos) << shown;
  // Why, once, not on every line.
  const std::string why = "não foi possível gravar o registro em " + unwritable;
  const std::size_t at = shown.find(why);
  EXPECT_NE(at, std::string::npos) << shown;
  // A second search starting just past the first match finds nothing, so the reason appears
  // exactly once.
  EXPECT_EQ(shown.find(why, at + 1), std::string::npos) << shown;
}

}  // namespace
}  // namespace update_service
