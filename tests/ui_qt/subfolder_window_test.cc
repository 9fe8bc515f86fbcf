#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include <sstream>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "qt_test_support.h"
#include "ui/qt/qt_ui.h"
#include "ui/ui.h"

namespace ui::qt {
namespace {

using testing::App;
using testing::ButtonNamed;
using testing::WhenModal;

TEST(QtSubfolderWindowTest, ShowsBothInstallationsAndReturnsTheButtonPressed) {
  App();
  platform::FakeClock clock(platform::DayNumber(2019, 12, 18), platform::TimeValue(10, 0, 0));
  std::ostringstream status;
  QtUi ui(clock, status);
  const SubfolderWarning aviso{"/opt/sistema/nova", 1234567, "/opt/sistema", 0};
  struct Caso {
    int botao;  // index into kSubfolderButtons; -1 closes the window
    int escolha;
  };
  const Caso casos[] = {{0, kSubfolderStop}, {1, kSubfolderContinue}, {2, kSubfolderDontWarn},
                        {-1, kSubfolderContinue}};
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
        dicas << (b ? b->toolTip() : QString());
      }
      if (caso.botao < 0) {
        static_cast<QDialog*>(janela)->reject();
      } else if (QAbstractButton* b =
                     ButtonNamed(janela, QString::fromUtf8(kSubfolderButtons[caso.botao]))) {
        b->click();
      }
    }, &achou);
    EXPECT_EQ(ui.ShowSubfolderWarning(aviso), caso.escolha) << caso.botao;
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
