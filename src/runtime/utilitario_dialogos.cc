// Message boxes, the program's end (as a value) and the MD5 digest of a text.
// In service mode nothing is ever shown: questions count as answered with 0.
#include <algorithm>
#include <string>

#include "platform/digest.h"
#include "platform/file_system.h"
#include "platform/system_info.h"
#include "runtime/utilitario_textos.h"
#include "runtime/utilitario.h"
#include "text/clip.h"

namespace runtime {

namespace {

constexpr int kSegundosErroFatal = 5 * 60;

}  // namespace

int Utilitario::MostraMensagem(std::string_view text, std::string_view caption, ui::Icon icon,
                               int buttons, int default_button) {
  if (glo_.ModoServico) return 0;
  ui::MessageBox caixa;
  caixa.text = std::string(text);
  caixa.caption = std::string(caption);
  caixa.icon = icon;
  caixa.buttons = buttons;
  caixa.default_button = default_button;
  return ui_.ShowMessage(caixa);
}

int Utilitario::Pergunta(std::string_view text, std::string_view caption, ui::Icon icon,
                         std::string_view custom_buttons, int default_button) {
  if (glo_.ModoServico) return 0;
  ui::MessageBox caixa;
  caixa.text = std::string(text);
  caixa.caption = std::string(caption);
  caixa.icon = icon;
  caixa.custom_buttons = std::string(custom_buttons);
  caixa.default_button = default_button;
  return ui_.ShowMessage(caixa);
}

Fim Utilitario::Encerra(int exit_code, std::string_view message) {
  if (!glo_.ModoServico && !text::Clip(message).empty()) {
    ui::MessageBox caixa;
    caixa.text = std::string(message);
    caixa.caption = glo_.Sistema;
    caixa.icon = ui::Icon::kExclamation;
    caixa.buttons = ui::kButtonOk;
    (void)ui_.ShowMessage(caixa);  // one button: nothing to choose
  }
  return Fim::ComCodigo(exit_code);
}

Fim Utilitario::ErroFatal(std::string_view message, int exit_code) {
  // The window is a dialog too: a service ends without it.
  if (!glo_.ModoServico) {
    MarcaJanela(ui_.FatalErrorWindowInfo());
    ui_.ShowFatalError(std::string(message), kSegundosErroFatal);
    DesmarcaJanela();
  }
  return Encerra(exit_code, "");
}

std::string Utilitario::Md5(std::string_view text) {
  return platform::Md5Hex(text::Clip(text));
}

}  // namespace runtime
