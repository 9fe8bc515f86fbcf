/*
 * Builds and updates the Qt Autoupdate window from screens the updater gives. The constructor
 * places a picture, a two-column list and a label for the current activity, measures one list line
 * in window units, and then shows an empty screen. ShowScreen brings the list rows in line with
 * the screen's lines and places every widget from the screen's layout, turning window units into
 * pixels. A user's close reaches the events once, because the pointer is cleared before the call.
 * QtAutoupdateView owns one window, attaches events in Open and detaches them in Close before
 * hiding it.
 */
#include "ui/qt/autoupdate_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

#include "updater/autoupdate_progress.h"

namespace ui::qt {

namespace u = updater;
using namespace updater::autoupdate_geometry;

namespace {

// Window units to pixels.
constexpr int Px(int units) { return units * kPixelsPerUnit; }

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

AutoupdateWindow::AutoupdateWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QString::fromUtf8(u::kAutoupdateCaption));
  const QIcon icon = style()->standardIcon(QStyle::SP_BrowserReload);
  setWindowIcon(icon);

  image_ = new QLabel(this);
  image_->setPixmap(icon.pixmap(Px(kImageSize), Px(kImageSize)));
  image_->setGeometry(Px(kMargin), Px(kMargin), Px(kImageSize), Px(kImageSize));

  list_ = new QTreeWidget(this);
  list_->setColumnCount(2);
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  // The list only displays lines, so it takes no selection and no keyboard focus.
  list_->setFocusPolicy(Qt::NoFocus);
  // The dots after a text run up to the status column: cut, never "…".
  list_->setTextElideMode(Qt::ElideNone);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Both columns are fixed and the last one does not stretch, so the widths set below hold
  // whatever the texts are.
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(QHeaderView::Fixed);
  list_->setColumnWidth(0, Px(u::kLinhaColumnWidth));
  list_->setColumnWidth(1, Px(u::kStatusColumnWidth));

  // A line's height as the list draws it, rounded up to whole units.
  auto* probe =
      new QTreeWidgetItem(list_, QStringList{QStringLiteral("Ág"), QStringLiteral("OK")});
  // sizeHintForRow measures only a row that exists, so a probe item is added, measured and deleted
  // at once; the font's height is the floor when the hint is smaller.
  const int row = std::max(list_->sizeHintForRow(0), list_->fontMetrics().height());
  delete probe;
  // Rounds up, for example with 4 pixels per unit a 17-pixel row gives (17 + 3) / 4 = 5 units, so
  // a line never gets less room than the list needs.
  line_height_ = (row + kPixelsPerUnit - 1) / kPixelsPerUnit;

  status_atual_ = new QLabel(QString::fromUtf8(u::kStatusAtualInicial), this);

  // The first screen has no lines and a layout for zero lines, so the window has its size before
  // the updater sends anything.
  ShowScreen(u::AutoupdateScreen{u::kAutoupdateCaption, {}, u::kStatusAtualInicial,
                                 u::LayoutFor(line_height_, 0)});
}

void AutoupdateWindow::ShowScreen(const u::AutoupdateScreen& screen) {
  setWindowTitle(Text(screen.title));

  // Lines are only added; the last one's status may change.
  const int count = static_cast<int>(screen.qstat.size());
  // Drops rows from the end when the screen has fewer lines than the list holds; with lines only
  // added this loop normally does nothing.
  while (list_->topLevelItemCount() > count) {
    delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
  }
  for (int i = 0; i < count; ++i) {
    const u::Qstat& line = screen.qstat[static_cast<std::size_t>(i)];
    // Only the first kLinhaShownChars characters of a line are kept; the status text is shown
    // whole.
    const QString linha = Text(line.linha).left(u::kLinhaShownChars);
    const QString status = Text(line.status);
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item == nullptr) {
      item = new QTreeWidgetItem(list_, QStringList{linha, status});
    } else {
      // Texts are set only when they differ, so rows that did not change are left untouched.
      if (item->text(0) != linha) item->setText(0, linha);
      if (item->text(1) != status) item->setText(1, status);
    }
  }
  status_atual_->setText(Text(screen.status_atual));

  const u::AutoupdateLayout& layout = screen.layout;
  // layout.list_height is used as the list's bottom edge in units, so subtracting kListTop gives
  // the list's own height.
  list_->setGeometry(Px(kListLeft), Px(kListTop), Px(kListWidth),
                     Px(layout.list_height - kListTop));
  status_atual_->setGeometry(Px(kListLeft), Px(layout.status_atual_top), Px(kListWidth),
                             Px(kStatusAtualHeight));
  // The width is constant and the height comes from the layout, so the user cannot resize the
  // window and it grows only as lines are added.
  setFixedSize(Px(kWindowWidth), Px(layout.window_height));
  // The session runs between yields: draw now, or the lines would show only
  // at its next wait.
  if (isVisible()) repaint();
}

// The close is always accepted. events_ is cleared before OnClosed runs, so a second close, even
// one started from inside the handler, does not report again.
void AutoupdateWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (events_ != nullptr) {
    updater::AutoupdateWindowEvents* events = events_;
    events_ = nullptr;
    events->OnClosed();
  }
}

// The view owns the window through unique_ptr; the window has no parent, so nothing else deletes
// it.
QtAutoupdateView::QtAutoupdateView() : window_(std::make_unique<AutoupdateWindow>()) {}

QtAutoupdateView::~QtAutoupdateView() = default;

// A hidden window still gets its events and its screens; it is just never shown.
void QtAutoupdateView::Open(u::AutoupdateWindowEvents& events, bool visible) {
  window_->set_events(&events);
  if (visible) {
    window_->show();
    window_->raise();
  }
}

void QtAutoupdateView::Show(const u::AutoupdateScreen& screen) { window_->ShowScreen(screen); }

// After this a close of the window reaches nobody. The window is only hidden and lives until the
// view is destroyed.
void QtAutoupdateView::Close() {
  window_->set_events(nullptr);
  window_->hide();
}

}  // namespace ui::qt
