// The global settings of one program run: the installation's folders, names,
// the running program's identity and modes. Only the start-up writes them
// (the program's identity from its command line, installation::Instalacao the
// folders and names, the start-up steps the components, table names and the
// new-database mark); every other part receives them as const and reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace runtime {

struct Globais {
  // Folders. Paths never end with a separator.
  std::string PastaOriginal;       // system folder: the programs
  std::string PastaConfiguracao;   // configuration folder: root of the database tree
  std::string PastaBase;           // folder holding Dados/ConfigBD.tps
  std::string PastaDados;          // configuration folder + "/Dados"
  std::string PastaLocal;          // data folder + "/Local/" + computer + "/" + user
  std::string PastaTemp;           // temporary folder of this computer
  bool MarcaProgramData = false;   // the base folder lies under ProgramData

  // Names, cleaned and upper case.
  std::string NomeComputador;      // at most 50 characters
  std::string NomeUsuario;         // empty when unknown

  // The running program.
  std::string Sistema;             // system code, "Tabwarden Files"
  int Versao = 0;
  int Release = 0;
  int Compilacao = 0;
  std::int32_t DataCompilacao = 0; // build date as a day number
  std::string VersaoAnterior;      // previous release's text (15 characters)
  std::string CaminhoPrograma;     // argument 0 as started
  std::string Parametros;          // the whole parameter part of the command line

  std::string IdInstalacao;        // 36-character installation identifier
  bool ModoServico = false;        // svc=1: no dialog is ever shown
  bool BaseNova = false;           // ConfigG.tps was missing (a new database gets it last)

  // Component executables by file name ("tpsfix.exe" -> full path or "").
  std::map<std::string, std::string> Componentes;
  // The executable of a component; "" when it is not set.
  std::string Componente(std::string_view arquivo) const {
    const auto it = Componentes.find(std::string(arquivo));
    return it == Componentes.end() ? std::string() : it->second;
  }
  // Table file-name settings by file name ("NFe.tps" -> full path).
  std::map<std::string, std::string> ArquivosTabelas;
};

}  // namespace runtime
