// The Autoupdate window in Qt, driven by the run's status calls: the title,
// the lines and their status column, the current activity, the growth that
// keeps every line in sight, the user's close and the hidden run.
#include "ui/qt/autoupdate_window.h"

#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "qt_test_support.h"
#include "support/fake_clock.h"
#include "support/scripted_ui.h"
#include "updater/autoupdate_progress.h"

namespace ui::qt {
namespace {

using testing::App;

class QtAutoupdateWindowTest : public ::testing::Test {
 protected:
  QString Cell(int row, int column) {
    QTreeWidgetItem* item = view.window()->list()->topLevelItem(row);
    return item == nullptr ? QStringLiteral("<none>") : item->text(column);
  }

  QApplication& app = App();  // before any widget
  platform::FakeClock clock{platform::DayNumber(2026, 12, 13), platform::TimeValue(4, 0, 0)};
  ScriptedUi ui{clock};
  // Declared after app, so the QApplication exists before this view builds any widget.
  QtAutoupdateView view;
};

TEST_F(QtAutoupdateWindowTest, ShowsTheLinesTheirStatusAndTheCurrentActivity) {
  updater::AutoupdateProgress progress(view, ui, clock, true);
  progress.Abre("Merivault - Autoupdate", "1.7.11");
  AutoupdateWindow* window = view.window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Merivault - Autoupdate 1.7.11"));
  // Before any line is added, the current activity reads "Inicializando...".
  EXPECT_EQ(window->status_atual()->text(), QStringLiteral("Inicializando..."));

  progress.AdicionaStatus("Localizando sistemas instalados...", true);
  progress.AdicionaStatus("OK", false);
  progress.AdicionaStatus("-", true);
  progress.AdicionaStatus("Baixando sistemas...", true);
  progress.MostraStatus("merivault.exe");
  EXPECT_EQ(window->status_atual()->text(), QStringLiteral("merivault.exe"));
  progress.AdicionaStatus("45%", false);
  // Any status call empties the activity text that MostraStatus set.
  EXPECT_EQ(window->status_atual()->text(), QString());  // a status clears it
  progress.AdicionaStatus("*** Falhou ***", false);

  // Unlike the terminal, the list shows the current line at once. There are three rows: the
  // finished line, the "-" line as an empty row, and the Baixando row with its latest status. The
  // text keeps all its dots, 150 of them after the "...".
  ASSERT_EQ(window->list()->topLevelItemCount(), 3);
  EXPECT_EQ(Cell(0, 0), QString::fromStdString("Localizando sistemas instalados..." +
                                               std::string(150, '.')));
  EXPECT_EQ(Cell(0, 1), QStringLiteral(" OK"));
  EXPECT_EQ(Cell(1, 0), QString());
  EXPECT_EQ(Cell(1, 1), QString());
  EXPECT_EQ(Cell(2, 1), QStringLiteral("*** Falhou"));
  // The dots run to the column's edge rather than end in an ellipsis.
  EXPECT_EQ(window->list()->textElideMode(), Qt::ElideNone);
}

TEST_F(QtAutoupdateWindowTest, GrowsSoThatEveryLineStaysVisible) {
  updater::AutoupdateProgress progress(view, ui, clock, true);
  progress.Abre("", "1.7.11");
  AutoupdateWindow* window = view.window();
  // processEvents lets Qt apply the pending layout before the height is measured, here and again
  // after the lines are added.
  App().processEvents();
  const int empty_height = window->height();
  for (int n = 1; n <= 20; ++n) {
    progress.AdicionaStatus("Linha " + std::to_string(n) + "...", true);
    progress.AdicionaStatus("OK", false);
  }
  App().processEvents();
  QTreeWidget* list = window->list();
  // Twenty lines are expected to add 20 × 2 = 40 LineHeight steps to the window's height.
  EXPECT_EQ(window->height() - empty_height, 20 * 2 * window->LineHeight());
  const QRect viewport = list->viewport()->rect();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QRect row = list->visualItemRect(list->topLevelItem(i));
    // Each row must lie wholly inside the viewport, so no line is hidden behind scrolling.
    EXPECT_TRUE(viewport.contains(row)) << "line " << i << " out of sight";
  }
  // The current activity sits under the list and inside the window.
  QLabel* activity = window->status_atual();
  EXPECT_GE(activity->geometry().top(), list->geometry().bottom());
  EXPECT_LE(activity->geometry().bottom(), window->height());
  EXPECT_GE(activity->height(), activity->fontMetrics().height());
}

TEST_F(QtAutoupdateWindowTest, UserClosingTheWindowEndsTheWait) {
  updater::AutoupdateProgress progress(view, ui, clock, true);
  progress.Abre("", "1.7.11");
  // EndSession leaves a shown Qt window open for the user. Only the user's close ends the wait,
  // and it leaves no timers behind.
  progress.EndSession(false);
  EXPECT_TRUE(view.window()->isVisible());
  view.window()->close();
  EXPECT_TRUE(progress.closed());
  EXPECT_FALSE(ui.has_timers());
}

TEST_F(QtAutoupdateWindowTest, HiddenRunNeverShowsTheWindow) {
  updater::AutoupdateProgress progress(view, ui, clock, false);
  progress.Abre("", "1.7.11");
  progress.AdicionaStatus("Baixando sistemas...", true);
  App().processEvents();
  // A hidden run neither shows the window nor adds rows, and it closes on EndSession without any
  // user action.
  EXPECT_FALSE(view.window()->isVisible());
  EXPECT_EQ(view.window()->list()->topLevelItemCount(), 0);
  progress.EndSession(false);
  EXPECT_TRUE(progress.closed());
  EXPECT_FALSE(view.window()->isVisible());
}

}  // namespace
}  // namespace ui::qt
