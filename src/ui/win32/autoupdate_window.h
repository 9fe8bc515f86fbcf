// Skyfetch's Autoupdate window: a picture, the list of status lines with
// their status column, and under it the current activity. It grows by a line
// with every status line, so that every line stays visible; the user may
// close it at any time. The list is drawn by the window itself, so that a
// text longer than its column is cut at the column, never ended with "...".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/win32/window.h"
#include "updater/autoupdate_view.h"

namespace ui::win32 {

class AutoupdateWindow final : public Window {
 public:
  AutoupdateWindow();
  ~AutoupdateWindow() override;

  // Where the user's close goes; nullptr: nowhere.
  void set_events(updater::AutoupdateWindowEvents* events) { events_ = events; }
  void ShowScreen(const updater::AutoupdateScreen& screen);
  // Height of one list line in window units.
  int LineHeightUnits() const;

  HWND list() const { return list_; }
  HWND status_atual() const { return status_atual_; }

 protected:
  void Build() override;
  void Layout() override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int Px(int units) const;
  int RowPixels() const;
  void DrawLine(const DRAWITEMSTRUCT& item) const;

  updater::AutoupdateWindowEvents* events_ = nullptr;
  std::vector<std::pair<std::wstring, std::wstring>> lines_;
  updater::AutoupdateLayout layout_;
  bool laid_out_ = false;
  HWND image_ = nullptr;
  HWND list_ = nullptr;
  HWND status_atual_ = nullptr;
};

// The view: one window, shown or kept hidden.
class Win32AutoupdateView final : public updater::AutoupdateView {
 public:
  Win32AutoupdateView();
  ~Win32AutoupdateView() override;

  void Open(updater::AutoupdateWindowEvents& events, bool visible) override;
  void Show(const updater::AutoupdateScreen& screen) override;
  int LineHeight() const override { return window_->LineHeightUnits(); }
  void Close() override;

  AutoupdateWindow* window() { return window_.get(); }

 private:
  std::unique_ptr<AutoupdateWindow> window_;
};

}  // namespace ui::win32
