// The maintenance window: what to do before a maintenance, the kind of
// maintenance and the folders to treat, and the run's status. It shows the
// screens its owner gives and reports the user's actions; closing it while
// a run goes on is refused by the owner.
#pragma once

#include <QWidget>

#include "maintenance/maintenance_view.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ui::qt {

class MaintenanceWindow : public QWidget {
 public:
  explicit MaintenanceWindow(QWidget* parent = nullptr);

  // Where the user's actions go; nullptr: nowhere.
  void set_events(maintenance::MaintenanceWindowEvents* events) { events_ = events; }
  void ShowScreen(const maintenance::MaintenanceScreen& screen);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  maintenance::MaintenanceWindowEvents* events_ = nullptr;
  bool showing_ = false;  // ShowScreen is filling the controls: no events
  QGroupBox* configuration_ = nullptr;
  QComboBox* type_ = nullptr;
  QComboBox* folders_ = nullptr;
  QLabel* year_prompt_ = nullptr;
  QComboBox* year_ = nullptr;
  QLabel* month_prompt_ = nullptr;
  QComboBox* month_ = nullptr;
  QPushButton* pick_table_ = nullptr;
  QLineEdit* table_ = nullptr;
  QPlainTextEdit* successes_ = nullptr;
  QPlainTextEdit* errors_ = nullptr;
  QLabel* processing_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* close_ = nullptr;
};

// The view: the window, shown or hidden.
class QtMaintenanceView final : public maintenance::MaintenanceView {
 public:
  QtMaintenanceView();
  ~QtMaintenanceView() override;

  void Open(maintenance::MaintenanceWindowEvents& events, bool visible) override;
  void Show(const maintenance::MaintenanceScreen& screen) override;
  std::string PickTable(const std::string& start) override;
  void TableDone(const maintenance::TableOutcome&) override {}
  void RunEnded(const maintenance::RunSummary&) override {}
  void Close() override;
  ui::WindowInfo Info() const override;

  MaintenanceWindow* window() { return window_; }

 private:
  MaintenanceWindow* window_;
};

}  // namespace ui::qt
