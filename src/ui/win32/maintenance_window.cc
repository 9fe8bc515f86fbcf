/*
 * Builds the maintenance window's three groups of controls and keeps them in step with a
 * MaintenanceScreen. ShowScreen writes a screen into the controls while showing_ is set, so the
 * notifications this raises are not reported back. OnCommand turns the user's actions into calls
 * on events_, and WM_CLOSE asks events_ whether to hide. Win32MaintenanceView owns the window:
 * Open attaches the events, Show forwards screens, PickTable runs the open-file dialog, and Close
 * detaches the events before hiding. Info reports the window's size in 96-dpi units and its child
 * count.
 */
#include "ui/win32/maintenance_window.h"

#include <commdlg.h>

#include <algorithm>

#include "ui/win32/wait_window.h"

namespace ui::win32 {

namespace m = maintenance;

namespace {

// The window's first client size and its least, in units.
constexpr int kWidth = 720;
constexpr int kHeight = 600;
constexpr int kMinWidth = 600;
constexpr int kMinHeight = 520;

// Run takes IDOK and the rest count up from 100, each one more than the one before.
enum ControlId : int {
  kRunId = IDOK,
  kBackupId = 100,
  kTypeId,
  kFoldersId,
  kYearId,
  kMonthId,
  kTableId,
  kPickTableId,
  kCloseId,
};

// Returns the selected item's text, or an empty string when nothing is selected or a query fails.
// The buffer has room for the terminating NUL and is then trimmed to the item's length.
std::wstring ComboText(HWND combo) {
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return {};
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  // The buffer is cut to the count GetWindowTextW actually copied, which may be less than the
  // length it first reported.
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Fills a list with items when they differ from what it holds (held), and
// selects chosen ("" none).
void FillList(HWND list, std::vector<std::string>& held, const std::vector<std::string>& items,
              const std::string& chosen) {
  // Rebuilding only when the items differ keeps the list and its state intact across repeated
  // screens; held mirrors what the control holds.
  if (held != items) {
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const auto& item : items) {
      SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    }
    held = items;
  }
  // An index of -1 clears the selection, so an empty chosen or one the list lacks leaves nothing
  // selected.
  LRESULT index = -1;
  if (!chosen.empty()) {
    index = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(Wide(chosen).c_str()));
    if (index == CB_ERR) index = -1;
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// A drop-down list in a row of height row: its field (whose height the
// list chooses from its font) centred on the row, room for the open list
// below.
void PlaceList(HWND list, int x, int y, int width, int row, int drop) {
  // The combo box sets its own field height from its font, so it is sized first and then measured.
  // If the field is shorter than the row it is moved down by half the difference: row 30 and field
  // 24 give y + 3.
  MoveWindow(list, x, y, width, row + drop, TRUE);
  RECT field{};
  GetWindowRect(list, &field);
  const int height = field.bottom - field.top;
  if (height > 0 && height < row) MoveWindow(list, x, y + (row - height) / 2, width, row + drop, TRUE);
}

void SetTextIfChanged(HWND control, const std::wstring& text) {
  // Unchanged text is left alone, which spares a repaint and keeps an edit's contents untouched
  // while the user types.
  if (WindowText(control) != text) SetWindowTextW(control, text.c_str());
}

}  // namespace

MaintenanceWindow::MaintenanceWindow() {
  // The window is created at kWidth by kHeight units and stays hidden until the view shows it.
  CreateTopLevel(m::kMaintenanceTitle, WS_OVERLAPPEDWINDOW, 0, kWidth, kHeight);
}

MaintenanceWindow::~MaintenanceWindow() { Destroy(); }

void MaintenanceWindow::Build() {
  // Before the maintenance.
  information_ = AddGroup(Wide(m::kInformationGroup));
  picture_ = AddIcon(IDI_WARNING, 32);
  close_screens_ = AddLabel(Wide(m::kCloseScreensPrompt));
  close_others_ = AddLabel(Wide(m::kCloseOthersPrompt));
  backup_prompt_ = AddLabel(Wide(m::kBackupPrompt));
  backup_ = AddButton(Wide(m::kBackupButton), kBackupId);

  // The maintenance's configuration.
  configuration_ = AddGroup(Wide(m::kConfigurationGroup));
  type_prompt_ = AddLabel(Wide(m::kTypePrompt));
  const DWORD list_style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
  type_ = AddControl(WC_COMBOBOXW, L"", list_style, kTypeId);
  // The items keep the order of m::kTypes because the list is not sorted. Item indexes therefore
  // match that array, and both ShowScreen and OnCommand rely on this.
  for (const char* type : m::kTypes) {
    SendMessageW(type_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(type).c_str()));
  }
  folders_prompt_ = AddLabel(Wide(m::kFoldersPrompt));
  folders_ = AddControl(WC_COMBOBOXW, L"", list_style, kFoldersId);
  for (const char* choice : m::kFolderChoices) {
    SendMessageW(folders_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(choice).c_str()));
  }
  year_prompt_ = AddLabel(Wide(m::kYearPrompt));
  // Years and months are filled later, from each screen, by FillList.
  year_ = AddControl(WC_COMBOBOXW, L"", list_style, kYearId);
  month_prompt_ = AddLabel(Wide(m::kMonthPrompt));
  month_ = AddControl(WC_COMBOBOXW, L"", list_style, kMonthId);
  table_prompt_ = AddLabel(Wide(m::kChosenTablePrompt));
  table_ = AddControl(WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, kTableId, WS_EX_CLIENTEDGE);
  pick_table_ = AddButton(Wide(m::kPickTableButton), kPickTableId);
  run_ = AddButton(Wide(m::kRunButton), kRunId, true);

