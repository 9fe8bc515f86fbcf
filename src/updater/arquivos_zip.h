// Component archives: the zip test, the extraction into a folder (the zip
// library first, 7-Zip's command-line program as the second way), and the
// file move and folder removal that the downloads use. Every operation
// reports through the utility's last error and never throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "runtime/globais.h"
#include "runtime/lancador.h"
#include "runtime/utilitario.h"

namespace updater {

// Whether the archive is a sound zip: its directory is consistent and every
// entry reads back through its CRC. An entry whose name is absolute or climbs
// with ".." makes the archive unsound as well, since it could only be meant
// to write outside its folder, and so does an entry that holds (or says it
// holds) more than max_entry bytes. False with the reason in the last error.
bool TestaZip(runtime::Utilitario& util, std::string_view archive, std::uint64_t max_entry);

// Moves source to destination: a rename when the destination does not exist,
// else a copy over it and the removal of the source (retried, as a file just
// closed by another program may still be held).
bool MoveArquivo(runtime::Utilitario& util, std::string_view source,
                 std::string_view destination);

// Removes folder with everything in it, without asking. The last error says
// why the folder itself could not be removed.
void RemovePastaTudo(runtime::Utilitario& util, std::string_view folder);

// Removes the extraction work folders in temp_folder whose process is gone
// (a killed run's half-extracted files); folders of running processes, and
// folders that do not say whose they are, stay.
void RemoveDeadWorkFolders(runtime::Utilitario& util, std::string_view temp_folder);

// Extraction of an archive's top-level files into a folder. Each extraction
// works in a fresh folder under the temp folder and moves what it got from
// there, so a half-done job never mixes with the destination's files.
class ZipExtractor {
 public:
  static constexpr int kLibraryAttempts = 3;
  static constexpr double kAttemptPause = 0.5;

  // glo gives the temp folder (the system's when blank) and the 7-Zip
  // component that the launcher starts.
  ZipExtractor(const runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock,
               runtime::Lancador& lancador);

  // DescompactaPara into the archive's own folder.
  int Descompacta(std::string_view archive, std::uint64_t max_entry);
  // Extracts the archive's top-level files into folder; files in sub-folders
  // of the archive are left out. No file is written past its entry's size,
  // and an archive with an entry of more than max_entry bytes extracts
  // nothing (nor is it handed to 7-Zip). Returns how many files arrived; 0
  // with the reason in the last error when the archive is missing.
  int DescompactaPara(std::string_view archive, std::string_view folder, std::uint64_t max_entry);

 private:
  // A new work folder, created; "" when it could not be made.
  std::string WorkFolder();
  bool limpou_pasta_temp_ = false;  // the dead runs' work folders went once
  // Moves every file (not folder) of work into folder; how many moved.
  int MoveFiles(const std::string& work, const std::string& folder);

  const runtime::Globais& glo_;
  runtime::Utilitario& util_;
  platform::Clock& clock_;
  runtime::Lancador& lancador_;
};

}  // namespace updater
