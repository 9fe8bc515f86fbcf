#include "updater/update_service_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/system_info.h"
#include "platform/path.h"
#include "text/case.h"
#include "text/clip.h"
#include "text/fields.h"
#include "updater/downloader.h"
#include "protocol/elemento_xml.h"
#include "updater/atualizacao_textos.h"
#include "protocol/verificacao.h"

namespace updater {

namespace {

namespace t = textos;

constexpr const char* kQueryPath = "/webapi/autoupdate/mv/v1/req_getupdates.php";
constexpr const char* kResponsePath = "/webapi/response/";
constexpr const char* kClientOperation = "Post";
// Header that names an indirect answer, and the length of the name after it.
constexpr const char* kContentDescription = "content-description:";
constexpr std::size_t kIndirectNameOffset = 21;
constexpr std::size_t kIndirectNameLength = 23;
// How long one step of a wait gives the network and the event loop.
constexpr int kNetworkWaitMs = 5;
constexpr double kLoopPause = 0.01;
// Field sizes of the lists.
constexpr std::size_t kLabelSize = 30;
constexpr std::size_t kLinkSize = 400;

std::string Setting(const char* variable, const std::string& ini, const char* key,
                    const std::string& def) {
  if (std::string value = platform::GetEnv(variable); !value.empty()) return value;
  const std::string from_ini = platform::IniRead(ini, "Servico", key);
  return from_ini.empty() ? def : from_ini;
}

// "hh:mm:ss" (or "hh:mm") as a time value; 0 for a blank text, which is
// earlier than every time of day; kUnreadableTime for anything else
// ("25:61:00", "9h").
constexpr std::int32_t kUnreadableTime = -1;
std::int32_t ReadTime(std::string_view text) {
  text = text::Apara(text);
  if (text.empty()) return 0;
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (c == ':') {
      if (digits == 0 || ++count > 2) return kUnreadableTime;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 2) return kUnreadableTime;
      parts[count] = parts[count] * 10 + (c - '0');
    } else {
      return kUnreadableTime;
    }
  }
  if (digits == 0 || count < 1) return kUnreadableTime;
  const std::int32_t value = platform::TimeValue(parts[0], parts[1], parts[2]);
  return value == 0 ? kUnreadableTime : value;
}

// A file name without folders: no separator, not "." or "..".
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos;
}


}  // namespace

ServiceSettings ReadServiceSettings(const std::string& system_folder) {
  ServiceSettings settings;
  const std::string ini = platform::JoinPath(system_folder, "skyfetch.ini");
  settings.base_address = Setting("SKYFETCH_SERVICO", ini, "Endereco", settings.base_address);
  settings.maker_domain = Setting("SKYFETCH_DOMINIO", ini, "Dominio", settings.maker_domain);
  while (!settings.base_address.empty() && settings.base_address.back() == '/') {
    settings.base_address.pop_back();
  }
  settings.ca_file = Setting("SKYFETCH_CA", ini, "CA", "");
  if (!settings.ca_file.empty()) {
    std::string extra;
    std::string system;
    platform::FileInfo info;
    const platform::Status found = platform::GetFileInfo(settings.ca_file, &info);
    if (!found.ok() || !info.is_regular || info.size > kMaxCaFileBytes) {
      settings.ca_error = found.ok() ? "não é um arquivo de certificados" : found.text();
    } else if (const platform::Status read = platform::ReadFile(settings.ca_file, &extra);
               !read.ok()) {
      settings.ca_error = read.text();
    } else if (extra.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
      settings.ca_error = "nenhum certificado PEM no arquivo";
    } else {
      // Given to libcurl in place of the system's bundle file: both go. A
      // bundle that cannot be read leaves the added certificates alone, so
      // a server only the system vouches for is refused, never trusted.
      if (const char* bundle = curl_version_info(CURLVERSION_NOW)->cainfo) {
        if (!platform::ReadFile(bundle, &system).ok()) system.clear();
      }
      settings.ca_pem = std::make_shared<const std::string>(system + "\n" + extra);
    }
  }
  return settings;
}

UpdateServiceClient::UpdateServiceClient(const runtime::Globais& glo, runtime::Utilitario& util,
                                         platform::Clock& clock, ServiceSettings settings,
                                         int log, bool manual)
    : glo_(glo),
      util_(util),
      clock_(clock),
      settings_(std::move(settings)),
      log_(log),
      manual_(manual),
      random_(std::random_device{}()) {
  check_code_ = protocol::CheckCode(clock_.Today());
  expected_check_ = protocol::ExpectedCheckAnswer(check_code_, clock_.Today());
}

void UpdateServiceClient::Log(const std::string& text) { util_.AnotaLog(text, log_); }

std::string UpdateServiceClient::TempFolder() const {
  return glo_.PastaTemp.empty() ? platform::TempDirectory() : glo_.PastaTemp;
}

