// A session status for tests: records what the session would show, one
// string per call ("+" a new line, "=" the status column, "status:" the line
// under the list, "falha" a failure mark), and each finished download.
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
  void OnDownloaded(const updater::DownloadReport& report) override { downloads.push_back(report); }
  std::vector<std::string> lines;
  std::vector<updater::DownloadReport> downloads;
};

}  // namespace test_support
