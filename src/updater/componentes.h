// Download and staging: the component list of a system version, and making
// every component present in the version's staging folder (reused when it
// is there, copied from the installed file when that is the same file, else
// downloaded as a zip from the download servers in their order); the small
// cached download of Skyfetch's own files; the file facts these decisions
// rest on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "runtime/utilitario.h"
#include "updater/arquivos_zip.h"
#include "updater/downloader.h"
#include "updater/parametros_skyfetch.h"
#include "updater/session_status.h"
#include "updater/sistemas_instalados.h"
#include "updater/update_service_client.h"

namespace updater {

// One component of the system version being fetched or installed, in the
// order of its list file.
struct Qfile {
  std::string name;           // file name of the component (at most 200 characters)
  std::int32_t date = 0;      // its modification date, UTC, as a day number
  std::int32_t time = 0;      // its modification time, UTC, as a time value in whole seconds
  std::int64_t size = 0;      // bytes
  std::string version;        // version text, kept, not compared (at most 40 characters)
  std::string destdir;        // destination as the list writes it: "{app}" or "{app}\sub"
  std::string full_name;      // staged path: destdir below the staging folder + name
  std::string full_name_zip;  // lower-case full_name + ".zip": the archive while it is fetched
  bool instalado = false;     // copied into the system folder by the install pass
  std::string sha256;         // lower-case hex SHA-256 of the file; "" when the list gives none
};

// Size in bytes of the file (the first match when path has "*" or "?");
// 0 when there is none.
std::int64_t TamanhoArquivo(std::string_view path);
// The file's last-write date in UTC as a day number; 0 when it does not exist.
std::int32_t DataArquivo(std::string_view path);
// The file's last-write time in UTC, whole seconds, as a time value; 0 when
// it does not exist.
std::int32_t HoraArquivo(std::string_view path);

// What a list's destdir names: "{app}" stands for the system's root and
// "\" (or "/") separates folder names below it.
enum class DestinoLista {
  kSemApp,    // no "{app}": a fixed folder, whose entry is ignored
  kValido,    // "{app}" alone or followed by folder names
  kInvalido,  // "{app}" elsewhere than at the start, or a name that climbs
              // out (".."), names a drive or an address, or holds a mask
};
DestinoLista ClassificaDestino(std::string_view destdir);
// The folder that a valid destdir names below root (a folder or an
// address); "" for any other destdir.
std::string DestinationFolder(std::string_view destdir, std::string_view root);

// The most a component's archive, and each file inside it, may have: the
// size the list gives with a small margin (a list's size and the archive's
// overhead need not match to the byte), or kTetoArquivo where the list
// gives none. Nothing a server sends is written beyond it.
inline constexpr std::uint64_t kTetoArquivo = std::uint64_t{2} << 30;
inline constexpr std::uint64_t kTetoLista = std::uint64_t{16} << 20;
std::uint64_t LimiteComponente(std::int64_t tamanho_listado);

class Componentes {
 public:
  // Smallest component list a server may give, and the smallest archive.
  static constexpr std::int64_t kMinimumList = 200;
  static constexpr std::int64_t kMinimumArchive = 50;
  static constexpr std::int64_t kMinimumOwnFile = 100;
  static constexpr std::size_t kBlockLimit = 1500;

  // parametros gives the system, configuration and update folders; client
  // the download servers (QMIRROR); status shows what is being fetched.
  Componentes(const ParametrosSkyfetch& parametros, runtime::Utilitario& util,
              platform::Clock& clock, UpdateServiceClient& client, ZipExtractor& extractor,
              SessionStatus& status);

  // Sets the entry's list path and fills QFILE from the list in its staging
  // folder when one of at least 200 bytes is there, else from the first
  // server that gives a list with components. With trusted keys a list
  // counts only when its signature file, from the same place, verifies (see
  // assinatura_lista.h) and every component has its sha256; a refused list
  // does not stay in the staging folder, and the log says why.
  void ObtemListaComponentes(Qsys& qsys);
  // Fills QFILE afresh from the entry's list file: only components with a
  // name and a destdir under "{app}" that does not climb out of it.
  void LeListaComponentes(const Qsys& qsys);
  // LeListaComponentes, but with trusted keys only when the list passes the
  // rule again (QFILE is left empty otherwise): the installing pass reads
  // the list anew, after the time it was verified.
  void LeListaVerificada(const Qsys& qsys);
  // Makes every QFILE component present in the staging folder and returns
  // how many are; the status column shows the share done after each one.
  int BaixaComponentes(const Qsys& qsys);
  // Downloader::BaixaUrl, showing progress.
  bool BaixaUrl(std::string_view address, std::string_view file, std::uint64_t max_bytes);
  // Skyfetch's own file name of version v.r.c into the update folder, from
  // its control file, the two caches or the servers in order; *target gets
  // the path. With trusted keys, only with its signature (name +
  // ".minisig", trusted comment "skyfetch <name> <v>.<r>.<c>") verified.
  // False when no server gave it.
  bool BaixaArquivoVersao(std::string_view name, int versao, int release, int compilacao,
                          std::string* target);

  std::vector<Qfile>& QFILE() { return qfile_; }
  const std::vector<Qfile>& QFILE() const { return qfile_; }

 private:
  enum class Extraction { kStaged, kWrongDigest, kFailed };

  // A staged or installed copy may stand for the component: its digest
  // when the list gives one, else at least 95 % of the size.
  bool Usable(const Qfile& f, const std::string& path);
  bool FromArchive(const Qfile& f, const Qsys& qsys);
  Extraction Extract(const Qfile& f);
  // Fills QFILE from the list at the entry's local path, read once. With
  // trusted keys only when those bytes, with the signature file beside
  // them, pass the rule; false (QFILE empty, the reason logged) when not.
  // Without keys: false only for a list that cannot be read.
  bool CarregaLista(const Qsys& qsys, bool registra_aceita = true);
  // Fills QFILE afresh from a list's bytes (LeListaComponentes' rules).
  void InterpretaLista(const Qsys& qsys, const std::string& raw);
  // Why dados, the bytes of the file at arquivo, with its signature file
  // beside it, are not what a trusted key signed with the trusted comment
  // comentario; "" when they are.
  std::string MotivoRecusa(const std::string& arquivo, const std::string& dados,
                           const std::string& comentario) const;
  // Skyfetch's own file: whether it passes the rule (the reason logged when
  // not); true without keys.
  bool ArquivoProprioConfiavel(const std::string& arquivo, const std::string& comentario);
  // Removes the entry's local list and its signature file.
  void DescartaLista(const Qsys& qsys);
  // A download server's folder of the entry's latest version.
  std::string ReleaseFolder(const Qmirror& mirror, const Qsys& qsys) const;

  const ParametrosSkyfetch& parametros_;
  runtime::Utilitario& util_;
  UpdateServiceClient& client_;
  ZipExtractor& extractor_;
  SessionStatus& status_;
  Downloader downloader_;
  std::vector<Qfile> qfile_;
};

}  // namespace updater
