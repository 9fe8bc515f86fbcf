#include "updater/reinicia_monitor.h"

#include <string>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "text/case.h"
#include "text/clip.h"
#include "updater/sessao_textos.h"
#include "runtime/linha_comando.h"

namespace updater {

namespace {

constexpr const char* kSecao = "Merimon";
constexpr const char* kServicoMonitor = "merimon";
constexpr const char* kServicoVeltrix = "VeltrixServico";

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
  if (Numero(estado, "Servico") != 0) {
    (void)servicos.StartService(kServicoMonitor);
    const std::string computador(text::Clip(platform::IniRead(estado, kSecao, "Computador")));
    if (Numero(estado, "ExecutaVeltrix") == 1 && Numero(estado, "VeltrixExterno") == 0 &&
        Numero(estado, "Geral") == 1 &&
        text::Maiusculas(computador) == text::Maiusculas(glo.NomeComputador)) {
      (void)servicos.StartService(kServicoVeltrix);
    }
    return;
  }
  const std::string monitor = glo.Componente(textos::kMonitorExe);
  if (monitor.empty()) return;
  (void)util.ExecutaPrograma(
      monitor, "pc=" + runtime::ValorEntreAspas(parametros.pasta_configuracao), false, nullptr);
}

}  // namespace updater