bool UpdateServiceClient::MontaRequisicao(std::string_view label, std::string_view versao) {
  qversao_.clear();
  const std::int32_t today = clock_.Today();
  check_code_ = protocol::CheckCode(today);
  expected_check_ = protocol::ExpectedCheckAnswer(check_code_, today);
  address_ = settings_.base_address + kQueryPath;
  body_ = "lb=" + text::Minusculas(text::Clip(label)) + "&lc=" + check_code_ +
          "&mn=" + (manual_ ? "1" : "0") + "&vi=" + std::string(versao);
  util_.DefineErro(t::kTimeout);

  HttpRequest request;
  request.url = address_;
  request.post = true;
  request.body = body_;
  request.headers = {"Content-Type: application/x-www-form-urlencoded", "Pragma: No-Cache",
                     "Cache-Control: No-Cache"};
  request.connect_timeout_ms = kConnectTimeoutMs;
  request.extra_ca_pem = settings_.ca_pem;
  request.inactivity_s = kInactivitySeconds;
  request.keep_limit = kPageLimit;
  transfer_ = std::make_unique<HttpTransfer>();
  if (!transfer_->Start(request)) {
    util_.DefineErro(std::string(text::Clip(transfer_->error_text())) + t::kErroEm +
                     kClientOperation);
    return false;
  }
  return true;
}

bool UpdateServiceClient::ConsultaVersaoSistemas(std::string_view label, std::string_view versao) {
  resultado_ = false;
  const std::int64_t opened = clock_.MonotonicMs();
  bool waiting = MontaRequisicao(label, versao);
  bool error_reported = !waiting;
  // A page ends the query. So does a client error: the transfer is over
  // then, no page can follow, and waiting out the time limit would only
  // keep the office waiting for the same result.
  while (waiting && clock_.MonotonicMs() - opened < kQueryLimitMs) {
    if (transfer_->Poll(kNetworkWaitMs)) {
      waiting = false;
      if (!transfer_->failed()) {
        std::string page(text::Clip(transfer_->received()));
        transfer_.reset();
        ProcessaResposta(std::move(page));
        return resultado_;
      }
      if (!error_reported) {
        util_.DefineErro(std::string(text::Clip(transfer_->error_text())) + t::kErroEm +
                         kClientOperation);
        Log(t::kLogDetalheErro + transfer_->technical_detail());
        error_reported = true;
      }
      break;
    }
    util_.Espera(kLoopPause);
  }
  transfer_.reset();
  return resultado_;
}

void UpdateServiceClient::ProcessaResposta(std::string page) {
  // 1. A fresh answer (the result too: one page is read per query).
  resultado_ = false;
  qversao_.clear();
  qmirror_.clear();
  util_.DefineErro("");
  // 2.
  if (text::Clip(page).empty()) Log(t::kLogRespostaEmBranco);
  // 3. The body, or 4. the name under which the service left it.
  const std::size_t open = page.find("<response>");
  const std::size_t close =
      open == std::string::npos ? std::string::npos : page.find("</response>", open);
  if (open != std::string::npos && close != std::string::npos) {
    page = std::string(text::Clip(page.substr(open, close + 11 - open)));
  } else {
    const std::string headers = std::move(page);
    page.clear();
    const std::size_t p = text::Minusculas(headers).find(kContentDescription);
    if (p != std::string::npos) {
      const std::string name(text::Clip(
          p + kIndirectNameOffset < headers.size()
              ? std::string_view(headers).substr(p + kIndirectNameOffset, kIndirectNameLength)
              : std::string_view()));
      const std::string local_file = platform::JoinPath(TempFolder(), name + ".tmp");
      const std::string file_name = platform::FileName(local_file);
      const std::string address = settings_.base_address + kResponsePath + file_name;
      // The name comes from the network: a separator would put the download
      // (and the deletion of a failed one) outside the temp folder, "." or
      // ".." name a folder, a NUL would cut the ".tmp" off. Such a name is
      // not fetched.
      if (IsPlainName(name) && name.find('\0') == std::string::npos &&
          BaixaUrl(address, local_file) &&
          platform::ReadFile(local_file, &page).ok()) {
        util_.DescartaArquivo(local_file);
        Log(t::kLogDownloadRespostaOk);
      } else {
        page.clear();
        Log(t::kLogDownloadRespostaFalhou + file_name + ")");
      }
    } else {
      Log(t::kLogSemContentDescription);
    }
  }
  // 5. The service's own message stands for the result's text.
  const std::string mensagem =
      text::Substitui(protocol::ElementoXml(page, "errormessage"), " eh ", " é ");
  // 6, 7. The checks, the first failure deciding. They hold for an answer
  // with a message too: anyone can write "errormessage", and the lists of
  // an answer taken as proven are used.
  const std::string retcheck = protocol::ElementoXml(page, "retcheck");
  const std::string answercheck = protocol::ElementoXml(page, "answercheck");
  const char* falha = nullptr;
  if (text::Clip(page).empty()) {
    falha = t::kImpossivelConectar;
  } else if (retcheck.empty()) {
    falha = t::kSemResposta;
  } else if (!protocol::SameDigest(retcheck, expected_check_)) {
    falha = t::kRespostaCorrompida;
  } else if (!protocol::SameDigest(protocol::AnswerCheck(protocol::ElementoXml(page, "answer")), answercheck)) {
    falha = t::kRespostaIncorreta;
  }
  resultado_ = falha == nullptr;
  if (!text::Clip(mensagem).empty()) {
    util_.DefineErro(mensagem);
    if (falha != nullptr) Log(t::kLogMensagemSemProva + std::string(falha));
  } else {
    util_.DefineErro(falha == nullptr ? "" : falha);
  }
  // 8, 9. The lists are read whatever the checks found: the caller looks
  // at the result.
  ReadSystems(page);
  ReadServers(page);
}