  // The run's status.
  status_ = AddGroup(Wide(m::kStatusGroup));
  successes_prompt_ = AddLabel(Wide(m::kSuccessesPrompt));
  errors_prompt_ = AddLabel(Wide(m::kErrorsPrompt));
  const DWORD box_style = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP;
  successes_ = AddControl(WC_EDITW, L"", box_style, 0, WS_EX_CLIENTEDGE);
  errors_ = AddControl(WC_EDITW, L"", box_style, 0, WS_EX_CLIENTEDGE);
  processing_ = AddLabel(L"Processando");
  progress_ = AddControl(PROGRESS_CLASSW, L"", 0);

  close_ = AddButton(Wide(m::kCloseButton), kCloseId);
}

void MaintenanceWindow::Layout() {
  const SIZE client = ClientSize();
  const int margin = Scale(8);
  const int gap = Scale(6);
  const int pad = Scale(10);  // inside a group, from its frame
  const int line = LineHeight();
  const int button = ButtonHeight();
  // A row is at least a button high and at least a text line plus scaled 10 high.
  const int row = std::max(button, line + Scale(10));
  const int caption = line + Scale(4);  // a group's title above its contents
  const int left = margin + pad;
  const int right = client.cx - margin - pad;
  // Centres a label one line high in a row: a row of 30 and a line of 16 give top + 7.
  const auto centred = [&](int top) { return top + (row - line) / 2; };

  // Before the maintenance.
  int y = margin;
  // The group's top is kept so its frame can be placed after its contents, with a height of y -
  // group1.
  const int group1 = y;
  y += caption;
  const int icon = Scale(32);
  Place(picture_, left, y, icon, icon);
  const int text_left = left + icon + pad;
  Place(close_screens_, text_left, y, right - text_left, line);
  y += line + Scale(4);
  Place(close_others_, text_left, y, right - text_left, line);
  y += line + Scale(4);
  const int backup_width = ButtonWidth(Wide(m::kBackupButton));
  Place(backup_, right - backup_width, y, backup_width, row);
  Place(backup_prompt_, text_left, centred(y), right - backup_width - gap - text_left, line);
  y += row + pad;
  Place(information_, margin, group1, client.cx - 2 * margin, y - group1);

  // The configuration.
  y += gap;
  const int group2 = y;
  y += caption;
  int prompt_width = 0;
  // The widest of the three left prompts sets where every field begins, so the fields line up.
  for (const char* prompt : {m::kTypePrompt, m::kFoldersPrompt, m::kChosenTablePrompt}) {
    prompt_width = std::max<int>(prompt_width, TextSize(Wide(prompt)).cx);
  }
  const int field_left = left + prompt_width + gap;
  const int list_drop = Scale(160);  // room of an open list below its field
  Place(type_prompt_, left, centred(y), prompt_width, line);
  PlaceList(type_, field_left, y, right - field_left, row, list_drop);
  y += row + gap;
  Place(folders_prompt_, left, centred(y), prompt_width, line);
  PlaceList(folders_, field_left, y, right - field_left, row, list_drop);
  y += row + gap;
  const int small_list = Scale(72);
  const int month_prompt = TextSize(Wide(m::kMonthPrompt)).cx + gap;
  const int year_prompt = TextSize(Wide(m::kYearPrompt)).cx + gap;
  // Month and year are placed right to left: the month list, then its prompt, a gap, the year list
  // and its prompt. With right 600 and a small_list of 72, the month list starts at 528.
  int x = right - small_list;
  PlaceList(month_, x, y, small_list, row, list_drop);
  x -= month_prompt;
  Place(month_prompt_, x, centred(y), month_prompt - Scale(2), line);
  x -= gap + small_list;
  PlaceList(year_, x, y, small_list, row, list_drop);
  x -= year_prompt;
  Place(year_prompt_, x, centred(y), year_prompt - Scale(2), line);
  // Both prompts are made right-aligned, so their text sits next to the list on their right.
  SetWindowLongPtrW(year_prompt_, GWL_STYLE,
                    (GetWindowLongPtrW(year_prompt_, GWL_STYLE) & ~SS_TYPEMASK) | SS_RIGHT);
  SetWindowLongPtrW(month_prompt_, GWL_STYLE,
                    (GetWindowLongPtrW(month_prompt_, GWL_STYLE) & ~SS_TYPEMASK) | SS_RIGHT);
  y += row + gap;
  // Pick and Run share the wider of their two widths, so they line up in one column.
  const int side_button = std::max(ButtonWidth(Wide(m::kPickTableButton)), ButtonWidth(Wide(m::kRunButton)));
  Place(table_prompt_, left, centred(y), prompt_width, line);
  Place(table_, field_left, y, right - side_button - gap - field_left, row);
  Place(pick_table_, right - side_button, y, side_button, row);
  y += row + gap;
  Place(run_, right - side_button, y, side_button, row);
  y += row + pad;
  Place(configuration_, margin, group2, client.cx - 2 * margin, y - group2);

  // The close button, then the status in the room left between.
  const int close_width = std::max(ButtonWidth(Wide(m::kCloseButton)), ButtonWidth(Wide(m::kCancelButton)));
  // The close button sticks to the bottom edge, and the status group takes the height between the
  // configuration group and this button.
  const int close_top = client.cy - margin - row;
  Place(close_, client.cx - margin - close_width, close_top, close_width, row);

  y += gap;
  const int group3 = y;
  const int group3_bottom = close_top - gap;
  y += caption;
  const int column = (right - left - gap) / 2;
  Place(successes_prompt_, left, y, column, line);
  Place(errors_prompt_, left + column + gap, y, column, line);
  y += line + Scale(3);
  const int progress_height = Scale(18);
  // The boxes end above the group's padding, the progress bar, the processing line and the two
  // small gaps.
  const int boxes_bottom = group3_bottom - pad - progress_height - Scale(4) - line - Scale(4);
  // The boxes stay at least two lines high, however small the room.
  const int boxes = std::max(line * 2, boxes_bottom - y);
  Place(successes_, left, y, column, boxes);
  Place(errors_, left + column + gap, y, column, boxes);
  y += boxes + Scale(4);
  Place(processing_, left, y, right - left, line);
  y += line + Scale(4);
  Place(progress_, left, y, right - left, progress_height);
  Place(status_, margin, group3, client.cx - 2 * margin, group3_bottom - group3);
  // The whole client is invalidated, so the group frames repaint at their new places.
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void MaintenanceWindow::ShowScreen(const m::MaintenanceScreen& screen) {
  // While showing_ is set, OnCommand ignores the selection and edit notifications raised by
  // filling the controls.
  showing_ = true;
  // The type and folders lists are selected by index, matching the order Build added their items
  // in.
  SendMessageW(type_, CB_SETCURSEL, static_cast<WPARAM>(screen.type), 0);
  SendMessageW(folders_, CB_SETCURSEL, static_cast<WPARAM>(screen.folders), 0);
  FillList(year_, years_, screen.years, screen.year);
  FillList(month_, months_, screen.months, screen.month);
  SetTextIfChanged(table_, Wide(screen.table));

  // The group as a whole, then the controls that have their own state.
  const bool on = screen.configuration_enabled;
  for (HWND control : {configuration_, type_prompt_, type_, folders_prompt_, table_prompt_, table_, run_}) {
    EnableWindow(control, on);
  }
  EnableWindow(folders_, on && screen.folders_enabled);
  EnableWindow(year_, on && screen.year_enabled);
  EnableWindow(year_prompt_, on && screen.year_enabled);
  EnableWindow(month_, on && screen.month_enabled);
  EnableWindow(month_prompt_, on && screen.month_enabled);
  EnableWindow(pick_table_, on && screen.pick_table_enabled);

  SetTextIfChanged(successes_, EditText(screen.successes));
  SetTextIfChanged(errors_, EditText(screen.errors));
  SetTextIfChanged(processing_, Wide(screen.processing));
  // SW_SHOWNA shows the label without activating it.
  ShowWindow(processing_, screen.processing_visible ? SW_SHOWNA : SW_HIDE);
  // The range runs from 0 to progress_maximum, and the position is clamped so it never passes the
  // maximum.
  SendMessageW(progress_, PBM_SETRANGE32, 0, screen.progress_maximum);
  SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(std::min(screen.progress, screen.progress_maximum)), 0);
  ShowWindow(progress_, screen.progress_visible ? SW_SHOWNA : SW_HIDE);
  SetTextIfChanged(close_, Wide(screen.close_button));
  showing_ = false;
  // When the window is visible it repaints at once instead of waiting for the message loop.
  if (IsWindowVisible(hwnd())) UpdateWindow(hwnd());
}

