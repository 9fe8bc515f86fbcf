// Work files the tool writes beside what it makes (a repair's new table, an
// export's CSV): the name of the output + a suffix + the process id, so that
// two runs never share one. A run removes its own on every path; a run that
// was killed cannot, so the next run into the same output removes those
// whose process is gone.
#pragma once

#include <string>
#include <string_view>

namespace tpsfix {

// Suffix of a table being built before it takes its name (a repair's or an
// import's new table).
inline constexpr char kSufixoTabelaNova[] = ".tpsfix";

// saida + sufixo + the id of this process.
std::string NomeTrabalho(const std::string& saida, std::string_view sufixo);

// Removes a work file and the journal SQLite may have left beside it, also
// when the file is read-only (a copy of a read-only file is).
void RemoveTrabalho(const std::string& caminho);

// Removes the files named saida + sufixo + a process id (+ anything after
// it: a journal, the engine's own temporary name) whose process no longer
// runs on this computer. Files of a process id that runs here, or that some
// process still holds open (a run on another computer of the shared folder,
// whose id means nothing here), are kept.
void RemoveSobras(const std::string& saida, std::string_view sufixo);

// Gives the work file destino's name only while no file has it (a rename
// would replace a file made meanwhile by another program). False with *existe
// when the name was taken, with *erro otherwise.
bool ColocaNoLugar(const std::string& trabalho, const std::string& destino, bool* existe,
                   std::string* erro);

}  // namespace tpsfix
