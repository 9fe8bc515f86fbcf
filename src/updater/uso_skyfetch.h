// What "skyfetch --help" prints: the parameters, the settings it reads and
// its exit codes. Asked for, it is printed and nothing else is done: no
// folder is made, no log written.
#pragma once

#include <string>
#include <vector>

namespace updater {

// Whether the arguments ask for the usage ("--help", "-h", "/?", "-?").
bool PedeAjuda(const std::vector<std::string>& argumentos);
std::string TextoUso();

}  // namespace updater