int MaintenanceWindow::ControlCount() const {
  int count = 0;
  // Counts only direct children, by walking the sibling chain from the first child; the group
  // frames and labels are included.
  for (HWND child = GetWindow(hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++count;
  return count;
}

void MaintenanceWindow::OnCommand(int id, int code) {
  // When there is no events target, every command is dropped.
  if (events_ == nullptr) return;
  switch (id) {
    case kTypeId:
      if (code == CBN_SELCHANGE && !showing_) {
        events_->OnTypeChosen(static_cast<int>(SendMessageW(type_, CB_GETCURSEL, 0, 0)));
      }
      break;
    case kFoldersId:
      if (code == CBN_SELCHANGE && !showing_) {
        events_->OnFoldersChosen(
            static_cast<m::EscolhaPastas>(SendMessageW(folders_, CB_GETCURSEL, 0, 0)));
      }
      break;
    case kYearId:
      if (code == CBN_SELCHANGE && !showing_) events_->OnYearChosen(Utf8(ComboText(year_)));
      break;
    case kMonthId:
      if (code == CBN_SELCHANGE && !showing_) events_->OnMonthChosen(Utf8(ComboText(month_)));
      break;
    case kTableId:
      if (code == EN_CHANGE && !showing_) events_->OnTableTyped(Utf8(WindowText(table_)));
      break;
    case kBackupId:
      if (code == BN_CLICKED) events_->OnBackup();
      break;
    case kPickTableId:
      if (code == BN_CLICKED) events_->OnPickTable();
      break;
    case kRunId:
      // The Run button's id is IDOK, so the command is passed on only while the button is enabled.
      if (code == BN_CLICKED && IsWindowEnabled(run_)) events_->OnRun();
      break;
    case kCloseId:
      if (code == BN_CLICKED) events_->OnCloseButton();
      break;
    default:
      break;
  }
}

LRESULT MaintenanceWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    // The least client size is scaled to the window's dpi and grown by AdjustWindowRectEx into the
    // outer size, using the window's own style.
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      RECT least{0, 0, Scale(kMinWidth), Scale(kMinHeight)};
      AdjustWindowRectEx(&least, WS_OVERLAPPEDWINDOW, FALSE, 0);
      limits->ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
      return 0;
    }
    case WM_CLOSE:
      // The window is hidden, never destroyed. When events_ refuses the close, the window stays
      // open.
      if (events_ == nullptr || events_->OnCloseRequest()) Hide();
      return 0;
    default:
      return Default(message, wparam, lparam);
  }
}

