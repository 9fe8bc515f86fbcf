// Work files of the table tool: a table built under a name of its own beside
// the file it is meant for (the file's name + ".tpsfix" + the process number)
// and put in place only whole. A run that was killed leaves its work file
// behind; the next run for the same file removes those whose process is gone.
#pragma once

#include <string>

#include "tpsfix/sobras.h"  // RemoveTrabalho

namespace tpsfix {

// destino + ".tpsfix" + this process's number.
std::string ArquivoTrabalho(const std::string& destino);

// Removes the work files for destino (and their journals) left by processes
// that are gone: the process number in the name runs no more here, and no
// program anywhere holds the file open (another computer's live run does).
void RemoveTrabalhosAbandonados(const std::string& destino);

// Gives the work file destino's name only while no file has it (a rename
// would replace a file made meanwhile by another program). False with *existe
// when the name was taken, with *erro otherwise.
bool ColocaNoLugar(const std::string& trabalho, const std::string& destino, bool* existe,
                   std::string* erro);

}  // namespace tpsfix
