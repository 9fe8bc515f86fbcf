// The maintenance window for tests: records every screen, table line and
// run end, and answers the file dialog from a queue. Header only:
// test_support, which every test program links, stays below the
// maintenance library.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "maintenance/maintenance_view.h"

namespace maintenance {

class ScriptedMaintenanceView final : public MaintenanceView {
 public:
  // The files the next "&Tabela" dialogs return ("" cancels); with the queue
  // empty the dialog is cancelled.
  void QueueTable(std::string path) { tables_.push_back(std::move(path)); }

  bool opened() const { return opened_; }
  bool visible() const { return visible_; }
  bool closed() const { return closed_; }
  MaintenanceWindowEvents* events() const { return events_; }
  // The screen shown last, and every one shown.
  const MaintenanceScreen& screen() const { return screens_.back(); }
  const std::vector<MaintenanceScreen>& screens() const { return screens_; }
  const std::vector<TableOutcome>& outcomes() const { return outcomes_; }
  const std::vector<RunSummary>& runs() const { return runs_; }
  // The start folders of the file dialogs shown.
  const std::vector<std::string>& pickers() const { return pickers_; }

  void Open(MaintenanceWindowEvents& events, bool visible) override {
    events_ = &events;
    opened_ = true;
    visible_ = visible;
  }
  void Show(const MaintenanceScreen& screen) override { screens_.push_back(screen); }
  std::string PickTable(const std::string& start) override {
    pickers_.push_back(start);
    if (tables_.empty()) return "";
    std::string path = tables_.front();
    tables_.pop_front();
    return path;
  }
  void TableDone(const TableOutcome& outcome) override { outcomes_.push_back(outcome); }
  void RunEnded(const RunSummary& summary) override { runs_.push_back(summary); }
  void Close() override {
    closed_ = true;
    events_ = nullptr;
  }
  ui::WindowInfo Info() const override { return MaintenanceWindowDesign(); }

 private:
  MaintenanceWindowEvents* events_ = nullptr;
  bool opened_ = false;
  bool visible_ = false;
  bool closed_ = false;
  std::vector<MaintenanceScreen> screens_;
  std::vector<TableOutcome> outcomes_;
  std::vector<RunSummary> runs_;
  std::deque<std::string> tables_;
  std::vector<std::string> pickers_;
};

}  // namespace maintenance
