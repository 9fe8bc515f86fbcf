/*
 * Builds and drives the Qt maintenance window: information with a backup button, the
 * configuration, the run's status and a close button, stacked vertically. Controls pass user
 * actions to events_ only while it is set. ShowScreen copies a MaintenanceScreen into the controls
 * and holds showing_ true meanwhile, so its own changes are not sent back as choices. A close asks
 * OnCloseRequest whether it may go ahead. QtMaintenanceView owns the one window, attaches events
 * in Open, detaches them and hides the window in Close, and reports the window's real size in
 * Info.
 */
#include "ui/qt/maintenance_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui::qt {

namespace m = maintenance;

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }
QString Text(const std::string& text) { return QString::fromStdString(text); }

// Fills a list with items when they differ from what it holds, and selects
// chosen ("" none).
void FillList(QComboBox* list, const std::vector<std::string>& items, const std::string& chosen) {
  // Rebuilds the list only when its items differ from the wanted ones, so the same years on every
  // screen leave the items alone and only the selection is set; findText gives -1 when chosen is
  // absent, which leaves nothing selected.
  QStringList wanted;
  for (const std::string& item : items) wanted << Text(item);
  QStringList held;
  for (int i = 0; i < list->count(); ++i) held << list->itemText(i);
  if (held != wanted) {
    list->clear();
    list->addItems(wanted);
  }
  list->setCurrentIndex(chosen.empty() ? -1 : list->findText(Text(chosen)));
}

// A text box of the status: read only, lines as they come (CR LF).
QPlainTextEdit* StatusBox(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setReadOnly(true);
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Keeps each status box at least 110 pixels tall even when the status group is squeezed.
  box->setMinimumHeight(110);
  return box;
}

