// Where the session shows its progress (the Autoupdate window's status list,
// or the console's lines); the implementation decides itself whether a
// hidden run shows anything.
#pragma once

#include <cstdint>
#include <string>

namespace updater {

// One file that has arrived: its name, its size, and how many bytes this
// transfer brought (less than the size when it went on from an interrupted
// one) in how much time.
struct DownloadReport {
  std::string name;               // the last part of its address
  std::int64_t size = 0;          // bytes of the file
  std::int64_t transferred = 0;   // bytes received by this transfer
  std::int64_t elapsed_ms = 0;
};

class SessionStatus {
 public:
  virtual ~SessionStatus() = default;
  // A status text: a new line, or the status column of the last line.
  virtual void AdicionaStatus(const std::string& text, bool new_line) = 0;
  // The line under the list.
  virtual void MostraStatus(const std::string& text) = 0;
  // The failing step's line gets "*** Falhou ***" and nothing more is installed.
  virtual void MarcaFalha() = 0;
  // A download has finished well: a console view prints a line with its
  // size and speed. Nothing by default.
  virtual void OnDownloaded(const DownloadReport& report) { (void)report; }
};

}  // namespace updater
