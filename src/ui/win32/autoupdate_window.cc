/*
 * Implements the Win32 autoupdate window and its view. The view passes Open, Show and Close to one
 * AutoupdateWindow. ShowScreen copies a screen's title, status lines and layout into the window,
 * and Layout sizes the list and status label from that layout, or from a three-line default before
 * the first screen. The list box is owner-drawn and holds no data, only a count; WM_DRAWITEM
 * paints each line from lines_ in two fixed columns. A user close hides the window and reports
 * once to the events set by Open.
 */
#include "ui/win32/autoupdate_window.h"

#include <algorithm>

namespace ui::win32 {

namespace u = updater;
using namespace updater::autoupdate_geometry;

namespace {

// The window before the first screen: three lines' room.
constexpr int kFirstHeight = 40;

// The id lets OnMessage tell the list's WM_DRAWITEM from that of any other control.
constexpr int kListId = 100;

// The list never takes the focus (its lines are never chosen): the focus it
// is given goes back to its window.
LRESULT CALLBACK ListWithoutFocus(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                  UINT_PTR, DWORD_PTR) {
  if (message == WM_SETFOCUS) {
    // Handing the focus to the parent keeps the list from ever showing a focus state.
    SetFocus(GetParent(hwnd));
    return 0;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace

AutoupdateWindow::AutoupdateWindow() {
  CreateTopLevel(u::kAutoupdateCaption, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
                 kWindowWidth * kPixelsPerUnit, kFirstHeight * kPixelsPerUnit);
}

AutoupdateWindow::~AutoupdateWindow() { Destroy(); }

int AutoupdateWindow::Px(int units) const { return Scale(units * kPixelsPerUnit); }

int AutoupdateWindow::RowPixels() const { return LineHeight() + Scale(2); }

int AutoupdateWindow::LineHeightUnits() const {
  const int unit = Px(1);
  // Rounds up so a line always fits: a row of 17 pixels with 8 pixels per unit gives (17 + 7) / 8
  // = 3 units, and never fewer than 1.
  return std::max(1, (RowPixels() + unit - 1) / unit);
}

void AutoupdateWindow::Build() {
  image_ = AddIcon(IDI_INFORMATION, kImageSize * kPixelsPerUnit);
  // LBS_NODATA keeps no strings in the control, which knows only the count from LB_SETCOUNT;
  // LBS_NOINTEGRALHEIGHT lets its height follow the layout exactly.
  list_ = AddControl(WC_LISTBOXW, L"",
                     LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_NOINTEGRALHEIGHT | LBS_NOSEL | WS_VSCROLL,
                     kListId, WS_EX_CLIENTEDGE);
  // The subclass is added only when the control was made.
  if (list_) SetWindowSubclass(list_, &ListWithoutFocus, 0, 0);
  status_atual_ = AddLabel(Wide(u::kStatusAtualInicial));
}

void AutoupdateWindow::Layout() {
  SendMessageW(list_, LB_SETITEMHEIGHT, 0, RowPixels());
  Place(image_, Px(kMargin), Px(kMargin), Px(kImageSize), Px(kImageSize));
  // Before the first screen laid_out_ is false and fixed offsets from kFirstHeight are used: with
  // 40 units the list ends at 30 and the status label starts at 32.
  const int window_height = laid_out_ ? layout_.window_height : kFirstHeight;
  const int list_height = laid_out_ ? layout_.list_height : kFirstHeight - 10;
  const int status_top = laid_out_ ? layout_.status_atual_top : kFirstHeight - 8;
  Place(list_, Px(kListLeft), Px(kListTop), Px(kListWidth), Px(list_height - kListTop));
  Place(status_atual_, Px(kListLeft), Px(status_top), Px(kListWidth), Px(kStatusAtualHeight));
  const SIZE client = ClientSize();
  // The client area is resized only when it differs, so laying out the same screen again leaves
  // the window size alone.
  if (client.cx != Px(kWindowWidth) || client.cy != Px(window_height)) {
    SetClientSize(kWindowWidth * kPixelsPerUnit, window_height * kPixelsPerUnit);
  }
}

void AutoupdateWindow::ShowScreen(const u::AutoupdateScreen& screen) {
  SetWindowTextW(hwnd(), Wide(screen.title).c_str());
  lines_.clear();
  for (const u::Qstat& line : screen.qstat) {
    std::wstring linha = Wide(line.linha);
    // A line is cut to kLinhaShownChars characters here, and the draw then clips it at its column.
    if (linha.size() > static_cast<std::size_t>(u::kLinhaShownChars)) linha.resize(u::kLinhaShownChars);
    lines_.emplace_back(std::move(linha), Wide(line.status));
  }
  // With LBS_NODATA the count is all the list needs; scrolling to the last index keeps the newest
  // line in view.
  SendMessageW(list_, LB_SETCOUNT, lines_.size(), 0);
  if (!lines_.empty()) SendMessageW(list_, LB_SETTOPINDEX, lines_.size() - 1, 0);
  SetWindowTextW(status_atual_, Wide(screen.status_atual).c_str());
  layout_ = screen.layout;
  laid_out_ = true;
  Layout();
  // The session runs between yields: draw now, or the lines would show only
  // at its next wait.
  if (IsWindowVisible(hwnd())) {
    InvalidateRect(list_, nullptr, TRUE);
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

void AutoupdateWindow::DrawLine(const DRAWITEMSTRUCT& item) const {
  // Lines are never chosen: no focus rectangle, no selection.
  if (item.itemAction == ODA_FOCUS) return;
  HDC dc = item.hDC;
  FillRect(dc, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
  // The row is cleared first, so an index of -1 (an empty list) or one past lines_ leaves a blank
  // row instead of reading outside lines_.
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= lines_.size()) return;
  const auto& [linha, status] = lines_[item.itemID];
  HGDIOBJ old_font = SelectObject(dc, font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const int padding = Scale(2);
  RECT text = item.rcItem;
  text.left += padding;
  // The first text ends at the column boundary, so a longer linha is clipped there and never
  // spills into the status column.
  text.right = item.rcItem.left + Px(u::kLinhaColumnWidth);
  DrawTextW(dc, linha.c_str(), static_cast<int>(linha.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  RECT column = item.rcItem;
  column.left = item.rcItem.left + Px(u::kLinhaColumnWidth);
  column.right = column.left + Px(u::kStatusColumnWidth);
  DrawTextW(dc, status.c_str(), static_cast<int>(status.size()), &column,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(dc, old_font);
}

LRESULT AutoupdateWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->CtlID != kListId) break;
      DrawLine(*item);
      return TRUE;
    }
    case WM_CLOSE: {
      Hide();
      // events_ is cleared before OnClosed, so a second WM_CLOSE, or a call back into the window
      // from OnClosed, does not report again.
      if (events_ != nullptr) {
        u::AutoupdateWindowEvents* events = events_;
        events_ = nullptr;
        events->OnClosed();
      }
      // The message is not passed to Default, so a user close only hides the window.
      return 0;
    }
    default:
      break;
  }
  return Default(message, wparam, lparam);
}

Win32AutoupdateView::Win32AutoupdateView() : window_(std::make_unique<AutoupdateWindow>()) {}

Win32AutoupdateView::~Win32AutoupdateView() = default;

void Win32AutoupdateView::Open(u::AutoupdateWindowEvents& events, bool visible) {
  window_->set_events(&events);
  if (visible) window_->ShowAndRaise();
}

void Win32AutoupdateView::Show(const u::AutoupdateScreen& screen) { window_->ShowScreen(screen); }

void Win32AutoupdateView::Close() {
  // Events are cleared so a later close of the hidden window reports to nobody.
  window_->set_events(nullptr);
  window_->Hide();
}

}  // namespace ui::win32
