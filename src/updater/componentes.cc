/*
 * Fetches a system's component list and its components into a staging folder, checking signatures
 * and SHA-256 digests when parametros_.exige_assinatura is set. ObtemListaComponentes must run
 * first: it fills qfile_ through CarregaLista and InterpretaLista. BaixaComponentes then walks
 * qfile_ and takes each component from staging, from the installed copy, or from a zip fetched per
 * mirror by FromArchive and checked by Extract. BaixaArquivoVersao fetches one versioned file
 * through a control file, two caches and the mirrors. Mirrors are tried in the client's order, and
 * every download goes through downloader_ with a byte cap.
 */
#include "updater/componentes.h"


#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/clock.h"
#include "platform/digest.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/system_info.h"
#include "text/case.h"
#include "text/clip.h"
#include "text/fields.h"
#include "protocol/elemento_xml.h"
#include "updater/assinatura_lista.h"
#include "updater/componentes_textos.h"
#include "updater/versao_propria.h"

namespace updater {

namespace {

namespace t = componentes_textos;

constexpr const char* kApp = "{app}";
constexpr const char* kReleasePath = "/autoupdate/system/release/";
constexpr int kTempLow = 1000;
constexpr int kTempHigh = 9999;
constexpr std::size_t kNameSize = 200;
constexpr std::size_t kVersionSize = 40;
constexpr const char* kControlSection = "Download";
constexpr const char* kControlKey = "Versao";
constexpr const char* kControlDefault = "xx";

// The UTC second of the file's last write; false when it does not exist.
bool ModifiedUtc(std::string_view path, std::int64_t* seconds) {
  platform::FileInfo info;
  // A missing file yields false, so DataArquivo and HoraArquivo then return 0.
  if (!platform::GetFileInfo(path, &info).ok()) return false;
  *seconds = info.modified_utc;
  return true;
}

// A file name that stays a file name: no folder levels, no "..".
bool PlainFileName(std::string_view name) {
  // For example, "sub/a.dll" is refused, and InterpretaLista skips its entry.
  return name.find_first_of("/\\") == std::string_view::npos && name != "." && name != "..";
}

// A base address without the "/" its end may carry, so that the release
// path does not double it.
std::string Base(std::string_view link) {
  std::string base(text::Clip(link));
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string Percent(int count, std::size_t total) {
  // The percentage is integer and rounded down, so 2 of 3 gives "66%". It is only called inside
  // the loop over qfile_, so total is at least 1.
  return std::to_string(static_cast<long long>(count) * 100 / static_cast<long long>(total)) + "%";
}

std::string Padded(int n) {
  char buffer[16];
  // For example, 7 becomes "007". Values above 999 keep all their digits.
  std::snprintf(buffer, sizeof buffer, "%03d", n);
  return buffer;
}

}  // namespace

std::int64_t TamanhoArquivo(std::string_view path) {
  std::string file(path);
  // With a wildcard, the size of the first match in listing order is used. No match gives 0.
  if (file.find_first_of("*?") != std::string::npos) {
    std::vector<platform::DirEntry> matches;
    const std::string folder = platform::ParentFolder(file);
    if (!platform::ListDirectory(folder.empty() ? platform::CurrentDirectory() : folder,
                                 platform::FileName(file), platform::ListWhat::kFilesOnly, &matches)
             .ok() ||
        matches.empty()) {
      return 0;
    }
    file = platform::JoinPath(folder, matches.front().name);
  }
  platform::FileInfo info;
  // A missing file or a directory gives 0, which fails every minimum-size check of the callers.
  if (!platform::GetFileInfo(file, &info).ok() || info.is_directory) return 0;
  return static_cast<std::int64_t>(info.size);
}

std::int32_t DataArquivo(std::string_view path) {
  std::int64_t seconds = 0;
  if (!ModifiedUtc(path, &seconds)) return 0;
  return platform::UtcDayAndTime(seconds).day;
}

std::int32_t HoraArquivo(std::string_view path) {
  std::int64_t seconds = 0;
  if (!ModifiedUtc(path, &seconds)) return 0;
  return platform::UtcDayAndTime(seconds).time;
}

DestinoLista ClassificaDestino(std::string_view destdir) {
  const std::string_view dir = text::Apara(destdir);
  // A destdir without "{app}" names a fixed folder, and InterpretaLista skips it. A destdir with
  // "{app}" anywhere but its start is invalid.
  if (dir.find(kApp) == std::string_view::npos) return DestinoLista::kSemApp;
  if (!dir.starts_with(kApp)) return DestinoLista::kInvalido;
  std::string_view resto = dir.substr(std::string_view(kApp).size());
  // For example, "{app}x" is invalid, while "{app}" alone or "{app}\bin" go on to the per-segment
  // check.
  if (!resto.empty() && resto.front() != '\\' && resto.front() != '/') {
    return DestinoLista::kInvalido;
  }
  // Folder names only: nothing that climbs out, names a drive or an
  // address, or would be read as a mask.
  constexpr std::string_view kProibidos = ":?#%*\"<>|{}";
  // Each segment between separators is checked. Empty segments, as in "{app}\\bin", pass.
  while (!resto.empty()) {
    const std::size_t fim = resto.find_first_of("/\\");
    const std::string_view nome = resto.substr(0, fim);
    resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim + 1);
    const std::string_view aparado = text::Apara(nome);
    // Segments are trimmed first, so " .. " is refused as well.
    if (aparado == "." || aparado == "..") return DestinoLista::kInvalido;
    for (const char c : nome) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7f || kProibidos.find(c) != std::string_view::npos) {
        return DestinoLista::kInvalido;
      }
    }
  }
  return DestinoLista::kValido;
}

