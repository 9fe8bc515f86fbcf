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
  const std::string secao(t::kSecao);
  bool escrito = platform::IniWriteKeys(temporario, {{secao, t::kChaveComputador, glo.NomeComputador},
                                                     {secao, t::kChaveUsuario, glo.NomeUsuario},
                                                     {secao, t::kChaveManual, "0"}}, util.env().files)
                     .ok();
  // Half a signal is worse than none: only a complete file is copied.
  if (escrito) escrito = util.CopiaArquivo(temporario, CaminhoSinal(glo, arquivo));
  // A leftover is no signal: the monitor looks only at the signal's own name.
  platform::DiscardFile(temporario, util.env().files);
  return escrito;
}

}  // namespace coordination
