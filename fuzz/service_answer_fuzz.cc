// The update service's answer as Skyfetch reads it: any page (status line,
// headers, body), with or without "<response>", or only the header of an
// indirect answer. The service's address is a closed loopback port, so an
// indirect answer's download fails at once and never leaves the machine; the
// clock is a fake one, so no wait of the client costs real time.
#include <stdlib.h>

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "support/fake_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "text/case.h"
#include "text/clip.h"
#include "updater/update_service_client.h"
#include "support/test_env.h"

namespace {

constexpr std::int32_t kToday = 82528;  // the day of the seeds' check values
const std::int32_t kNow = platform::TimeValue(10, 0, 0);

struct Harness {
  Harness() {
    // libcurl takes a proxy from the environment: none here, so that the
    // download goes to the closed port and nowhere else.
    for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
      ::unsetenv(variable);
    }
    ::setenv("no_proxy", "*", 1);
    glo.PastaTemp = temp.path();
    settings.base_address = "http://127.0.0.1:9";
    settings.maker_domain = "corvane.com.br";
  }
  platform::testing::TempFolder temp;
  platform::FakeClock clock{kToday, kNow};
  ui::ScriptedUi ui{clock};
  runtime::Globais glo;
  platform::testing::TestEnv machine{clock};
  runtime::Utilitario util{glo, machine, ui};
  updater::ServiceSettings settings;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  // Log number 0: nothing is written, so a long run does not grow a log.
  updater::UpdateServiceClient client(harness.glo, harness.util, harness.clock, harness.settings,
                                      0, false);
  client.SeedRandom(7);
  client.ProcessaResposta(std::string(fuzz::Text(data, size)));

  // A refused answer always says why.
  FUZZ_CHECK(client.resultado() || !harness.util.UltimoErro().empty());
  const std::vector<updater::Qversao>& versions = client.QVERSAO();
  for (std::size_t i = 0; i < versions.size(); ++i) {
    FUZZ_CHECK(!text::Apara(versions[i].label).empty());
    FUZZ_CHECK(versions[i].versao >= 0 && versions[i].release >= 0 &&
               versions[i].compilacao >= 0);
    if (i > 0) FUZZ_CHECK(versions[i - 1].label <= versions[i].label);
  }
  const std::string domain = text::Minusculas(harness.settings.maker_domain);
  const std::vector<updater::Qmirror>& mirrors = client.QMIRROR();
  for (std::size_t i = 0; i < mirrors.size(); ++i) {
    const updater::Qmirror& m = mirrors[i];
    FUZZ_CHECK(!text::Apara(m.link).empty());
    // Only servers inside their window now.
    FUZZ_CHECK(m.hora_inicial <= kNow && kNow <= m.hora_final);
    const bool maker = text::Minusculas(m.link).find(domain) != std::string::npos;
    FUZZ_CHECK(maker ? m.valor == updater::UpdateServiceClient::kMakerValue
                     : m.valor >= 1 && m.valor <= 9999);
    if (i > 0) FUZZ_CHECK(mirrors[i - 1].valor <= m.valor);
  }
  // A failed indirect download leaves nothing in the temp folder.
  std::vector<platform::DirEntry> left;
  FUZZ_CHECK(platform::ListDirectory(harness.temp.path(), "*", platform::ListWhat::kFilesAndFolders,
                                     &left)
                 .ok());
  FUZZ_CHECK(left.empty());
  return 0;
}
