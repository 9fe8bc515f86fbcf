// Tabwarden: checks an installation at start-up and maintains its tables.
// This entry point runs the installation part of the start-up without a
// window and reports the folders it settled on.
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "shared/globais.h"
#include "shared/instalacao.h"
#include "shared/utilitario.h"
#include "ui/console_ui.h"

namespace {

// name=value pairs; a "/" switch or a bare word is kept with an empty value.
shared::ParametrosLinha LeParametros(int argc, char** argv, std::string* linha) {
  shared::ParametrosLinha parametros;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!linha->empty()) *linha += ' ';
    *linha += arg;
    const auto igual = arg.find('=');
    if (igual == std::string::npos) {
      parametros[arg] = "";
    } else {
      parametros[arg.substr(0, igual)] = arg.substr(igual + 1);
    }
  }
  return parametros;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SystemClock clock;
  ui::ConsoleUi console(clock);
  shared::Globais glo;
  glo.Sistema = "Tabwarden Files";
  glo.Versao = 1;
  glo.Release = 1;
  glo.Compilacao = 3;
  glo.DataCompilacao = platform::DayNumber(2019, 12, 18);
  glo.CaminhoPrograma = argv[0];
  shared::ParametrosLinha parametros = LeParametros(argc, argv, &glo.Parametros);
  const auto svc = parametros.find("svc");
  glo.ModoServico = svc != parametros.end() && svc->second == "1";

  shared::Utilitario util(glo, clock, console);
  shared::Instalacao instalacao(glo, util, parametros);

  instalacao.DefinePastaInicial();
  instalacao.DefinePastaOriginal();
  if (shared::Instalacao::PastaProibida(glo.PastaOriginal)) {
    instalacao.ParadaFatal("O sistema não pode ser executado a partir da pasta " +
                           glo.PastaOriginal);
  }
  instalacao.DefinePastaBase();
  instalacao.DefinePastaConfiguracao();
  instalacao.DefinePastaDados();
  instalacao.DefineNomes();
  instalacao.DefinePastaLocal();
  instalacao.DefinePastaTemp();
  instalacao.GravaAviso();
  instalacao.LocalizaComponentes();
  const bool verificou = instalacao.VerificacaoDiaria();
  instalacao.DefineArquivosTabelas();
  instalacao.DefineIdInstalacao();

  console.ShowStatus("Pasta do sistema:       " + glo.PastaOriginal);
  console.ShowStatus("Pasta de configuração:  " + glo.PastaConfiguracao);
  console.ShowStatus("Pasta de dados:         " + glo.PastaDados);
  console.ShowStatus("Pasta local:            " + glo.PastaLocal);
  console.ShowStatus("Pasta temporária:       " + glo.PastaTemp);
  console.ShowStatus("Computador / usuário:   " + glo.NomeComputador + " / " + glo.NomeUsuario);
  console.ShowStatus("Identificação:          " + glo.IdInstalacao);
  console.ShowStatus(verificou ? "Verificação diária feita agora."
                               : "Verificação diária já feita hoje.");
  util.Encerra(0, "");
}