std::string DestinationFolder(std::string_view destdir, std::string_view root) {
  // A destdir that is not valid yields an empty folder.
  if (ClassificaDestino(destdir) != DestinoLista::kValido) return "";
  std::string folder(text::Clip(root));
  // It is trimmed as in ClassificaDestino, so the "{app}" prefix is cut at the same place.
  std::string_view resto = text::Apara(destdir).substr(std::string_view(kApp).size());
  while (!resto.empty()) {
    const std::size_t fim = resto.find_first_of("/\\");
    const std::string_view nome = resto.substr(0, fim);
    resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim + 1);
    // For example, "{app}\bin\" with root "C:/sys" gives "C:/sys/bin": empty segments are dropped
    // and separators are normalised to "/".
    if (!nome.empty()) folder += "/" + std::string(nome);
  }
  return platform::WithoutTrailingSeparators(folder);
}

Componentes::Componentes(const ParametrosSkyfetch& parametros, runtime::Utilitario& util,
                         platform::Clock& clock, UpdateServiceClient& client,
                         ZipExtractor& extractor, SessionStatus& status)
    : parametros_(parametros),
      util_(util),
      client_(client),
      extractor_(extractor),
      status_(status),
      downloader_(util, clock) {
  // The downloader gets the status sink and the service's CA before any download.
  downloader_.set_status(&status_);
  downloader_.set_ca(client.settings().ca_pem);
}

std::uint64_t LimiteComponente(std::int64_t tamanho_listado) {
  // No listed size means the global cap applies. Otherwise the cap is the size plus 1/16 plus 64
  // KiB, capped by the global ceiling: for example, 160000 gives 160000 + 10000 + 65536 = 235536.
  if (tamanho_listado <= 0) return kTetoArquivo;
  const auto listado = static_cast<std::uint64_t>(tamanho_listado);
  return std::min(kTetoArquivo, listado + listado / 16 + (std::uint64_t{64} << 10));
}

bool Componentes::BaixaUrl(std::string_view address, std::string_view file,
                           std::uint64_t max_bytes) {
  return downloader_.BaixaUrl(address, file, max_bytes);
}

std::string Componentes::ReleaseFolder(const Qmirror& mirror, const Qsys& qsys) const {
  return Base(mirror.link) + kReleasePath + std::string(text::Clip(qsys.label)) + "/" +
         std::to_string(qsys.versao_www) + "/" + std::to_string(qsys.release_www) + "/" +
         std::to_string(qsys.compilacao_www);
}

