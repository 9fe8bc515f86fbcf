/*
 * Shows the Qt subfolder warning view once per case, answering its window each time from a
 * WhenModal action queued before Show blocks. The action records every label text and the tooltips
 * of the three buttons, then clicks the chosen button or rejects the dialog. After Show returns,
 * the test checks the returned choice, that a modal appeared, and the recorded texts and tips.
 */
#include "ui/qt/subfolder_window.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include "qt_test_support.h"

namespace ui::qt {
namespace {

using tabwarden::kSubfolderButtons;
using tabwarden::kSubfolderPrompts;
using tabwarden::kSubfolderTips;
using tabwarden::kSubfolderTitle;
using tabwarden::SubfolderChoice;
using testing::App;
using testing::ButtonNamed;
using testing::WhenModal;

TEST(QtSubfolderWarningViewTest, ShowsBothInstallationsAndReturnsTheButtonPressed) {
  App();
  QtSubfolderWarningView view;
  // The sizes 1234567 and 0 are expected in the window as "1.234.567 bytes" and "0 bytes", grouped
  // with dots.
  const tabwarden::SubfolderWarning aviso{"/opt/sistema/nova", 1234567, "/opt/sistema", 0};
  struct Caso {
    int botao;  // index into kSubfolderButtons; -1 closes the window
    SubfolderChoice escolha;
  };
  // The indexes follow the order of kSubfolderButtons; rejecting the window answers kContinue, the
  // same as button 1.
  const Caso casos[] = {{0, SubfolderChoice::kStop},
                        {1, SubfolderChoice::kContinue},
                        {2, SubfolderChoice::kDontWarn},
                        {-1, SubfolderChoice::kContinue}};
  QObject contexto;
  for (const Caso& caso : casos) {
    bool achou = false;
    QStringList textos;
    QStringList dicas;
    WhenModal(&contexto, [&](QWidget* janela) {
      EXPECT_EQ(janela->windowTitle(), QString::fromUtf8(kSubfolderTitle));
      for (QLabel* label : janela->findChildren<QLabel*>()) textos << label->text();
      for (int i = 0; i < 3; ++i) {
        QAbstractButton* b = ButtonNamed(janela, QString::fromUtf8(kSubfolderButtons[i]));
        // A missing button stores an empty string, so dicas keeps three entries and entry i still
        // lines up with kSubfolderTips[i].
        dicas << (b ? b->toolTip() : QString());
      }
      // A negative index closes the window without a button.
      if (caso.botao < 0) {
        static_cast<QDialog*>(janela)->reject();
      } else if (QAbstractButton* b =
                     ButtonNamed(janela, QString::fromUtf8(kSubfolderButtons[caso.botao]))) {
        b->click();
      }
    }, &achou);
    EXPECT_EQ(view.Show(aviso), caso.escolha) << caso.botao;
    ASSERT_TRUE(achou);
    for (const char* esperado : {kSubfolderPrompts[0], kSubfolderPrompts[4],
                                 "/opt/sistema/nova", "1.234.567 bytes", "0 bytes"}) {
      EXPECT_TRUE(textos.contains(QString::fromUtf8(esperado))) << esperado;
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dicas[i], QString::fromUtf8(kSubfolderTips[i]));
  }
}

}  // namespace
}  // namespace ui::qt
