// A session status for tests: records what the session would show, one
// string per call ("+" a new line, "=" the status column, "status:" the line
// under the list, "falha" a failure mark).
#pragma once

#include <string>
#include <vector>

#include "updater/session_status.h"

namespace test_support {

class RecordingStatus final : public updater::SessionStatus {
 public:
  void AdicionaStatus(const std::string& text, bool new_line) override {
    lines.push_back((new_line ? "+" : "=") + text);
  }
  void MostraStatus(const std::string& text) override { lines.push_back("status:" + text); }
  void MarcaFalha() override { lines.push_back("falha"); }
  std::vector<std::string> lines;
};

}  // namespace test_support
