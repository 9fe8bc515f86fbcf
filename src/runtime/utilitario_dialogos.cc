// Message boxes, the program's end and the MD5 digest of a text.
// In service mode nothing is ever shown: questions count as answered with 0.
#include <algorithm>
#include <cstdlib>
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

void Utilitario::SetExitFunction(std::function<void(int)> exit_function) {
  exit_function_ = std::move(exit_function);
}

void Utilitario::Encerra(int exit_code, std::string_view message) {
  if (!glo_.ModoServico && !text::Clip(message).empty()) {
    ui::MessageBox caixa;
    caixa.text = std::string(message);
    caixa.caption = glo_.Sistema;
    caixa.icon = ui::Icon::kExclamation;
    caixa.buttons = ui::kButtonOk;
    (void)ui_.ShowMessage(caixa);  // one button: nothing to choose
  }
  if (exit_function_) {
    exit_function_(exit_code);
  } else {
    std::exit(exit_code);
  }
  // An exit function that returned must not let the caller go on.
  std::_Exit(exit_code);
}

void Utilitario::ErroFatal(std::string_view message, int exit_code) {
  // The window is a dialog too: a service ends without it.
  if (!glo_.ModoServico) {
    MarcaJanela(ui_.FatalErrorWindowInfo());
    ui_.ShowFatalError(std::string(message), kSegundosErroFatal);
    DesmarcaJanela();
  }
  Encerra(exit_code, "");
}

std::string Utilitario::Md5(std::string_view text) {
  std::string digest = platform::Md5Hex(text::Clip(text));
  if (digest.empty()) {
    // Only a build without the digest code gets here.
    MostraMensagem(std::string(textos::kErroMd5) + glo_.CaminhoPrograma, textos::kTituloErroMd5,
                   ui::Icon::kExclamation);
    Encerra(0, "");
  }
  return digest;
}

}  // namespace runtime
