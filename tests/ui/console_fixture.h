// A console backend over string streams and a fake clock, for the tests of
// what it prints and reads.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "ui/console_ui.h"

namespace ui::testing {

class ConsoleFixture : public ::testing::Test {
 protected:
  // A backend reading typed; terminal says whether anybody can answer.
  ConsoleUi Console(const std::string& typed, bool terminal) {
    in_.str(typed);
    return ConsoleUi(clock_, in_, out_, terminal, err_);
  }

  platform::FakeClock clock_{platform::DayNumber(2026, 12, 11), platform::TimeValue(10, 0, 0)};
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

}  // namespace ui::testing
