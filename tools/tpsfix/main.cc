// tpsfix: the table tool. See tpsfix --help.
#include <iostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tpsfix/comandos.h"

int main(int argc, char** argv) {
  const std::vector<std::string> argumentos(argv + 1, argv + argc);
  platform::SystemClock relogio;
  return tpsfix::Executa(argumentos, std::cout, std::cerr, relogio);
}
