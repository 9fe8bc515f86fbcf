// The subfolder warning: shown at start-up when this installation seems to
// have been made inside the folder of an older one. It shows both
// installations with their database sizes and waits for the user's choice.
// Implemented by ui::qt::QtSubfolderWarningView (src/ui/qt/subfolder_window.h),
// the terminal's ui::console::ConsoleSubfolderWarningView
// (src/ui/console/subfolder_window.h) and, in tests,
// tabwarden::ScriptedSubfolderWarningView
// (tests/support/scripted_subfolder_warning_view.h).
#pragma once

#include <cstdint>
#include <string>

namespace tabwarden {

// What the window shows of the two installations.
struct SubfolderWarning {
  std::string current_folder;
  std::uint64_t current_bytes = 0;  // database size of the current installation
  std::string parent_folder;
  std::uint64_t parent_bytes = 0;   // database size of the installation above
};

// The buttons of the window, numbered as shown.
enum class SubfolderChoice : int {
  kStop = 1,      // "Interromper"
  kContinue = 2,  // "Continuar"; also closing the window
  kDontWarn = 3,  // "Não avise mais"
};

// Texts of the window, shown alike by every backend.
inline constexpr const char* kSubfolderTitle = "Atenção";
inline constexpr const char* kSubfolderPrompts[] = {
    "Aparentemente esse sistema foi reinstalado incorretamente numa subpasta, dentro da pasta "
    "onde havia sido instalado anteriormente.",
    "Se isso realmente aconteceu, as informações da instalação anterior não serão levadas para "
    "esta instalação e permanecerão sem uso naquela pasta.",
    "Analise abaixo as pastas dessa instalação e a pasta superior e, em chegando à conclusão de "
    "que realmente esta instalação foi feita na pasta incorreta, desinstale-a agora mesmo e "
    "reinstale o sistema novamente, na pasta correta.",
    "Preste atenção ao fato de que as informações registradas na base de dados dessa "
    "instalação, se houverem, também não serão exportadas para a pasta de nível superior no "
    "caso de você decidir por reinstalar o sistema.",
    "Portanto, qualquer que seja a sua decisão, faça-a com cautela.",
};
inline constexpr const char* kSubfolderCurrentGroup = "Instalação atual";
inline constexpr const char* kSubfolderParentGroup = "Instalação no nível superior (anterior)";
// Buttons left to right with their tips, in SubfolderChoice order.
inline constexpr const char* kSubfolderButtons[] = {"Interromper", "Continuar",
                                                     "Não avise mais"};
inline constexpr const char* kSubfolderTips[] = {
    "Interrompe agora a execução desse sistema",
    "Continua a execução na instalação atual",
    "Continua a execução na instalação atual e não avisa mais",
};

class SubfolderWarningView {
 public:
  virtual ~SubfolderWarningView() = default;

  // Shows the window and returns the button chosen; the start-up waits for
  // it before it goes on.
  virtual SubfolderChoice Show(const SubfolderWarning& warning) = 0;
};

}  // namespace tabwarden
