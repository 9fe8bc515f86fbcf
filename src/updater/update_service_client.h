// Skyfetch's side of the update service: the version query (one POST whose
// answer names the latest version of every system and the download servers),
// the reading and checking of the answer into QVERSAO and QMIRROR, the
// session step that needs a server, and the local answer used when a staged
// release is installed without asking the service.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "updater/http_client.h"
#include "updater/session_status.h"

namespace updater {

// The latest version of one system, as the service names it.
struct Qversao {
  std::string label;            // compared with Qsys::label
  std::int32_t versao = 0;
  std::int32_t release = 0;
  std::int32_t compilacao = 0;
  std::string tipo_atualizacao; // one character, as the service states it; "I" for a local answer
  std::string instalador;       // not filled from the answer
  std::string link_dropbox;     // not filled
};

// A download server usable now.
struct Qmirror {
  std::string link;             // base address; release paths are appended to it
  std::int32_t valor = 0;       // sort key: the maker's own servers last, the others shuffled
  std::int32_t hora_inicial = 0;  // time value; 0 = none
  std::int32_t hora_final = 0;
};

// Where the service is and which servers are the maker's own.
struct ServiceSettings {
  std::string base_address = "http://127.0.0.1:8650";
  std::string maker_domain = "corvane.com.br";
  // The certificate file (PEM) trusted for HTTPS besides the system's store,
  // and its certificates joined to the system's bundle; none when not given.
  std::string ca_file;
  std::shared_ptr<const std::string> ca_pem;
  std::string ca_error;  // why the certificate file was not taken; "" when it was
};

// The most a certificate file may hold.
inline constexpr std::uint64_t kMaxCaFileBytes = 1 << 20;

// The environment's SKYFETCH_SERVICO and SKYFETCH_DOMINIO, else "skyfetch.ini"
// in the system folder ([Servico] Endereco, Dominio), else the defaults; each
// value on its own. A trailing "/" of the address is dropped. The extra
// certificates: SKYFETCH_CA, else [Servico] CA.
ServiceSettings ReadServiceSettings(const std::string& system_folder);

class UpdateServiceClient {
 public:
  // Tunables of the exchange.
  static constexpr std::int64_t kConnectTimeoutMs = 12000;
  static constexpr std::int64_t kInactivitySeconds = 90;
  // The query's window gives up this long after it opened.
  static constexpr std::int64_t kQueryLimitMs = 300000;
  static constexpr std::size_t kPageLimit = 5000;
  static constexpr std::int32_t kMakerValue = 199999;

  // log is the number of the "Autoupdate" log; manual is sent to the service.
  UpdateServiceClient(const runtime::Globais& glo, runtime::Utilitario& util,
                      platform::Clock& clock, ServiceSettings settings, int log, bool manual);

  // The number of the "Autoupdate" log, for the steps that use this client.
  int log() const { return log_; }

  // One query for label and version: sends it, waits for the page (the event
  // loop keeps running) or for the query's time limit, and reads the page.
  // Whether the answer counts; the reason is in the last error when not.
  bool ConsultaVersaoSistemas(std::string_view label, std::string_view versao);
  // Empties QVERSAO, forms the check values, the address and the body, and
  // starts the POST. False when the client could not even start it.
  bool MontaRequisicao(std::string_view label, std::string_view versao);
  // Reads a received page (status line, headers, body) into QVERSAO and
  // QMIRROR and sets the result; an answer without body is fetched again
  // under the name its "Content-Description:" header gives.
  void ProcessaResposta(std::string page);
  // The session step that needs a download server: true in local mode or
  // when QMIRROR has one; otherwise shows why and marks the failure.
  bool VerificaServidores(SessionStatus& status, bool local_mode);
  // Fills QVERSAO from a staging folder's component list file
  // (local + "/i" + sul + ".xml"): one entry for sul; none when the file is missing.
  void ReadLocalAnswer(std::string_view local, std::string_view sul);

  // Downloader::BaixaUrl, without progress shown; an answer is a small page.
  static constexpr std::uint64_t kIndirectAnswerLimit = 1 << 20;
  bool BaixaUrl(std::string_view address, std::string_view file);

  const std::vector<Qversao>& QVERSAO() const { return qversao_; }
  const std::vector<Qmirror>& QMIRROR() const { return qmirror_; }
  bool resultado() const { return resultado_; }
  // What was sent last, for the log and the tests.
  const std::string& request_address() const { return address_; }
  const std::string& request_body() const { return body_; }
  const ServiceSettings& settings() const { return settings_; }

  // A fixed seed for the mirrors' order (tests).
  void SeedRandom(std::uint32_t seed) { random_.seed(seed); }

 private:
  void ReadSystems(const std::string& page);
  void ReadServers(const std::string& page);
  std::string TempFolder() const;
  void Log(const std::string& text);

  const runtime::Globais& glo_;
  runtime::Utilitario& util_;
  platform::Clock& clock_;
  ServiceSettings settings_;
  int log_;
  bool manual_;
  std::vector<Qversao> qversao_;
  std::vector<Qmirror> qmirror_;
  std::string check_code_;
  std::string expected_check_;
  std::string address_;
  std::string body_;
  bool resultado_ = false;
  std::mt19937 random_;
  std::unique_ptr<HttpTransfer> transfer_;  // the query out now
};

}  // namespace updater