void Componentes::ObtemListaComponentes(Qsys& qsys) {
  // 1.
  qsys.xml_info_local =
      platform::JoinPath(text::Clip(qsys.pasta_versao_local), text::Clip(qsys.xml_info));
  // 2. A list already staged (verified again: the staging folder is shared).
  if (util_.ExisteArquivo(qsys.xml_info_local) &&
      TamanhoArquivo(qsys.xml_info_local) >= kMinimumList && CarregaLista(qsys)) {
    // Without signatures, a staged list is kept even when it names no component. With signatures,
    // an empty result falls through to a fresh fetch.
    if (!qfile_.empty() || !parametros_.exige_assinatura) return;
  }
  // 3. The servers in order; with keys, the signature first (it is
  // published before the list).
  qfile_.clear();
  // The list and its signature are removed before any fetch, so a failed download cannot leave an
  // older file to be loaded later.
  DescartaLista(qsys);
  const bool assinadas = parametros_.exige_assinatura;
  for (const Qmirror& mirror : client_.QMIRROR()) {
    qsys.xml_info_remoto = ReleaseFolder(mirror, qsys) + "/" + std::string(text::Clip(qsys.xml_info));
    status_.MostraStatus(t::kConsultandoComponentes + std::string(text::Clip(qsys.label)) +
                         t::kReticencias);
    // With keys, a mirror whose signature cannot be fetched is skipped without fetching its list.
    if (assinadas && !BaixaUrl(qsys.xml_info_remoto + kExtensaoAssinatura,
                               qsys.xml_info_local + kExtensaoAssinatura,
                               platform::minisign::kMaxSignatureFileBytes)) {
      util_.AnotaLog(t::kLogListaRecusada + qsys.xml_info_remoto + ": " +
                     t::kSemAssinatura + qsys.xml_info_remoto + kExtensaoAssinatura +
                     ")",
                           client_.log());
      DescartaLista(qsys);
      continue;
    }
    // A fetched list must exceed kMinimumList, load, and name at least one component. Otherwise it
    // is discarded and the next mirror is tried. If every mirror fails, qfile_ ends empty.
    if (BaixaUrl(qsys.xml_info_remoto, qsys.xml_info_local, kTetoLista) &&
        TamanhoArquivo(qsys.xml_info_local) > kMinimumList && CarregaLista(qsys) &&
        !qfile_.empty()) {
      return;
    }
    DescartaLista(qsys);
  }
}

std::string Componentes::MotivoRecusa(const std::string& arquivo, const std::string& dados,
                                      const std::string& comentario) const {
  const std::string arquivo_assinatura = arquivo + kExtensaoAssinatura;
  std::string assinatura;
  // The callers take an empty result as acceptance and any other text as the reason for refusal.
  if (!util_.ExisteArquivo(arquivo_assinatura)) {
    return t::kSemAssinatura + arquivo_assinatura + ")";
  }
  // The size is checked before reading, so an oversized signature file is never loaded.
  if (TamanhoArquivo(arquivo_assinatura) >
          static_cast<std::int64_t>(platform::minisign::kMaxSignatureFileBytes) ||
      !platform::ReadFile(arquivo_assinatura, &assinatura).ok()) {
    return "assinatura ilegível: " + arquivo_assinatura;
  }
  return VerificaAssinatura(dados, assinatura, comentario, parametros_.chaves_confiaveis);
}

void Componentes::LeListaVerificada(const Qsys& qsys) {
  // A refused list leaves no component: the caller then finds none.
  if (!CarregaLista(qsys, /*registra_aceita=*/false)) qfile_.clear();
}

bool Componentes::CarregaLista(const Qsys& qsys, bool registra_aceita) {
  qfile_.clear();
  const std::string lista = util_.ExpandePastas(qsys.xml_info_local);
  // Read once: the bytes verified are the bytes used, so a list another
  // computer puts into the shared staging folder meanwhile is never taken
  // on the strength of the one verified before it.
  std::string dados;
  std::string motivo;
  // A list above kTetoLista is refused unread.
  if (TamanhoArquivo(lista) > static_cast<std::int64_t>(kTetoLista) ||
      !platform::ReadFile(lista, &dados).ok()) {
    motivo = "lista ilegível: " + lista;
  } else if (!parametros_.exige_assinatura) {
    InterpretaLista(qsys, dados);
    return true;
  } else {
    motivo = MotivoRecusa(lista, dados,
                          ComentarioConfiavel(text::Clip(qsys.label), qsys.versao_www,
                                              qsys.release_www, qsys.compilacao_www));
  }
  if (motivo.empty()) {
    InterpretaLista(qsys, dados);
    // Signed is not enough: every component must be bound to its digest.
    for (const Qfile& f : qfile_) {
      if (f.sha256.empty()) {
        motivo = t::kSemSha256 + std::string(text::Clip(f.name));
        break;
      }
    }
  }
  if (motivo.empty()) {
    if (registra_aceita) util_.AnotaLog(t::kLogListaVerificada + lista, client_.log());
    return true;
  }
  // A refused list leaves qfile_ empty, whatever parsing already added.
  qfile_.clear();
  util_.AnotaLog(t::kLogListaRecusada + lista + ": " + motivo, client_.log());
  return false;
}

