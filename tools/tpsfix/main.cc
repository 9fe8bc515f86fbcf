// tpsfix: the table tool. See tpsfix --help.
#include <iostream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"
#include "tpsfix/comandos.h"

int main(int argc, char** argv) {
  // The first entry is the program itself and is dropped.
  const std::vector<std::string> chamada = platform::ProgramArguments(argc, argv);
  const std::vector<std::string> argumentos(chamada.begin() + 1, chamada.end());
  platform::RealEnv machine;
  // The status Executa returns becomes the exit status.
  return tpsfix::Executa(argumentos, std::cout, std::cerr, machine.env());
}
