/*
 * Shows a warning dialog about a current and a parent installation, each in a group box with its
 * folder and database size, plus three buttons with tooltips, and records the button picked. The
 * constructor fills both Installation records before CreateTopLevel, because CreateTopLevel calls
 * Build, which reads them to make the labels. Arrange serves both to measure (place false) and to
 * position (place true): the constructor measures, resizes the client area to fit, then places.
 * Show disables the thread's other windows, pumps messages until choice_ is set, and treats any
 * other way out as kContinue.
 */
#include "ui/win32/subfolder_window.h"

#include <algorithm>

#include "ui/ui.h"

namespace ui::win32 {

using tabwarden::SubfolderChoice;

namespace {

// Sizes in units.
constexpr int kMargin = 11;
constexpr int kIcon = 48;
constexpr int kPromptWidth = 520;
constexpr int kGap = 7;
// 11 + 48 + 11 + 520 + 11 = 601 units, turned into pixels by SetClientSize.
constexpr int kWidth = kMargin + kIcon + kMargin + kPromptWidth + kMargin;

// Buttons get ids 100, 101 and 102; OnMessage turns id 100 + i into the SubfolderChoice whose
// value is i + 1.
constexpr int kFirstButtonId = 100;
constexpr const char* kFolderPrompt = "Pasta:";
constexpr const char* kSizePrompt = "Base de dados:";

}  // namespace

SubfolderWindow::SubfolderWindow(const tabwarden::SubfolderWarning& warning) {
  current_.title = Wide(tabwarden::kSubfolderCurrentGroup);
  current_.folder = Wide(warning.current_folder);
  current_.size = Wide(BytesText(warning.current_bytes));
  parent_.title = Wide(tabwarden::kSubfolderParentGroup);
  parent_.folder = Wide(warning.parent_folder);
  parent_.size = Wide(BytesText(warning.parent_bytes));
  if (CreateTopLevel(tabwarden::kSubfolderTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                     WS_EX_DLGMODALFRAME, kWidth, 300)) {
    // Arrange returns pixels at the window's DPI, while SetClientSize scales from 96-DPI units, so
    // MulDiv converts back: at 144 DPI, 450 pixels become 300 units. The added unit covers what
    // the two roundings can lose.
    SetClientSize(kWidth, MulDiv(Arrange(false), 96, static_cast<int>(dpi())) + 1);
    Layout();
  }
}

SubfolderWindow::~SubfolderWindow() {
  if (tips_) DestroyWindow(tips_);
  Destroy();
}

void SubfolderWindow::Build() {
  icon_ = AddIcon(IDI_WARNING, kIcon);
  // prompts_ keeps the order of kSubfolderPrompts, because Arrange walks that list and indexes
  // prompts_ in step with it.
  for (const char* prompt : tabwarden::kSubfolderPrompts) prompts_.push_back(AddLabel(Wide(prompt), true));
  for (Installation* installation : {&current_, &parent_}) {
    installation->group = AddGroup(installation->title);
    installation->folder_prompt = AddLabel(Wide(kFolderPrompt));
    installation->folder_text = AddLabel(installation->folder, true);
    installation->size_prompt = AddLabel(Wide(kSizePrompt));
    installation->size_text = AddLabel(installation->size);
  }
  // The tooltip window has this dialog as its owner and is destroyed explicitly in the destructor,
  // before the dialog itself.
  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd(), nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  for (int i = 0; i < 3; ++i) {
    const bool is_default = i == 1;  // "Continuar"
    buttons_[i] = AddButton(Wide(tabwarden::kSubfolderButtons[i]), kFirstButtonId + i, is_default);
    if (tips_) {
      std::wstring tip = Wide(tabwarden::kSubfolderTips[i]);
      TOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      // With TTF_IDISHWND, uId is the button's handle rather than a rectangle id, and TTF_SUBCLASS
      // lets the tooltip watch that button's mouse messages itself.
      tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tool.hwnd = hwnd();
      tool.uId = reinterpret_cast<UINT_PTR>(buttons_[i]);
      tool.lpszText = tip.data();
      SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  // Focus starts on the default button, index 1.
  SetFocus(buttons_[1]);
}

// Lays out one group box: a caption line at the top, then a folder row that may wrap and a size
// row. Both rows have their prompts in a column as wide as the wider prompt, so the values line
// up. Returns the group's height in pixels.
int SubfolderWindow::ArrangeInstallation(Installation& installation, int left, int top, int width,
                                         bool place) {
  const int line = LineHeight();
  const int inner = left + Scale(kGap + 2);
  const int prompt_width =
      std::max(TextSize(Wide(kFolderPrompt)).cx, TextSize(Wide(kSizePrompt)).cx) + Scale(kGap);
  const int value_left = inner + prompt_width;
  const int value_width = left + width - Scale(kGap + 2) - value_left;
  // The first row starts below the group box caption.
  int y = top + line + Scale(2);
  const int folder_height = std::max(line, WrappedHeight(installation.folder, value_width));
  if (place) {
    Place(installation.folder_prompt, inner, y, prompt_width, line);
    Place(installation.folder_text, value_left, y, value_width, folder_height);
  }
  y += folder_height + Scale(4);
  if (place) {
    Place(installation.size_prompt, inner, y, prompt_width, line);
    Place(installation.size_text, value_left, y, value_width, line);
  }
  y += line + Scale(kGap + 2);
  // The group box is placed last, because its height is only known once both rows are counted.
  if (place) Place(installation.group, left, top, width, y - top);
  return y - top;
}

int SubfolderWindow::Arrange(bool place) {
  const int margin = Scale(kMargin);
  const int left = margin + Scale(kIcon) + margin;
  const int width = Scale(kPromptWidth);
  if (place) Place(icon_, margin, margin, Scale(kIcon), Scale(kIcon));
  int y = margin;
  std::size_t i = 0;
  for (const char* prompt : tabwarden::kSubfolderPrompts) {
    // Each prompt is wrapped at the full prompt width and stacked with a gap below it.
    const int height = WrappedHeight(Wide(prompt), width);
    if (place) Place(prompts_[i], left, y, width, height);
    y += height + Scale(kGap);
    ++i;
  }
  y += ArrangeInstallation(current_, left, y, width, place) + Scale(kGap);
  y += ArrangeInstallation(parent_, left, y, width, place) + margin;
  // The buttons, right-aligned in the order of their numbers.
  const int button_height = ButtonHeight();
  int right = left + width;
  // Walking from button 2 down to 0, each button takes the rightmost free slot, so they read 0, 1,
  // 2 from left to right and button 2 sits at the right edge.
  for (int b = 2; b >= 0; --b) {
    const int button_width = ButtonWidth(Wide(tabwarden::kSubfolderButtons[b]));
    if (place) Place(buttons_[b], right - button_width, y, button_width, button_height);
    right -= button_width + Scale(kGap);
  }
  return y + button_height + margin;
}

void SubfolderWindow::Layout() { Arrange(true); }

LRESULT SubfolderWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id >= kFirstButtonId && id < kFirstButtonId + 3) {
        choice_ = static_cast<SubfolderChoice>(id - kFirstButtonId + 1);
      } else if (id == IDOK || id == IDCANCEL) {
        // Enter takes the default button, Esc closes: both go on.
        choice_ = SubfolderChoice::kContinue;
      }
      return 0;
    }
    // Returning 0 without the default handling keeps the window from being destroyed here; closing
    // only records the choice, and the destructor destroys the window.
    case WM_CLOSE:
      choice_ = SubfolderChoice::kContinue;
      return 0;
    default:
      return Default(message, wparam, lparam);
  }
}

// ThreadModal is declared before the window, so the window is destroyed first and the disabled
// windows are re-enabled and reactivated after it is gone. If creation failed there is nothing to
// show and the answer is kContinue. PumpUntil also returns on WM_QUIT with no choice, which
// value_or turns into kContinue.
SubfolderChoice Win32SubfolderWarningView::Show(const tabwarden::SubfolderWarning& warning) {
  ThreadModal modal;
  SubfolderWindow window(warning);
  if (!window.hwnd()) return SubfolderChoice::kContinue;
  window.ShowAndRaise();
  Window::PumpUntil([&] { return window.choice().has_value(); });
  return window.choice().value_or(SubfolderChoice::kContinue);
}

}  // namespace ui::win32