bool Componentes::ArquivoProprioConfiavel(const std::string& arquivo,
                                          const std::string& comentario) {
  if (!parametros_.exige_assinatura) return true;
  std::string dados;
  // The comment ties the signature to this name and version, so a signature for another file or
  // version does not verify.
  const std::string motivo =
      TamanhoArquivo(arquivo) > static_cast<std::int64_t>(kTetoArquivo) ||
              !platform::ReadFile(arquivo, &dados).ok()
          ? "arquivo ilegível: " + arquivo
          : MotivoRecusa(arquivo, dados, comentario);
  if (motivo.empty()) return true;
  util_.AnotaLog(t::kLogArquivoRecusado + arquivo + ": " + motivo, client_.log());
  return false;
}

void Componentes::DescartaLista(const Qsys& qsys) {
  // The signature goes with the list, so a later list is never paired with a leftover signature.
  util_.DescartaArquivo(qsys.xml_info_local);
  util_.DescartaArquivo(qsys.xml_info_local + kExtensaoAssinatura);
}

void Componentes::LeListaComponentes(const Qsys& qsys) {
  // 1.
  qfile_.clear();
  std::string raw;
  // It reads the staged list again and parses it without any signature check.
  if (!platform::ReadFile(util_.ExpandePastas(qsys.xml_info_local), &raw).ok()) return;
  InterpretaLista(qsys, raw);
}

void Componentes::InterpretaLista(const Qsys& qsys, const std::string& raw) {
  qfile_.clear();
  const std::string contents = platform::TextAsUtf8(raw);
  // 2.
  if (contents.find("<autoupdate>") == std::string::npos ||
      contents.find("</autoupdate>") == std::string::npos) {
    return;
  }
  // 3.
  const std::string staging(text::Clip(qsys.pasta_versao_local));
  for (const std::string& whole : protocol::XmlBlocks(contents, "file")) {
    const std::string_view block = text::Corta(whole, kBlockLimit);
    Qfile f;
    f.name = std::string(text::Corta(protocol::ElementoXml(block, "name"), kNameSize));
    f.destdir = std::string(text::Corta(protocol::ElementoXml(block, "destdir"), kNameSize));
    f.version = std::string(text::Corta(protocol::ElementoXml(block, "version"), kVersionSize));
    f.date = static_cast<std::int32_t>(protocol::NumeroXml(protocol::ElementoXml(block, "date")));
    f.time = static_cast<std::int32_t>(protocol::NumeroXml(protocol::ElementoXml(block, "time")));
    f.size = protocol::NumeroXml(protocol::ElementoXml(block, "size"));
    // The digest is trimmed and lower-cased before it is stored.
    f.sha256 = text::Minusculas(text::Apara(protocol::ElementoXml(block, "sha256")));
    const std::string name(text::Clip(f.name));
    // Entries with an empty name or destdir, or a name with folder parts, are skipped silently.
    if (text::Apara(name).empty() || text::Apara(f.destdir).empty() || !PlainFileName(name)) {
      continue;
    }
    const DestinoLista destino = ClassificaDestino(f.destdir);
    if (destino == DestinoLista::kSemApp) continue;  // a fixed folder: not the system's
    if (destino == DestinoLista::kInvalido) {
      // A list that would place a file elsewhere is not partly trusted.
      util_.AnotaLog(t::kLogDestinoRecusado + name + " <destdir>" + f.destdir +
                     "</destdir> " + std::string(text::Clip(qsys.xml_info_local)),
                     client_.log());
      // One invalid destdir also drops every entry read before it.
      qfile_.clear();
      return;
    }
    const std::string folder = DestinationFolder(f.destdir, staging);
    f.full_name = platform::JoinPath(folder, name);
    // The whole path is lower-cased. For example, "C:/Sys/App.dll" becomes "c:/sys/app.dll.zip".
    f.full_name_zip = text::Minusculas(f.full_name) + ".zip";
    qfile_.push_back(std::move(f));
  }
}

bool Componentes::Usable(const Qfile& f, const std::string& path) {
  if (!util_.ExisteArquivo(path)) return false;
  // With a digest, only an exact match counts. Without one, the file must be at least 95% of the
  // listed size: for example, listed 1000 needs 950 bytes.
  if (!f.sha256.empty()) return platform::FileSha256Hex(path) == f.sha256;
  return TamanhoArquivo(path) >= f.size * 95 / 100;
}

