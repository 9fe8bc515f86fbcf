// The wait step of the process semaphore: about three seconds in the wait window,
// counted by its 1-second timer, unless the user stops waiting.
#include "coordination/smf.h"

namespace coordination {

namespace {

constexpr std::int64_t kIntervaloTimerMs = 1000;
constexpr int kTicksPorPasso = 3;
// Time given to the rest of the system between two passes of the loop.
constexpr std::int64_t kPassoMs = 50;

}  // namespace

void Smf::PassoEspera() {
  ui::Ui& ui = ui_;
  if (!janela_aberta_) {
    ui.OpenWaitWindow(semaforos_fechados_, manual_ != 0);
    util_.MarcaJanela(ui.WaitWindowInfo());
    janela_aberta_ = true;
  } else {
    ui.SetWaitWindowText(semaforos_fechados_);
  }

  int ticks = 0;
  const int timer = ui.StartTimer(kIntervaloTimerMs, [&ticks] { ++ticks; });
  for (;;) {
    ui.Yield();
    if (ui.WaitWindowStopPressed()) {
      parar_espera_ = true;
      break;
    }
    if (ticks >= kTicksPorPasso) break;
    clock_.Pause(kPassoMs);
  }
  ui.StopTimer(timer);
}

void Smf::FechaJanelaEspera() {
  if (!janela_aberta_) return;
  ui_.CloseWaitWindow();
  util_.DesmarcaJanela();
  janela_aberta_ = false;
}

}  // namespace coordination