// The window is created here and stays hidden until Open is called with visible.
Win32MaintenanceView::Win32MaintenanceView() : window_(std::make_unique<MaintenanceWindow>()) {}

Win32MaintenanceView::~Win32MaintenanceView() = default;

void Win32MaintenanceView::Open(m::MaintenanceWindowEvents& events, bool visible) {
  window_->set_events(&events);
  // With visible false, Open only attaches the events.
  if (visible) window_->ShowAndRaise();
}

void Win32MaintenanceView::Show(const m::MaintenanceScreen& screen) { window_->ShowScreen(screen); }

std::string Win32MaintenanceView::PickTable(const std::string& start) {
  std::wstring file(32768, L'\0');
  const std::wstring initial = Wide(start);
  // The starting path is cut short if needed, so the buffer's last character stays NUL.
  std::copy_n(initial.begin(), std::min(initial.size(), file.size() - 1), file.begin());
  const std::wstring title = Wide(m::kPickTableTitle);
  // "*.tps|*.tps" as the dialog's filter: pairs ended by NUL, then NUL.
  std::wstring filter = Wide(m::kPickTableFilter);
  std::replace(filter.begin(), filter.end(), L'|', L'\0');
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_->hwnd();
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = title.c_str();
  // OFN_NOCHANGEDIR keeps the process's current directory as it was.
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_NOCHANGEDIR;
  // Cancelling, or a failing dialog, gives an empty string.
  if (!GetOpenFileNameW(&dialog)) return "";
  // The buffer is trimmed at the first NUL, the end of the chosen path.
  file.resize(static_cast<std::size_t>(lstrlenW(file.c_str())));
  return Utf8(file);
}

void Win32MaintenanceView::Close() {
  // The events are detached first, so no later command or close request reaches the owner.
  window_->set_events(nullptr);
  window_->Hide();
}

ui::WindowInfo Win32MaintenanceView::Info() const {
  ui::WindowInfo info;
  info.title = m::kMaintenanceTitle;
  RECT rect{};
  GetWindowRect(window_->hwnd(), &rect);
  // The outer window size, in pixels, is converted to 96-dpi units: 900 pixels at 144 dpi give
  // 600.
  info.width = MulDiv(rect.right - rect.left, 96, static_cast<int>(window_->dpi()));
  info.height = MulDiv(rect.bottom - rect.top, 96, static_cast<int>(window_->dpi()));
  info.control_count = window_->ControlCount();
  return info;
}

}  // namespace ui::win32
