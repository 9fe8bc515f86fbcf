// The out-of-date window: a warning picture, the prompts and the buttons
// "Sim" and "Não". Like the wait window it is shown modeless to Qt's loop (the
// caller keeps yielding and its timers may close it) but blocks the program's
// other windows.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "installation/outdated_view.h"

namespace ui::qt {

class OutdatedWindow : public QDialog {
 public:
  OutdatedWindow(const QString& title, const QStringList& prompts, QWidget* parent = nullptr);

  // The button pressed; kNone while none was.
  installation::OutdatedAnswer answer() const { return answer_; }

 protected:
  void reject() override;  // Esc and the close box count as "Não"

 private:
  installation::OutdatedAnswer answer_ = installation::OutdatedAnswer::kNone;
};

// The view: a new window each time it opens, deleted when it closes.
class QtOutdatedView final : public installation::OutdatedView {
 public:
  QtOutdatedView();
  QtOutdatedView(const QtOutdatedView&) = delete;
  QtOutdatedView& operator=(const QtOutdatedView&) = delete;
  ~QtOutdatedView() override;

  void Open(const std::string& title, const std::vector<std::string>& prompts) override;
  installation::OutdatedAnswer Answer() override;
  void Close() override;

 private:
  std::unique_ptr<OutdatedWindow> window_;
};

}  // namespace ui::qt
