// The maintenance window: what to do before a maintenance, the kind of
// maintenance and the folders to treat, and the run's status. It shows the
// screens its owner gives and reports the user's actions; closing it while
// a run goes on is refused by the owner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "maintenance/maintenance_view.h"
#include "ui/win32/window.h"

namespace ui::win32 {

class MaintenanceWindow final : public Window {
 public:
  MaintenanceWindow();
  ~MaintenanceWindow() override;

  // Where the user's actions go; nullptr: nowhere.
  void set_events(maintenance::MaintenanceWindowEvents* events) { events_ = events; }
  void ShowScreen(const maintenance::MaintenanceScreen& screen);
  // The controls the window is made of (crash marker).
  int ControlCount() const;

  HWND type() const { return type_; }
  HWND folders() const { return folders_; }
  HWND year() const { return year_; }
  HWND table() const { return table_; }
  HWND close_button() const { return close_; }

 protected:
  void Build() override;
  void Layout() override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void OnCommand(int id, int code);

  maintenance::MaintenanceWindowEvents* events_ = nullptr;
  bool showing_ = false;  // ShowScreen is filling the controls: no events
  std::vector<std::string> years_;
  std::vector<std::string> months_;

  HWND information_ = nullptr;
  HWND picture_ = nullptr;
  HWND close_screens_ = nullptr;
  HWND close_others_ = nullptr;
  HWND backup_prompt_ = nullptr;
  HWND backup_ = nullptr;

  HWND configuration_ = nullptr;
  HWND type_prompt_ = nullptr;
  HWND type_ = nullptr;
  HWND folders_prompt_ = nullptr;
  HWND folders_ = nullptr;
  HWND year_prompt_ = nullptr;
  HWND year_ = nullptr;
  HWND month_prompt_ = nullptr;
  HWND month_ = nullptr;
  HWND table_prompt_ = nullptr;
  HWND table_ = nullptr;
  HWND pick_table_ = nullptr;
  HWND run_ = nullptr;

  HWND status_ = nullptr;
  HWND successes_prompt_ = nullptr;
  HWND errors_prompt_ = nullptr;
  HWND successes_ = nullptr;
  HWND errors_ = nullptr;
  HWND processing_ = nullptr;
  HWND progress_ = nullptr;
  HWND close_ = nullptr;
};

// The view: the window, shown or hidden.
class Win32MaintenanceView final : public maintenance::MaintenanceView {
 public:
  Win32MaintenanceView();
  ~Win32MaintenanceView() override;

  void Open(maintenance::MaintenanceWindowEvents& events, bool visible) override;
  void Show(const maintenance::MaintenanceScreen& screen) override;
  std::string PickTable(const std::string& start) override;
  void TableDone(const maintenance::TableOutcome&) override {}
  void RunEnded(const maintenance::RunSummary&) override {}
  void Close() override;
  ui::WindowInfo Info() const override;

  MaintenanceWindow* window() { return window_.get(); }

 private:
  std::unique_ptr<MaintenanceWindow> window_;
};

}  // namespace ui::win32