// toPlainText gives lines separated by "\n", so CR LF must become "\n" here; otherwise the
// comparisons in ShowScreen would always differ and reset the boxes on every screen.
QString StatusText(const std::string& text) {
  QString shown = Text(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace

MaintenanceWindow::MaintenanceWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(Text(m::kMaintenanceTitle));
  const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  setWindowIcon(warning);

  // Before the maintenance.
  auto* information = new QGroupBox(Text(m::kInformationGroup), this);
  auto* picture = new QLabel(information);
  picture->setPixmap(warning.pixmap(40, 40));
  picture->setAlignment(Qt::AlignTop);
  auto* backup = new QPushButton(Text(m::kBackupButton), information);
  // Buttons report clicks without checking showing_: ShowScreen never clicks them.
  connect(backup, &QPushButton::clicked, this, [this] {
    if (events_ != nullptr) events_->OnBackup();
  });
  auto* backup_row = new QHBoxLayout;
  backup_row->addWidget(new QLabel(Text(m::kBackupPrompt), information), 1);
  backup_row->addWidget(backup);
  auto* advice = new QVBoxLayout;
  advice->addWidget(new QLabel(Text(m::kCloseScreensPrompt), information));
  advice->addWidget(new QLabel(Text(m::kCloseOthersPrompt), information));
  advice->addLayout(backup_row);
  auto* information_layout = new QHBoxLayout(information);
  information_layout->addWidget(picture);
  information_layout->addLayout(advice, 1);

  // The maintenance's configuration.
  configuration_ = new QGroupBox(Text(m::kConfigurationGroup), this);
  type_ = new QComboBox(configuration_);
  // Items follow kTypes' order, so the index given to OnTypeChosen is a position in kTypes, as
  // screen.type is.
  for (const char* type : m::kTypes) type_->addItem(Text(type));
  folders_ = new QComboBox(configuration_);
  // The chosen index is cast to m::EscolhaPastas, so kFolderChoices must list the choices in that
  // enum's order.
  for (const char* choice : m::kFolderChoices) folders_->addItem(Text(choice));
  year_prompt_ = new QLabel(Text(m::kYearPrompt), configuration_);
  year_ = new QComboBox(configuration_);
  // Leaves room for four characters of a year and, below, two of a month, even while the lists are
  // empty.
  year_->setMinimumContentsLength(4);
  month_prompt_ = new QLabel(Text(m::kMonthPrompt), configuration_);
  month_ = new QComboBox(configuration_);
  month_->setMinimumContentsLength(2);
  pick_table_ = new QPushButton(Text(m::kPickTableButton), configuration_);
  auto* run = new QPushButton(Text(m::kRunButton), configuration_);
  run->setDefault(true);
  table_ = new QLineEdit(configuration_);

  // activated is emitted only for the user's choices, and showing_ also keeps ShowScreen's updates
  // from being reported.
  connect(type_, &QComboBox::activated, this, [this](int index) {
    if (!showing_ && events_ != nullptr) events_->OnTypeChosen(index);
  });
  connect(folders_, &QComboBox::activated, this, [this](int index) {
    if (!showing_ && events_ != nullptr) events_->OnFoldersChosen(static_cast<m::EscolhaPastas>(index));
  });
  // Year and month pass their text rather than their index, since their items change with each
  // screen.
  connect(year_, &QComboBox::activated, this, [this](int) {
    if (!showing_ && events_ != nullptr) events_->OnYearChosen(year_->currentText().toStdString());
  });
  connect(month_, &QComboBox::activated, this, [this](int) {
    if (!showing_ && events_ != nullptr) events_->OnMonthChosen(month_->currentText().toStdString());
  });
  // textEdited, unlike textChanged, is not emitted by setText, so ShowScreen's own updates of the
  // table are not reported as typing.
  connect(table_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!showing_ && events_ != nullptr) events_->OnTableTyped(text.toStdString());
  });
  connect(pick_table_, &QPushButton::clicked, this, [this] {
    if (events_ != nullptr) events_->OnPickTable();
  });
  connect(run, &QPushButton::clicked, this, [this] {
    if (events_ != nullptr) events_->OnRun();
  });

  // Column 0 holds the prompts and column 1 stretches; the year and month pairs share row 2 in
  // columns 1 to 4, and run sits under the pick button.
  auto* grid = new QGridLayout(configuration_);
  grid->addWidget(new QLabel(Text(m::kTypePrompt), configuration_), 0, 0);
  grid->addWidget(type_, 0, 1, 1, 4);
  grid->addWidget(new QLabel(Text(m::kFoldersPrompt), configuration_), 1, 0);
  grid->addWidget(folders_, 1, 1, 1, 4);
  grid->addWidget(year_prompt_, 2, 1, Qt::AlignRight);
  grid->addWidget(year_, 2, 2);
  grid->addWidget(month_prompt_, 2, 3, Qt::AlignRight);
  grid->addWidget(month_, 2, 4);
  grid->addWidget(new QLabel(Text(m::kChosenTablePrompt), configuration_), 3, 0);
  grid->addWidget(table_, 3, 1, 1, 3);
  grid->addWidget(pick_table_, 3, 4);
  grid->addWidget(run, 4, 4);
  grid->setColumnStretch(1, 1);

  // The run's status.
  auto* status = new QGroupBox(Text(m::kStatusGroup), this);
  successes_ = StatusBox(status);
  errors_ = StatusBox(status);
  // The text is replaced on each ShowScreen. Plain format keeps status texts from being read as
  // markup, and the minimum width of 1 lets a long text be cut instead of widening the window.
  processing_ = new QLabel(Text("Processando"), status);
  processing_->setTextFormat(Qt::PlainText);
  processing_->setMinimumWidth(1);
  progress_ = new QProgressBar(status);
  auto* status_layout = new QGridLayout(status);
  status_layout->addWidget(new QLabel(Text(m::kSuccessesPrompt), status), 0, 0);
  status_layout->addWidget(new QLabel(Text(m::kErrorsPrompt), status), 0, 1);
  status_layout->addWidget(successes_, 1, 0);
  status_layout->addWidget(errors_, 1, 1);
  status_layout->addWidget(processing_, 2, 0, 1, 2);
  status_layout->addWidget(progress_, 3, 0, 1, 2);
  status_layout->setColumnStretch(0, 1);
  status_layout->setColumnStretch(1, 1);

  close_ = new QPushButton(Text(m::kCloseButton), this);
  connect(close_, &QPushButton::clicked, this, [this] {
    if (events_ != nullptr) events_->OnCloseButton();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(information);
  layout->addWidget(configuration_);
  layout->addWidget(status, 1);
  layout->addLayout(buttons);
  // Only a starting size: the window may be resized, which is why Info reads the current width and
  // height.
  resize(720, 600);
}

void MaintenanceWindow::ShowScreen(const m::MaintenanceScreen& screen) {
  // Set before the first control changes and cleared after the last, so no update made here is
  // reported as the user's.
  showing_ = true;
  type_->setCurrentIndex(screen.type);
  folders_->setCurrentIndex(static_cast<int>(screen.folders));
  folders_->setEnabled(screen.folders_enabled);
  FillList(year_, screen.years, screen.year);
  FillList(month_, screen.months, screen.month);
  year_->setEnabled(screen.year_enabled);
  year_prompt_->setEnabled(screen.year_enabled);
  month_->setEnabled(screen.month_enabled);
  month_prompt_->setEnabled(screen.month_enabled);
  pick_table_->setEnabled(screen.pick_table_enabled);
  // Setting the same text again would reset the field the user may be typing in, so it is replaced
  // only when it differs.
  if (table_->text() != Text(screen.table)) table_->setText(Text(screen.table));
  // Disabling the group also disables every control inside it, run and the table picker included,
  // whatever was set above.
  configuration_->setEnabled(screen.configuration_enabled);

  const QString successes = StatusText(screen.successes);
  // Rewriting the same text would move the view back to the top, so each box is set only when its
  // content changed.
  if (successes_->toPlainText() != successes) successes_->setPlainText(successes);
  const QString errors = StatusText(screen.errors);
  if (errors_->toPlainText() != errors) errors_->setPlainText(errors);
  processing_->setText(Text(screen.processing));
  processing_->setVisible(screen.processing_visible);
  // The value is clamped to the maximum, for example progress 12 with maximum 10 shows a full bar.
  progress_->setRange(0, screen.progress_maximum);
  progress_->setValue(std::min(screen.progress, screen.progress_maximum));
  progress_->setVisible(screen.progress_visible);
  close_->setText(Text(screen.close_button));
  showing_ = false;
}

// With no events attached the window just closes; otherwise the owner's OnCloseRequest accepts or
// ignores the close.
void MaintenanceWindow::closeEvent(QCloseEvent* event) {
  if (events_ == nullptr || events_->OnCloseRequest()) {
    event->accept();
  } else {
    event->ignore();
  }
}

// The window has no parent, so the view deletes it in its destructor.
QtMaintenanceView::QtMaintenanceView() : window_(new MaintenanceWindow) {}

QtMaintenanceView::~QtMaintenanceView() { delete window_; }

void QtMaintenanceView::Open(m::MaintenanceWindowEvents& events, bool visible) {
  window_->set_events(&events);
  if (visible) window_->show();
}

void QtMaintenanceView::Show(const m::MaintenanceScreen& screen) { window_->ShowScreen(screen); }

// The dialog starts at start and shows only .tps files; a cancelled dialog gives an empty string.
std::string QtMaintenanceView::PickTable(const std::string& start) {
  return QFileDialog::getOpenFileName(window_, Text(m::kPickTableTitle), Text(start),
                                      QStringLiteral("*.tps (*.tps)"))
      .toStdString();
}

void QtMaintenanceView::Close() {
  window_->set_events(nullptr);
  window_->hide();
}

// Takes the design's info and swaps in the window's current size, which the user may have changed.
ui::WindowInfo QtMaintenanceView::Info() const {
  ui::WindowInfo info = m::MaintenanceWindowDesign();
  info.width = window_->width();
  info.height = window_->height();
  return info;
}

}  // namespace ui::qt
