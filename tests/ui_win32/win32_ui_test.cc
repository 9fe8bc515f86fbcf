// The native windows driven as the domain drives them: buttons pressed as a
// user would (BM_CLICK, a list's selection), timers run from Yield and from
// the modal loops, the fatal-error window's time limit on a fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "ui/win32/autoupdate_window.h"
#include "ui/win32/maintenance_window.h"
#include "ui/win32/outdated_window.h"
#include "ui/win32/subfolder_window.h"
#include "ui/win32/wait_window.h"
#include "ui/win32/win32_ui.h"
#include "window_picture.h"

namespace ui::win32 {
namespace {

// Every test starts its fake clock at this same moment. Timer due times and the fatal-error time
// limit therefore count from a known start, not from the real time.
platform::FakeClock NewClock() {
  return platform::FakeClock{platform::DayNumber(2026, 12, 13), platform::TimeValue(4, 0, 0)};
}

// The first visible top-level window of this thread whose title is title.
HWND FindOurs(const std::wstring& title) {
  // The wanted title goes in and the found window comes out through the LPARAM. The callback has
  // to be a captureless lambda to convert to the enumeration procedure, so it cannot capture
  // locals.
  struct Search {
    const std::wstring* title;
    HWND found;
  } search{&title, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        // Titles are read up to 255 characters, enough for the titles searched here.
        wchar_t text[256] = {};
        GetWindowTextW(hwnd, text, 256);
        // Hidden windows are skipped, so a window hidden or closed when its modal loop ends is not
        // found; the tests use that to check that it has gone.
        if (IsWindowVisible(hwnd) && *s->title == text) {
          s->found = hwnd;
          // Returning FALSE stops the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Matches a direct child of class Button by its exact text, with the '&' markers included, as the
// buttons are created.
HWND ButtonOf(HWND window, const wchar_t* text) { return FindWindowExW(window, nullptr, L"Button", text); }

TEST(Win32UiTest, TimersRunFromYieldWhenDueOnTheClock) {
  platform::FakeClock clock = NewClock();
  Win32Ui ui(clock);
  std::vector<std::string> fired;
  const int slow = ui.StartTimer(1000, [&] { fired.push_back("slow"); });
  ui.StartTimer(300, [&] { fired.push_back("fast"); });
  // Nothing is due yet at the start: a timer first runs a full period after it was started.
  ui.Yield();
  EXPECT_TRUE(fired.empty());
  clock.Advance(300);
  ui.Yield();
  EXPECT_EQ(fired, (std::vector<std::string>{"fast"}));
  ui.StopTimer(slow);
  // At 1300 ms the fast timer has missed several periods, yet only one more call is expected. The
  // stopped slow timer never runs.
  clock.Advance(1000);
  ui.Yield();
  EXPECT_EQ(fired, (std::vector<std::string>{"fast", "fast"}));
}

// The time limit counts on the clock the Ui was given; the clock moves only
// from a timer of the caller's, as a session's own timers would while the
// window waits.
TEST(Win32UiTest, FatalErrorWindowClosesByItselfAfterItsTimeLimit) {
  platform::FakeClock clock = NewClock();
  Win32Ui ui(clock);
  bool seen = false;
  // A period of 0 makes the ticker due on every pass of the window's modal loop. Each pass moves
  // the clock 500 ms, so six passes reach the 3-second limit.
  const int ticker = ui.StartTimer(0, [&] {
    seen = seen || FindOurs(L"Erro Fatal") != nullptr;
    clock.Advance(500);
  });
  // Blocks until the window closes. The limit of 3 is checked below as at least 3000 ms of clock
  // time.
  ui.ShowFatalError("Pasta C:\\Dados não pode ser acessada.", 3);
  ui.StopTimer(ticker);
  EXPECT_TRUE(seen);
  EXPECT_GE(clock.paused_ms(), 3000);
  EXPECT_EQ(FindOurs(L"Erro Fatal"), nullptr);
}

TEST(Win32UiTest, FatalErrorWindowClosesByItsButton) {
  platform::FakeClock clock = NewClock();
  Win32Ui ui(clock);
  const int presser = ui.StartTimer(0, [&] {
    if (HWND window = FindOurs(L"Erro Fatal")) {
      // A posted BM_CLICK is handled inside the window's own modal loop, as a user's click would
      // be, instead of from within the timer callback.
      PostMessageW(ButtonOf(window, L"Fechar a Aplica\u00e7\u00e3o"), BM_CLICK, 0, 0);
    }
  });
  ui.ShowFatalError("Falhou.", 0);  // no time limit: only the button ends it
  ui.StopTimer(presser);
  EXPECT_EQ(FindOurs(L"Erro Fatal"), nullptr);
}

TEST(Win32UiTest, MessageBoxAnswersTheButtonPressed) {
  struct Case {
    const char* name;
    int buttons;
    const char* custom;
    int press;  // index of the button pressed, in the order shown
    int expected;
  };
  // Custom buttons are separated by '|' with '&' marking the accelerator. Pressing the third one
  // (index 2) answers 3, so custom answers count from 1 in the order shown.
  const Case cases[] = {
      {"yes/no: no", kButtonYes | kButtonNo, "", 1, kButtonNo},
      {"ok/cancel: ok", kButtonOk | kButtonCancel, "", 0, kButtonOk},
      {"custom: third", 0, "&Tentar|Criar &Pasta|&Sair", 2, 3},
  };
  platform::FakeClock clock = NewClock();
  Win32Ui ui(clock);
  for (const Case& c : cases) {
    MessageBox box;
    box.caption = "Pergunta";
    box.text = "Continuar?";
    box.icon = Icon::kQuestion;
    box.buttons = c.buttons;
    box.custom_buttons = c.custom;
    const int presser = ui.StartTimer(0, [&] {
      // The task dialog's button ids start at 1000 in the order shown, so 1000 + press picks a
      // button by its position.
      if (HWND dialog = FindOurs(L"Pergunta")) PostMessageW(dialog, TDM_CLICK_BUTTON, 1000 + c.press, 0);
    });
    EXPECT_EQ(ui.ShowMessage(box), c.expected) << c.name;
    // Each case starts its own presser, and stopping it keeps it from acting on the next case's
    // box.
    ui.StopTimer(presser);
  }
}

// The close box (as Esc) answers Cancel where there is one, the only button
// where it is alone.
TEST(Win32UiTest, MessageBoxCloseAnswersCancelOrTheOnlyButton) {
  struct Case {
    int buttons;
    int expected;
  };
  // With OK and Cancel, the close box answers Cancel; with OK alone, it answers OK.
  const Case cases[] = {{kButtonOk | kButtonCancel, kButtonCancel}, {kButtonOk, kButtonOk}};
  platform::FakeClock clock = NewClock();
  Win32Ui ui(clock);
  for (const Case& c : cases) {
    MessageBox box;
    box.caption = "Aviso";
    box.text = "Fim.";
    box.buttons = c.buttons;
    int tries = 0;
    const int presser = ui.StartTimer(0, [&] {
      HWND dialog = FindOurs(L"Aviso");
      if (!dialog) return;
      // A box that does not close ends through its first button, and the
      // answer then tells.
      if (++tries < 50) {
        PostMessageW(dialog, WM_CLOSE, 0, 0);
      } else {
        PostMessageW(dialog, TDM_CLICK_BUTTON, 1000, 0);
      }
    });
    EXPECT_EQ(ui.ShowMessage(box), c.expected) << c.buttons;
    EXPECT_LT(tries, 50) << c.buttons << ": the close box did not close it";
    ui.StopTimer(presser);
  }
}

TEST(Win32UiTest, WaitWindowTellsItsButtonAndKeepsItsText) {
  platform::FakeClock clock = NewClock();
  Win32Ui ui(clock);
  // The second argument controls whether the window is shown; passing false leaves it hidden, as
  // the modality test below shows.
  ui.OpenWaitWindow("merivault.exe (ESTACAO-1)\r\n", true);
  ASSERT_NE(ui.wait_window(), nullptr);
  HWND window = ui.wait_window()->hwnd();
  ui.SetWaitWindowText("merivault.exe (ESTACAO-1)\r\nmerivault.exe (ESTACAO-2)\r\n");
  HWND text = FindWindowExW(window, nullptr, L"Edit", nullptr);
  wchar_t shown[256] = {};
  GetWindowTextW(text, shown, 256);
  // The trailing CR LF that was given is not in the Edit control's text, so the window drops the
  // final line break.
  EXPECT_STREQ(shown, L"merivault.exe (ESTACAO-1)\r\nmerivault.exe (ESTACAO-2)");
  ui.Yield();
  EXPECT_FALSE(ui.WaitWindowStopPressed());
  // SendMessageW handles the click at once, but the flag is read after a Yield, as a session reads
  // it between its other work.
  SendMessageW(ButtonOf(window, L"Parar de Aguardar"), BM_CLICK, 0, 0);
  ui.Yield();
  EXPECT_TRUE(ui.WaitWindowStopPressed());
  // Closing destroys the window and resets the flag, so the next wait window starts unpressed.
  ui.CloseWaitWindow();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(ui.WaitWindowStopPressed());
}

// Ignores every event and always allows closing, for tests that only need the window open.
class NoEvents final : public maintenance::MaintenanceWindowEvents {
 public:
  void OnTypeChosen(int) override {}
  void OnFoldersChosen(maintenance::EscolhaPastas) override {}
  void OnYearChosen(const std::string&) override {}
  void OnMonthChosen(const std::string&) override {}
  void OnTableTyped(const std::string&) override {}
  void OnPickTable() override {}
  void OnBackup() override {}
  void OnRun() override {}
  void OnCloseButton() override {}
  bool OnCloseRequest() override { return true; }
};

// The dialogs are modal to the thread: while one shows, the window behind
// it takes no input; afterwards it does again.
TEST(Win32UiTest, DialogsKeepTheOtherWindowsFromInputWhileOpen) {
  platform::FakeClock clock = NewClock();
  Win32Ui ui(clock);
  Win32MaintenanceView behind;
  NoEvents events;
  behind.Open(events, true);
  HWND other = behind.window()->hwnd();
  ASSERT_TRUE(IsWindowEnabled(other));

  // While a visible wait window is open, the thread's other windows take no input. Closing it
  // enables them again.
  ui.OpenWaitWindow("merivault.exe (ESTACAO-1)", true);
  EXPECT_FALSE(IsWindowEnabled(other)) << "visible wait window";
  ui.CloseWaitWindow();
  EXPECT_TRUE(IsWindowEnabled(other));
  ui.OpenWaitWindow("merivault.exe (ESTACAO-1)", false);
  EXPECT_TRUE(IsWindowEnabled(other)) << "a hidden wait window blocks nothing";
  ui.CloseWaitWindow();

  Win32OutdatedView outdated;
  outdated.Open("Atualização", {"Deseja atualizar agora?"});
  EXPECT_FALSE(IsWindowEnabled(other)) << "out-of-date window";
  outdated.Close();
  EXPECT_TRUE(IsWindowEnabled(other));

  bool enabled_during = true;
  bool seen = false;
  // From inside the fatal-error loop, the timer records whether the window behind is enabled. It
  // then closes the dialog with WM_CLOSE so that ShowFatalError returns.
  const int closer = ui.StartTimer(0, [&] {
    HWND window = FindOurs(L"Erro Fatal");
    if (!window) return;
    seen = true;
    enabled_during = IsWindowEnabled(other) != FALSE;
    PostMessageW(window, WM_CLOSE, 0, 0);
  });
  ui.ShowFatalError("Falhou.", 0);
  ui.StopTimer(closer);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(enabled_during) << "fatal-error window";
  EXPECT_TRUE(IsWindowEnabled(other));
  behind.Close();
}

// The file dialogs are Windows' own: cancelled, they give "".
TEST(Win32UiTest, CancelledFileDialogsGiveNothing) {
  platform::FakeClock clock = NewClock();
  Win32Ui ui(clock);
  bool shown = false;
  const int canceller = ui.StartTimer(0, [&] {
    // The system's file dialogs are found as the active window, since their titles are not known
    // here. IDCANCEL through WM_COMMAND cancels them as the Cancel button would.
    HWND dialog = GetActiveWindow();
    if (!dialog) return;
    shown = true;
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(ui.PickFolder("Selecione a pasta dos dados"), "");
  EXPECT_TRUE(shown);
  // The flag is reset so that the second dialog shows, on its own, that it was opened and
  // cancelled.
  shown = false;
  Win32MaintenanceView view;
  EXPECT_EQ(view.PickTable("C:\\Dados"), "");
  EXPECT_TRUE(shown);
  ui.StopTimer(canceller);
}

TEST(Win32WindowsTest, OutdatedWindowAnswersItsButtonsAndItsClose) {
  struct Case {
    const wchar_t* button;  // nullptr: the close box
    installation::OutdatedAnswer expected;
  };
  const Case cases[] = {{L"Sim", installation::OutdatedAnswer::kYes},
                        {L"N\u00e3o", installation::OutdatedAnswer::kNo},
                        {nullptr, installation::OutdatedAnswer::kNo}};
  for (const Case& c : cases) {
    Win32OutdatedView view;
    view.Open("Atualização", {"Existe uma versão mais nova.", "Deseja atualizar agora?"});
    // The answer is kNone before any button is pressed and again after Close, so a view that is
    // opened again does not keep its old answer.
    EXPECT_EQ(view.Answer(), installation::OutdatedAnswer::kNone);
    HWND window = view.window()->hwnd();
    if (c.button) {
      SendMessageW(ButtonOf(window, c.button), BM_CLICK, 0, 0);
    } else {
      // The close box answers kNo, the same as the No button.
      SendMessageW(window, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(view.Answer(), c.expected);
    view.Close();
    EXPECT_EQ(view.Answer(), installation::OutdatedAnswer::kNone);
  }
}

TEST(Win32WindowsTest, SubfolderWarningReturnsTheButtonChosen) {
  struct Case {
    const wchar_t* button;  // nullptr: the close box
    tabwarden::SubfolderChoice expected;
  };
  const Case cases[] = {{L"Interromper", tabwarden::SubfolderChoice::kStop},
                        {L"Continuar", tabwarden::SubfolderChoice::kContinue},
                        {L"N\u00e3o avise mais", tabwarden::SubfolderChoice::kDontWarn},
                        {nullptr, tabwarden::SubfolderChoice::kContinue}};
  platform::FakeClock clock = NewClock();
  Win32Ui ui(clock);  // its timers press the button while the window waits
  for (const Case& c : cases) {
    const int presser = ui.StartTimer(0, [&] {
      HWND window = FindOurs(L"Aten\u00e7\u00e3o");
      if (!window) return;
      if (c.button) {
        PostMessageW(ButtonOf(window, c.button), BM_CLICK, 0, 0);
      } else {
        PostMessageW(window, WM_CLOSE, 0, 0);
      }
    });
    Win32SubfolderWarningView view;
    // Show blocks in the window's own loop until a button is pressed or the window is closed; the
    // close box answers kContinue.
    EXPECT_EQ(view.Show({"C:\\Sistema\\Nova", 10, "C:\\Sistema", 20}), c.expected);
    ui.StopTimer(presser);
  }
}

// A move to a monitor of 144 DPI: the font grows, the controls are laid
// out again at the new scale and every text still has its room.
TEST(Win32WindowsTest, WindowsFollowAMoveToAMonitorOfAnotherDpi) {
  Win32MaintenanceView view;
  NoEvents events;
  view.Open(events, true);
  MaintenanceWindow& window = *view.window();
  const int old_line = window.LineHeight();
  RECT before{};
  GetWindowRect(window.hwnd(), &before);
  const int old_dpi = static_cast<int>(window.dpi());
  // The current rectangle scaled from the old DPI to 144, as Windows suggests one with
  // WM_DPICHANGED; at 96 DPI a window 400 wide becomes 600 wide.
  RECT suggested{before.left, before.top,
                 before.left + MulDiv(before.right - before.left, 144, old_dpi),
                 before.top + MulDiv(before.bottom - before.top, 144, old_dpi)};
  // Sent directly, so no second monitor is needed. The window must take the new DPI from wParam
  // and its new size from the rectangle.
  SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(window.dpi(), 144u);
  EXPECT_GT(window.LineHeight(), old_line);
  RECT after{};
  GetWindowRect(window.hwnd(), &after);
  EXPECT_EQ(after.right - after.left, suggested.right - suggested.left);
  // After the layout is redone at the new scale, every text must still fit, and every control must
  // use the window's new font.
  for (const std::string& fault : testing::LayoutFaults(window.hwnd())) ADD_FAILURE() << fault;
  view.Close();
}

TEST(Win32UiTest, WaitCursorShowsOverOurWindowsUntilTurnedOff) {
  platform::FakeClock clock = NewClock();
  Win32Ui ui(clock);
  Win32MaintenanceView view;
  NoEvents events;
  view.Open(events, true);
  HWND window = view.window()->hwnd();
  const auto pointer_over = [&] {
    // Imitates the system's WM_SETCURSOR for a mouse move over the client area; the window sets
    // the cursor, which GetCursor then reads back.
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  };
  ui.SetWaitCursor(true);
  ui.SetWaitCursor(true);  // said twice, undone once
  EXPECT_EQ(pointer_over(), LoadCursorW(nullptr, IDC_WAIT));
  // A single false after two trues turns the wait cursor off, so the calls are not counted.
  ui.SetWaitCursor(false);
  EXPECT_EQ(pointer_over(), LoadCursorW(nullptr, IDC_ARROW));
  view.Close();
}

// Counts the OnClosed calls, so that a close reported twice would show.
class CountingClose final : public updater::AutoupdateWindowEvents {
 public:
  void OnClosed() override { ++closes; }
  int closes = 0;
};

// The window takes the size the session's layout gives (in units of two
// pixels at 96 DPI), shows every line, and tells its close once.
TEST(Win32WindowsTest, AutoupdateWindowGrowsAsLaidOutAndTellsItsClose) {
  Win32AutoupdateView view;
  CountingClose events;
  view.Open(events, true);
  const int line = view.LineHeight();
  ASSERT_GT(line, 0);
  HWND window = view.window()->hwnd();
  const int dpi = static_cast<int>(view.window()->dpi());
  int last_height = 0;
  for (int lines : {1, 4}) {
    updater::AutoupdateScreen screen;
    screen.title = "Merivault - Autoupdate 1.7.11";
    for (int i = 0; i < lines; ++i) screen.qstat.push_back({"Linha " + std::to_string(i), "OK"});
    screen.status_atual = "Baixando merivault.exe";
    // Layout units are two pixels each at 96 DPI. For example, a line of 8 units with one text
    // line gives 8 × 4 + 12 = 44 units: 88 pixels at 96 DPI, 132 at 144. The list is 10 units
    // shorter, and the status line sits 8 units above the bottom.
    screen.layout.window_height = line * (lines + 3) + 12;
    screen.layout.list_height = screen.layout.window_height - 10;
    screen.layout.status_atual_top = screen.layout.window_height - 8;
    view.Show(screen);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.bottom, MulDiv(screen.layout.window_height * 2, dpi, 96)) << lines;
    EXPECT_GT(client.bottom, last_height) << lines;
    last_height = client.bottom;
    // The list holds exactly one entry for each qstat line.
    EXPECT_EQ(SendMessageW(view.window()->list(), LB_GETCOUNT, 0, 0), lines);
    // Every line fits: the list is as tall as its lines need.
    RECT list{};
    GetClientRect(view.window()->list(), &list);
    const LRESULT row = SendMessageW(view.window()->list(), LB_GETITEMHEIGHT, 0, 0);
    EXPECT_GE(list.bottom, row * lines) << lines;
  }
  SendMessageW(window, WM_CLOSE, 0, 0);
  // The second WM_CLOSE must not report another close: OnClosed is counted once, and the window is
  // not visible afterwards.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(events.closes, 1);
  EXPECT_FALSE(IsWindowVisible(window));
}

// Logs each event as text, in order. allow_close stays false, so close requests are refused.
class RecordingEvents final : public maintenance::MaintenanceWindowEvents {
 public:
  void OnTypeChosen(int type) override { log.push_back("type " + std::to_string(type)); }
  void OnFoldersChosen(maintenance::EscolhaPastas folders) override {
    log.push_back("folders " + std::to_string(static_cast<int>(folders)));
  }
  void OnYearChosen(const std::string& year) override { log.push_back("year " + year); }
  void OnMonthChosen(const std::string& month) override { log.push_back("month " + month); }
  void OnTableTyped(const std::string& path) override { log.push_back("table " + path); }
  void OnPickTable() override { log.push_back("pick"); }
  void OnBackup() override { log.push_back("backup"); }
  void OnRun() override { log.push_back("run"); }
  void OnCloseButton() override { log.push_back("close button"); }
  bool OnCloseRequest() override {
    log.push_back("close request");
    return allow_close;
  }
  std::vector<std::string> log;
  bool allow_close = false;
};

// A choice made in a list, as the list tells its window.
void Choose(HWND list, int index) {
  // CB_SETCURSEL sends no notification by itself, so the CBN_SELCHANGE that a user's choice would
  // cause is sent to the parent by hand, with the list's id and handle.
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

TEST(Win32WindowsTest, MaintenanceWindowReportsTheUsersActionsNotItsOwnFilling) {
  Win32MaintenanceView view;
  RecordingEvents events;
  view.Open(events, true);
  maintenance::MaintenanceScreen screen;
  screen.years = {"2025", "2026"};
  screen.year = "2025";
  screen.year_enabled = true;
  screen.table = "C:\\Dados\\NFe.tps";
  view.Show(screen);
  // Filling the lists and the text from the screen must raise no event. An empty log shows that
  // only the user's actions are reported.
  EXPECT_TRUE(events.log.empty()) << events.log.front();

  MaintenanceWindow& window = *view.window();
  Choose(window.type(), 1);
  // The enum's value is used as the list index; the expected log entry "folders 2" is that value.
  Choose(window.folders(), static_cast<int>(maintenance::EscolhaPastas::kAno));
  Choose(window.year(), 1);
  // Setting the Edit control's text is reported as OnTableTyped, carrying the whole path.
  SetWindowTextW(window.table(), L"C:\\Dados\\Emitente.tps");
  SendMessageW(FindWindowExW(window.hwnd(), nullptr, L"Button", L"E&xecutar"), BM_CLICK, 0, 0);
  SendMessageW(window.close_button(), BM_CLICK, 0, 0);
  // WM_CLOSE asks OnCloseRequest, which answers false here, so the window stays open.
  SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(events.log, (std::vector<std::string>{"type 1", "folders 2", "year 2026",
                                                   "table C:\\Dados\\Emitente.tps", "run",
                                                   "close button", "close request"}));
  EXPECT_TRUE(IsWindowVisible(window.hwnd())) << "a refused close keeps the window";

  // A run going on: the configuration is off and the button cancels.
  screen.configuration_enabled = false;
  // While a run is going on, the close button shows the cancel text and the configuration lists
  // are disabled.
  screen.close_button = maintenance::kCancelButton;
  view.Show(screen);
  EXPECT_FALSE(IsWindowEnabled(window.type()));
  wchar_t close_text[32] = {};
  GetWindowTextW(window.close_button(), close_text, 32);
  EXPECT_STREQ(close_text, L"&Cancelar");

  const ui::WindowInfo info = view.Info();
  EXPECT_EQ(info.title, maintenance::kMaintenanceTitle);
  // Fixes the number of controls in the window at 27, so adding or removing one fails here.
  EXPECT_EQ(info.control_count, 27);
  view.Close();
  EXPECT_FALSE(IsWindowVisible(window.hwnd()));
}

}  // namespace
}  // namespace ui::win32