Componentes::Extraction Componentes::Extract(const Qfile& f) {
  if (f.sha256.empty()) {
    // Without a digest, the archive is extracted in place and must report exactly 1.
    if (extractor_.Descompacta(f.full_name_zip, LimiteComponente(f.size)) != 1) {
      return Extraction::kFailed;
    }
    util_.DescartaArquivo(f.full_name_zip);
    return Extraction::kStaged;
  }
  // With a digest the file is checked before it takes the component's
  // place: a folder of its own beside it receives the extraction.
  const std::string check = platform::JoinPath(platform::ParentFolder(f.full_name),
                                               "~check-" + platform::FileName(f.full_name));
  // A check folder left by an earlier run is removed before extracting.
  if (util_.ExisteArquivo(check)) RemovePastaTudo(util_, check);
  if (!util_.CriaCaminho(check)) return Extraction::kFailed;
  Extraction result = Extraction::kFailed;
  std::vector<platform::DirEntry> files;
  if (extractor_.DescompactaPara(f.full_name_zip, check, LimiteComponente(f.size)) == 1 &&
      platform::ListDirectory(check, "*", platform::ListWhat::kFilesOnly, &files).ok() &&
      files.size() == 1) {
    const std::string extracted = platform::JoinPath(check, files.front().name);
    if (platform::FileSha256Hex(extracted) != f.sha256) {
      // kWrongDigest is kept apart so that FromArchive can try the next mirror.
      result = Extraction::kWrongDigest;
    } else if (MoveArquivo(util_, extracted, f.full_name)) {
      result = Extraction::kStaged;
    }
  }
  // The check folder is removed in every outcome. The zip is kept unless the component was staged.
  RemovePastaTudo(util_, check);
  if (result == Extraction::kStaged) util_.DescartaArquivo(f.full_name_zip);
  return result;
}

bool Componentes::FromArchive(const Qfile& f, const Qsys& qsys) {
  // An archive left by an earlier run is used first. The extraction checks
  // every entry through its CRC as it writes it, so a zip test before it
  // would only read the archive once more; an archive that does not extract
  // is fetched again, as one that fails the test would be.
  if (util_.ExisteArquivo(f.full_name_zip) && Extract(f) == Extraction::kStaged) return true;
  // A leftover zip that did not extract is removed before fetching again.
  util_.DescartaArquivo(f.full_name_zip);
  // The component's folder as the list writes it; the archive's lower-case
  // path then finds it.
  util_.GaranteCaminho(platform::ParentFolder(f.full_name));
  // Downloads land in "tmp" under the original folder and are moved into place only after passing
  // the size check.
  const std::string temp_folder = platform::JoinPath(parametros_.pasta_original, "tmp");
  util_.GaranteCaminho(temp_folder);
  const std::string name(text::Clip(f.name));
  for (const Qmirror& mirror : client_.QMIRROR()) {
    const std::string address = DestinationFolder(f.destdir, ReleaseFolder(mirror, qsys)) + "/" +
                                text::Minusculas(name) + ".zip";
    std::string temp = "tmp";
    // The name is "tmp" plus four random numbers from 1000 to 9999 joined by "_", for example
    // "tmp1234_5678_9012_3456.zip".
    for (int i = 0; i < 4; ++i) {
      temp += (i == 0 ? "" : "_") + std::to_string(platform::RandomInt(kTempLow, kTempHigh));
    }
    temp = platform::JoinPath(temp_folder, temp + ".zip");
    status_.MostraStatus(t::kBaixando + name + t::kReticencias);
    // The download of a ".zip" has passed the zip test already.
    if (BaixaUrl(address, temp, LimiteComponente(f.size)) && TamanhoArquivo(temp) > kMinimumArchive &&
        MoveArquivo(util_, temp, f.full_name_zip)) {
      const Extraction done = Extract(f);
      if (done == Extraction::kStaged) return true;
      // kFailed ends the whole attempt, with no further mirrors.
      if (done == Extraction::kFailed) return false;
      // This server's file is not the listed one: the next server's may be.
      util_.DescartaArquivo(f.full_name_zip);
      continue;
    }
    // Reached when the download, size check or move failed; the temp file is removed and the next
    // mirror is tried.
    util_.DescartaArquivo(temp);
  }
  return false;
}

