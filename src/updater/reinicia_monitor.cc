/*
 * Starts the monitor again as its state file says it was running. Numero reads each [Merimon] key
 * as a small non-negative number. A nonzero "Servico" picks the services. Otherwise the monitor's
 * program is started with the configuration folder.
 */
#include "updater/reinicia_monitor.h"

#include <string>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "text/case.h"
#include "text/clip.h"
#include "updater/sessao_textos.h"
#include "runtime/linha_comando.h"
#include "runtime/utilitario_textos.h"

namespace updater {

namespace {

constexpr const char* kSecao = "Merimon";
constexpr const char* kServicoMonitor = "merimon";
constexpr const char* kServicoVeltrix = "VeltrixServico";

// Reads only the leading digits, after clipping: "12ab" gives 12; a missing key, "abc" or "-1"
// gives 0. Adding digits stops once the value passes 1000000, which keeps the int from
// overflowing.
int Numero(const std::string& arquivo, const char* chave) {
  const std::string valor(text::Clip(platform::IniRead(arquivo, kSecao, chave, "0")));
  int numero = 0;
  for (char c : valor) {
    if (c < '0' || c > '9') break;
    numero = numero * 10 + (c - '0');
    if (numero > 1000000) break;
  }
  return numero;
}

}  // namespace

void ReiniciaMonitor(const ParametrosSkyfetch& parametros, const runtime::Globais& glo,
                     runtime::Utilitario& util, platform::SystemServices& servicos) {
  const std::string estado = platform::JoinPath(parametros.pasta_original, textos::kEstadoMonitor);
  // The update is in place either way: a monitor that does not start again
  // is started by the office, and the log says why.
  const auto inicia_servico = [&](const char* servico) {
    const platform::Status status = servicos.StartService(servico);
    if (status.ok()) return;
    util.AnotaLog(std::string(runtime::textos::kNaoIniciou) + servico + ": " + status.text(),
                  util.RegistraLog(textos::kNomeLog));
  };
  // The service path returns right after it, so the program is never started as well.
  if (Numero(estado, "Servico") != 0) {
    inicia_servico(kServicoMonitor);
    const std::string computador(text::Clip(platform::IniRead(estado, kSecao, "Computador")));
    // Veltrix's service starts only when all four hold. The computer names are compared in upper
    // case, so "pc1" matches "PC1".
    if (Numero(estado, "ExecutaVeltrix") == 1 && Numero(estado, "VeltrixExterno") == 0 &&
        Numero(estado, "Geral") == 1 &&
        text::Maiusculas(computador) == text::Maiusculas(glo.NomeComputador)) {
      inicia_servico(kServicoVeltrix);
    }
    return;
  }
  const std::string monitor = glo.Componente(textos::kMonitorExe);
  // No monitor program known for this system, so nothing is started.
  if (monitor.empty()) return;
  util.IniciaPrograma(monitor, "pc=" + runtime::ValorEntreAspas(parametros.pasta_configuracao),
                      util.RegistraLog(textos::kNomeLog));
}

}  // namespace updater
