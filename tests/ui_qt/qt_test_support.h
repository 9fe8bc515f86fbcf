// A QApplication for the tests and a way to answer modal windows: a queued
// action that waits for the modal widget, then acts on it.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ui::qt::testing {

// The tests' application; created once, on first use.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "ui_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);  // lives until exit
  return *app;
}

// Once a modal widget is active (within about two seconds), calls act on it.
// Sets *found to whether it ever was. Nothing runs after context is gone, so
// a test's leftovers never act on a later test's windows.
inline void WhenModal(QObject* context, std::function<void(QWidget*)> act, bool* found,
                      int attempts = 200) {
  QTimer::singleShot(10, context, [context, act = std::move(act), found, attempts] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      *found = true;
      act(modal);
    } else if (attempts > 0) {
      WhenModal(context, act, found, attempts - 1);
    }
  });
}

// The button of widget whose text, without "&" marks, is text.
inline QAbstractButton* ButtonNamed(QWidget* widget, const QString& text) {
  for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
    QString shown = button->text();
    shown.remove('&');
    if (shown == text) return button;
  }
  return nullptr;
}

}  // namespace ui::qt::testing
