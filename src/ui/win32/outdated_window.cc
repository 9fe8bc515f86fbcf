/*
 * Asks whether to go on with an out-of-date installation and records the answer for its owner to
 * poll. The constructor keeps the prompts, creates a popup with a provisional height, resizes its
 * client to the height the wrapped prompts need and lays it out. OnMessage records only the first
 * answer; closing answers No, and the window never hides or destroys itself. Win32OutdatedView
 * opens a new window after closing any earlier one, and reports kNone when no window is open.
 */
#include "ui/win32/outdated_window.h"

#include <algorithm>

namespace ui::win32 {

using installation::OutdatedAnswer;

namespace {

// Sizes in units.
constexpr int kMargin = 11;
constexpr int kIcon = 48;
constexpr int kPromptWidth = 460;
constexpr int kGap = 7;
// 11 + 48 + 11 + 460 + 11 gives 541 units.
constexpr int kWidth = kMargin + kIcon + kMargin + kPromptWidth + kMargin;

constexpr int kYesId = IDOK;
constexpr int kNoId = IDCANCEL;

}  // namespace

OutdatedWindow::OutdatedWindow(const std::string& title, const std::vector<std::string>& prompts) {
  for (const auto& prompt : prompts) texts_.push_back(Wide(prompt));
  // The height of 100 is provisional. It is replaced once the window exists, because measuring the
  // wrapped prompts uses the created window's scale.
  if (CreateTopLevel(title, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, kWidth, 100)) {
    SetClientSize(kWidth, ClientHeightUnits());
    Layout();
  }
}

OutdatedWindow::~OutdatedWindow() { Destroy(); }

void OutdatedWindow::Build() {
  icon_ = AddIcon(IDI_WARNING, kIcon);
  for (const auto& text : texts_) prompts_.push_back(AddLabel(text, true));
  yes_ = AddButton(Wide(installation::kOutdatedYesButton), kYesId, true);
  no_ = AddButton(Wide(installation::kOutdatedNoButton), kNoId);
}

int OutdatedWindow::ClientHeightUnits() const {
  int texts = 0;
  // Each prompt adds its height, wrapped at the prompt width, plus a gap. The top part is the
  // taller of the icon and the prompts.
  for (const auto& text : texts_) texts += WrappedHeight(text, Scale(kPromptWidth)) + Scale(kGap);
  const int top = std::max(Scale(kIcon), texts);
  const int pixels = Scale(kMargin) + top + Scale(kMargin) + ButtonHeight() + Scale(kMargin);
  // Pixels are turned back into units, with one unit added as slack against rounding.
  return MulDiv(pixels, 96, static_cast<int>(dpi())) + 1;
}

void OutdatedWindow::Layout() {
  const SIZE client = ClientSize();
  const int margin = Scale(kMargin);
  Place(icon_, margin, margin, Scale(kIcon), Scale(kIcon));
  const int left = margin + Scale(kIcon) + margin;
  // The prompts wrap at the actual client width, which can differ from the kPromptWidth used for
  // sizing.
  const int width = client.cx - left - margin;
  int y = margin;
  for (std::size_t i = 0; i < prompts_.size(); ++i) {
    const int height = WrappedHeight(texts_[i], width);
    Place(prompts_[i], left, y, width, height);
    y += height + Scale(kGap);
  }
  const int button_height = ButtonHeight();
  const int no_width = ButtonWidth(Wide(installation::kOutdatedNoButton));
  const int yes_width = ButtonWidth(Wide(installation::kOutdatedYesButton));
  const int button_top = client.cy - margin - button_height;
  Place(no_, client.cx - margin - no_width, button_top, no_width, button_height);
  Place(yes_, client.cx - margin - no_width - Scale(kGap) - yes_width, button_top, yes_width,
        button_height);
}

LRESULT OutdatedWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // Only the first answer counts; any later click is ignored.
      if (answer_ == OutdatedAnswer::kNone) {
        if (LOWORD(wparam) == kYesId) answer_ = OutdatedAnswer::kYes;
        if (LOWORD(wparam) == kNoId) answer_ = OutdatedAnswer::kNo;
      }
      return 0;
    case WM_CLOSE:
      // The close box answers No unless an answer has already been given.
      if (answer_ == OutdatedAnswer::kNone) answer_ = OutdatedAnswer::kNo;
      return 0;
    default:
      return Default(message, wparam, lparam);
  }
}

Win32OutdatedView::Win32OutdatedView() = default;

Win32OutdatedView::~Win32OutdatedView() = default;

void Win32OutdatedView::Open(const std::string& title, const std::vector<std::string>& prompts) {
  // Any window still open is closed before the new one is made.
  Close();
  modal_ = std::make_unique<ThreadModal>();
  window_ = std::make_unique<OutdatedWindow>(title, prompts);
  window_->ShowAndRaise();
}

OutdatedAnswer Win32OutdatedView::Answer() {
  return window_ ? window_->answer() : OutdatedAnswer::kNone;
}

void Win32OutdatedView::Close() {
  // The window is destroyed before the modal state is released.
  window_.reset();
  modal_.reset();
}

}  // namespace ui::win32
