// The family's command line: name=value parameters separated by blanks
// (names without regard to letter case, values optionally in double quotes),
// "/" switches and the first positional parameter, a document file.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

// Orders parameter names without regard to letter case.
struct MenorSemCaixa {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};
// Command-line parameters by name ("pc" and "PC" are one parameter).
using ParametrosLinha = std::map<std::string, std::string, MenorSemCaixa>;

struct LinhaDeComando {
  ParametrosLinha parametros;  // the first occurrence of a name wins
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

// A parameter value in double quotes as the family writes it (pc="C:\a b"),
// given back whole by the started program's command-line split: a quote in
// the value and a trailing backslash ("C:\") are escaped so that neither
// ends the value early.
std::string ValorEntreAspas(std::string_view valor);

// From the arguments the program was started with (without the program).
LinhaDeComando LeLinhaDeComando(const std::vector<std::string>& argumentos);

}  // namespace runtime
