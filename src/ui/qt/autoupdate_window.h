// Skyfetch's Autoupdate window: a picture, the list of status lines with
// their status column, and under it the current activity. It grows by a line
// with every status line, so that every line stays visible; the user may
// close it at any time.
#pragma once

#include <QWidget>

#include <memory>

#include "updater/autoupdate_view.h"

class QLabel;
class QTreeWidget;

namespace ui::qt {

class AutoupdateWindow : public QWidget {
 public:
  explicit AutoupdateWindow(QWidget* parent = nullptr);

  // Where the user's close goes; nullptr: nowhere.
  void set_events(updater::AutoupdateWindowEvents* events) { events_ = events; }
  void ShowScreen(const updater::AutoupdateScreen& screen);
  // Height of one list line in window units.
  int LineHeight() const { return line_height_; }

  QTreeWidget* list() const { return list_; }
  QLabel* status_atual() const { return status_atual_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  updater::AutoupdateWindowEvents* events_ = nullptr;
  int line_height_ = 1;
  QLabel* image_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLabel* status_atual_ = nullptr;
};

// The view: one window, shown or kept hidden.
class QtAutoupdateView final : public updater::AutoupdateView {
 public:
  QtAutoupdateView();
  ~QtAutoupdateView() override;

  void Open(updater::AutoupdateWindowEvents& events, bool visible) override;
  void Show(const updater::AutoupdateScreen& screen) override;
  int LineHeight() const override { return window_->LineHeight(); }
  void Close() override;

  AutoupdateWindow* window() { return window_.get(); }

 private:
  std::unique_ptr<AutoupdateWindow> window_;
};

}  // namespace ui::qt