void UpdateServiceClient::ReadSystems(const std::string& page) {
  for (const std::string& block : protocol::XmlBlocks(page, "sistema")) {
    Qversao v;
    v.label = std::string(text::Corta(protocol::ElementoXml(block, "label"), kLabelSize));
    if (text::Apara(v.label).empty()) continue;
    v.versao = static_cast<std::int32_t>(protocol::NumeroXml(protocol::ElementoXml(block, "versao")));
    v.release = static_cast<std::int32_t>(protocol::NumeroXml(protocol::ElementoXml(block, "release")));
    v.compilacao = static_cast<std::int32_t>(protocol::NumeroXml(protocol::ElementoXml(block, "compilacao")));
    v.tipo_atualizacao = std::string(text::Corta(protocol::ElementoXml(block, "tipoatualizacao"), 1));
    qversao_.push_back(std::move(v));
  }
  std::stable_sort(qversao_.begin(), qversao_.end(),
                   [](const Qversao& a, const Qversao& b) { return a.label < b.label; });
}

void UpdateServiceClient::ReadServers(const std::string& page) {
  const std::int32_t now = clock_.Now();
  const std::string domain = text::Minusculas(settings_.maker_domain);
  std::uniform_int_distribution<std::int32_t> shuffle(1, 9999);
  for (const std::string& block : protocol::XmlBlocks(page, "servidor")) {
    Qmirror m;
    m.link = std::string(text::Corta(protocol::ElementoXml(block, "enderecohttp"), kLinkSize));
    m.hora_inicial = ReadTime(protocol::ElementoXml(block, "horainicial"));
    m.hora_final = ReadTime(protocol::ElementoXml(block, "horafinal"));
    if (text::Apara(m.link).empty()) continue;
    // A window that cannot be read is no window to use the server in.
    if (m.hora_inicial == kUnreadableTime || m.hora_final == kUnreadableTime) continue;
    // A server counts only inside its daily window.
    if (m.hora_inicial > now || now > m.hora_final) continue;
    const bool maker = !domain.empty() && text::Minusculas(m.link).find(domain) != std::string::npos;
    m.valor = maker ? kMakerValue : shuffle(random_);
    qmirror_.push_back(std::move(m));
  }
  std::stable_sort(qmirror_.begin(), qmirror_.end(),
                   [](const Qmirror& a, const Qmirror& b) { return a.valor < b.valor; });
}

bool UpdateServiceClient::VerificaServidores(SessionStatus& status, bool local_mode) {
  if (local_mode) return true;
  status.AdicionaStatus(t::kObtendoServidores, true);
  if (!qmirror_.empty()) {
    status.AdicionaStatus(t::kStatusOk, false);
    return true;
  }
  if (!util_.UltimoErro().empty()) {
    status.MostraStatus(util_.UltimoErro());
    util_.DefineErro("");
  } else {
    status.MostraStatus(t::kNenhumServidor);
  }
  status.MarcaFalha();
  return false;
}

void UpdateServiceClient::ReadLocalAnswer(std::string_view local, std::string_view sul) {
  qversao_.clear();
  const std::string file = util_.ExpandePastas(
      platform::JoinPath(text::Clip(local), "i" + std::string(text::Clip(sul)) + ".xml"));
  std::string contents;
  if (!util_.ExisteArquivo(file) || !platform::ReadFile(file, &contents).ok()) return;
  const std::string fields = text::Substitui(protocol::ElementoXml(contents, "appversion"), ".", "|");
  Qversao v;
  v.label = std::string(text::Corta(text::Clip(sul), kLabelSize));
  v.versao = static_cast<std::int32_t>(protocol::NumeroXml(text::Campo(fields, 1)));
  v.release = static_cast<std::int32_t>(protocol::NumeroXml(text::Campo(fields, 2)));
  v.compilacao = static_cast<std::int32_t>(protocol::NumeroXml(text::Campo(fields, 3)));
  v.tipo_atualizacao = "I";
  qversao_.push_back(std::move(v));
}

bool UpdateServiceClient::BaixaUrl(std::string_view address, std::string_view file) {
  return Downloader(util_, clock_).BaixaUrl(address, file, kIndirectAnswerLimit);
}

}  // namespace updater
