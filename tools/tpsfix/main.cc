// tpsfix: the table tool. See tpsfix --help.
#include <iostream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "tpsfix/comandos.h"

int main(int argc, char** argv) {
  const std::vector<std::string> argumentos(argv + 1, argv + argc);
  platform::RealEnv machine;
  return tpsfix::Executa(argumentos, std::cout, std::cerr, machine.env());
}
