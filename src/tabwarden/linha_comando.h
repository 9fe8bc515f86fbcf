// Tabwarden's command line: name=value parameters (names without regard to
// letter case, values optionally in double quotes), "/" switches and the
// first positional parameter, a document file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "installation/instalacao.h"

namespace tabwarden {

struct LinhaDeComando {
  installation::ParametrosLinha parametros;  // the first occurrence of a name wins
  std::vector<std::string> chaves;     // switches without "/", as given
  std::string documento;               // first positional parameter; "" when none
  std::string texto;                   // the whole parameter text, to pass on
  bool ajuda = false;                  // "--help", "-h" or "/?" was given
  std::string opcao_desconhecida;      // first other "-..." option; "" when none

  // Value of a parameter; "" when absent.
  std::string Valor(std::string_view nome) const;
  // The value as a whole number; 0 when absent or not a number.
  int Numero(std::string_view nome) const;
  // Whether the switch "/" + nome was given (without regard to letter case).
  bool Chave(std::string_view nome) const;
};

// From the arguments the program was started with (without the program).
LinhaDeComando LeLinhaDeComando(const std::vector<std::string>& argumentos);

}  // namespace tabwarden