int Componentes::BaixaComponentes(const Qsys& qsys) {
  int count = 0;
  for (const Qfile& f : qfile_) {
    // The installed copy sits under the same destdir, below pasta_original.
    const std::string installed =
        platform::JoinPath(DestinationFolder(f.destdir, parametros_.pasta_original),
                           text::Clip(f.name));
    if (Usable(f, f.full_name)) {
      // 1. Staged already.
      ++count;
    } else if (Usable(f, installed) && DataArquivo(installed) == f.date &&
               HoraArquivo(installed) == f.time && util_.CopiaArquivo(installed, f.full_name)) {
      // 2. The installed file is this component.
      ++count;
    } else if (FromArchive(f, qsys)) {
      // 3, 4.
      ++count;
    }
    // 5.
    status_.AdicionaStatus(Percent(count, qfile_.size()), false);
  }
  // This is the number of components now present in staging.
  return count;
}

bool Componentes::BaixaArquivoVersao(std::string_view name, int versao, int release,
                                     int compilacao, std::string* target_out) {
  const std::string file(text::Clip(name));
  const std::string version = VersaoTexto(versao, release, compilacao);
  // For example, 1, 2, 30 gives "001.002.030", which names the cache folder of this version.
  const std::string padded = Padded(versao) + "." + Padded(release) + "." + Padded(compilacao);
  const std::string target = platform::JoinPath(parametros_.PastaAtualizacao(), file);
  const std::string control = target + ".ctr";
  const std::string cache = "tmp/updates/" + file + ".inf/" + padded + "/" + file;
  const std::string system_cache = platform::JoinPath(parametros_.pasta_original, cache);
  const std::string config_cache = platform::JoinPath(parametros_.pasta_configuracao, cache);
  // target_out is set even when the fetch fails.
  if (target_out != nullptr) *target_out = target;

  // With trusted keys, each way of making the file present must also bring
  // its signature for this name and version; a copy that does not verify
  // is dropped and the next way tried.
  const std::string comentario = ComentarioConfiavel(file, versao, release, compilacao);
  const std::string sig = kExtensaoAssinatura;
  const bool assinado = parametros_.exige_assinatura;
  const auto copia = [&](const std::string& de, const std::string& para) {
    // With keys, a copy succeeds only if the signature file is copied along with it.
    return util_.CopiaArquivo(de, para) &&
           (!assinado || util_.CopiaArquivo(de + sig, para + sig));
  };
  const auto descarta = [&](const std::string& arquivo) {
    util_.DescartaArquivo(arquivo);
    util_.DescartaArquivo(arquivo + sig);
  };
  // Steps a to e repeat for each mirror, so the local sources are rechecked before every download.
  for (const Qmirror& mirror : client_.QMIRROR()) {
    std::string address(text::Clip(mirror.link));
    if (address.empty() || address.back() != '/') address += "/";
    address += file;
    // a. Fetched before, this version.
    if (util_.ExisteArquivo(target) && util_.ExisteArquivo(control) &&
        platform::IniRead(control, kControlSection, kControlKey, kControlDefault) == version) {
      if (ArquivoProprioConfiavel(target, comentario)) return true;
      descarta(target);
    }
    // b, c. A cache of this version.
    if (util_.ExisteArquivo(system_cache) && copia(system_cache, target)) {
      if (ArquivoProprioConfiavel(target, comentario)) return true;
      descarta(target);
      // A cache copy that fails verification is removed with the target, so it is not offered
      // again.
      descarta(system_cache);
    }
    // The configuration cache also refills the system cache for later runs.
    if (util_.ExisteArquivo(config_cache) && copia(config_cache, system_cache) &&
        copia(config_cache, target)) {
      if (ArquivoProprioConfiavel(target, comentario)) return true;
      descarta(target);
      descarta(system_cache);
      descarta(config_cache);
    }
    // d.
    descarta(target);
    // With keys, the signature is fetched before the file. The file must exceed kMinimumOwnFile
    // and then verify.
    if ((!assinado ||
         BaixaUrl(address + sig, target + sig, platform::minisign::kMaxSignatureFileBytes)) &&
        BaixaUrl(address, target, kTetoArquivo) && TamanhoArquivo(target) > kMinimumOwnFile &&
        ArquivoProprioConfiavel(target, comentario)) {
      // The caches only spare the next run a download.
      (void)copia(target, system_cache);
      (void)copia(target, config_cache);
      // Without the control file the caches still serve the next run.
      (void)platform::IniWrite(control, kControlSection, kControlKey, version, util_.env().files);
      return true;
    }
    // e.
    descarta(target);
  }
  // Reached after every mirror failed, or at once when there are no mirrors.
  return false;
}

}  // namespace updater
