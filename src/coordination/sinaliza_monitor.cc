#include "coordination/sinaliza_monitor.h"

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "text/case.h"
#include "coordination/monitor_textos.h"

namespace coordination {

namespace {

// arquivo with "/" separators and one leading separator.
std::string Relativo(std::string_view arquivo) {
  std::string relativo(arquivo);
  for (char& c : relativo) {
    if (c == '\\') c = '/';
  }
  if (relativo.empty() || relativo.front() != '/') relativo.insert(relativo.begin(), '/');
  return relativo;
}

}  // namespace

std::string CaminhoSinal(const runtime::Globais& glo, std::string_view arquivo) {
  const std::string relativo = Relativo(arquivo);
  const bool close_up = text::EqualsIgnoreCase(relativo, monitor_textos::kSinalCloseUp);
  return (close_up ? glo.PastaOriginal : glo.PastaConfiguracao) + relativo;
}

bool SinalizaMonitor(const runtime::Globais& glo, runtime::Utilitario& util, std::string_view arquivo) {
  const std::string pasta_temp = glo.PastaTemp.empty() ? platform::TempDirectory() : glo.PastaTemp;
  std::string temporario;
  if (!platform::MakeTempFile(pasta_temp, monitor_textos::kPrefixoTemporario, ".tmp", &temporario)
           .ok()) {
    return false;
  }
  namespace t = monitor_textos;
  bool escrito = platform::IniWrite(temporario, t::kSecao, t::kChaveComputador, glo.NomeComputador)
                     .ok() &&
                 platform::IniWrite(temporario, t::kSecao, t::kChaveUsuario, glo.NomeUsuario).ok() &&
                 platform::IniWrite(temporario, t::kSecao, t::kChaveManual, "0").ok();
  // Half a signal is worse than none: only a complete file is copied.
  if (escrito) escrito = util.CopiaArquivo(temporario, CaminhoSinal(glo, arquivo));
  (void)platform::RemoveFile(temporario);
  return escrito;
}

}  // namespace coordination
