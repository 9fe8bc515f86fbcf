// The Autoupdate window: Skyfetch's window for the whole run. A growing list
// of status lines with a short status column, and under it a line naming the
// current activity. The lines, the texts and the window's size live in
// updater::AutoupdateProgress (autoupdate_progress.h); a view only shows an
// AutoupdateScreen and tells when the user closed it.
// Implemented by ui::qt::QtAutoupdateView (src/ui/qt/autoupdate_window.h),
// the terminal's ui::console::ConsoleAutoupdateView
// (src/ui/console/autoupdate_window.h) and, in tests,
// updater::ScriptedAutoupdateView (tests/support/scripted_autoupdate_view.h).
#pragma once

#include <string>
#include <vector>

#include "updater/atualizacao_textos.h"

namespace updater {

// Texts of the window, shown alike by every backend. The caption is the one
// detection puts the system's name before (atualizacao_textos.h).
inline constexpr const char* kAutoupdateCaption = textos::kTituloJanela;
inline constexpr const char* kStatusAtualInicial = "Status";
inline constexpr const char* kInicializando = "Inicializando...";
// Status texts with a meaning of their own: "-" is an empty separator line,
// "OK" shows as " OK", a text with "..." is followed by a run of dots up to
// the status column.
inline constexpr const char* kSeparatorLine = "-";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kOkShown = " OK";
inline constexpr const char* kEllipsis = "...";
// Before a fatal stop's text in the log of a hidden run.
inline constexpr const char* kFatalLogPrefix = "*** ";

// Widths of the list's two columns, in window units.
inline constexpr int kLinhaColumnWidth = 281;
inline constexpr int kStatusColumnWidth = 40;

// The window's fixed geometry in window units (a unit is about half a
// letter's height), the same in every backend that draws it: the picture at
// the left, the list beside it, the current-activity line below the list.
namespace autoupdate_geometry {
inline constexpr int kPixelsPerUnit = 2;  // at 96 DPI
inline constexpr int kMargin = 4;
inline constexpr int kImageSize = 24;
inline constexpr int kListLeft = kMargin + kImageSize + kMargin;
inline constexpr int kListTop = 2;
inline constexpr int kListFrame = 4;  // the list's frame and the room of its scroll bar
inline constexpr int kListWidth = kLinhaColumnWidth + kStatusColumnWidth + kListFrame;
inline constexpr int kWindowWidth = kListLeft + kListWidth + kMargin;
inline constexpr int kStatusAtualHeight = 8;
}  // namespace autoupdate_geometry
// The most characters of a line's text the list shows.
inline constexpr int kLinhaShownChars = 255;

// One status line. Lines are only added, never removed.
struct Qstat {
  std::string linha;   // the text, at most 300 characters
  std::string status;  // the status column, at most 10 characters
};

// Heights and the one position that change as the list grows, in window
// units (a unit is what the view's LineHeight is counted in).
struct AutoupdateLayout {
  int window_height = 0;
  int list_height = 0;
  int status_atual_top = 0;  // top of the current-activity line
  bool operator==(const AutoupdateLayout&) const = default;
};

// Everything of the window that changes, as the view must show it.
struct AutoupdateScreen {
  std::string title;
  std::vector<Qstat> qstat;                            // every line, oldest first
  std::string status_atual = kStatusAtualInicial;      // the current-activity line
  AutoupdateLayout layout;
};

// What the user does to the window.
class AutoupdateWindowEvents {
 public:
  virtual ~AutoupdateWindowEvents() = default;
  // The window's own close (title bar, Alt+F4). The window is gone when this
  // returns.
  virtual void OnClosed() = 0;
};

class AutoupdateView {
 public:
  virtual ~AutoupdateView() = default;
  // Opens the window, hidden when visible is false (a hidden run never shows
  // it); events receives the user's close until Close.
  virtual void Open(AutoupdateWindowEvents& events, bool visible) = 0;
  // Shows the screen and redraws the window at once: the session runs
  // between yields, so this is the only chance to repaint.
  virtual void Show(const AutoupdateScreen& screen) = 0;
  // Height of one line of the list, in window units (> 0).
  virtual int LineHeight() const = 0;
  // Whether the window stays before somebody's eyes after the session; a
  // backend that has printed everything already (a terminal) says no, and
  // the run then ends without waiting.
  virtual bool StaysOpenAfterSession() const { return true; }
  // A line about finished work that the status list has no room for (a
  // download's size and speed). A window leaves it out; a terminal prints it.
  virtual void ShowDetail(const std::string& line) { (void)line; }
  virtual void Close() = 0;
};

}  // namespace updater
