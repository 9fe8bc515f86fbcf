// Work files written beside a table file being made (a salvage's or a load's
// new table, a copy of a file to read from, an export's text): the name of
// the output + a suffix + the process id, so that two runs never share one.
// A run removes its own on every path; a run that was killed cannot, so the
// next run into the same output removes those whose process is gone.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tables {

// Suffix of a table being built before it takes its name. The salvage and
// the table tool's load share it, so that each removes what a killed run of
// the other left; names already on disk carry it, so it stays as it is.
inline constexpr char kNewTableSuffix[] = ".tpsfix";

// output + suffix + the id of this process.
std::string WorkFileName(const std::string& output, std::string_view suffix);

// Removes a work file and the journal SQLite may have left beside it, also
// when the file is read-only (a copy of a read-only file is).
void RemoveWorkFile(const std::string& path, platform::FileSystem& fs);

// Removes the files named output + suffix + a process id (+ anything after
// it: a journal, the engine's own temporary name) whose process no longer
// runs on this computer. Files of a process id that runs here, or that some
// process still holds open (a run on another computer of the shared folder,
// whose id means nothing here), are kept.
void RemoveLeftoverWorkFiles(const std::string& output, std::string_view suffix,
                             platform::FileSystem& fs);

}  // namespace tables
