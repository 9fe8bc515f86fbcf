// Arguments of the table tool: "ARQUIVO?SENHA" file names and the options of
// the repair command line the maintenance builds
// ("ORIGEM?SENHA DESTINO?SENHA /K /A /E:EXEMPLO?SENHA").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tpsfix {

// A file name with the owner password it is opened with.
struct ArquivoSenha {
  std::string caminho;  // the file
  std::string senha;    // the password; the current owner password when none was given
};

// Splits "NOME?SENHA" at the first "?" (file names cannot hold one on the
// family's machines). Without "?" the password is the current owner password;
// "NOME?" gives an empty password (a plain file).
ArquivoSenha SeparaArquivoSenha(std::string_view argumento);

// The repair: read what can be read of origem into destino, shaped after exemplo.
struct OpcoesReparo {
  ArquivoSenha origem;
  ArquivoSenha destino;
  ArquivoSenha exemplo;
  // /K: build the keys again at the end. Accepted as the family writes the
  // repair's command line; the salvage always builds them.
  bool reconstroi_chaves = false;
  bool automatico = false;         // /A: never ask (the tool never asks anyway)
};

// Reads the repair's arguments (options without regard to letter case, in
// any place). False with *erro for a missing file or example, an unknown
// option, or more than two file names.
bool LeOpcoesReparo(const std::vector<std::string>& argumentos, OpcoesReparo* opcoes,
                    std::string* erro);

// Options of a sub-command: "--nome valor" pairs and "--chave" switches.
struct OpcoesComando {
  std::vector<std::string> posicionais;  // arguments that are not options
  std::vector<std::pair<std::string, std::string>> valores;  // "--nome" -> valor
  std::vector<std::string> chaves;                           // "--nome" without value
};

// Splits argumentos into positional arguments, options that take a value
// (names in com_valor) and switches (names in sem_valor). False with *erro
// for an unknown option or a value that is missing.
bool LeOpcoesComando(const std::vector<std::string>& argumentos,
                     const std::vector<std::string>& com_valor,
                     const std::vector<std::string>& sem_valor, OpcoesComando* opcoes,
                     std::string* erro);

// The value of an option, or padrao when it was not given.
std::string Valor(const OpcoesComando& opcoes, std::string_view nome, std::string_view padrao = {});
bool TemChave(const OpcoesComando& opcoes, std::string_view nome);

// A whole number from min to max; false with *erro naming the option.
bool LeInteiro(std::string_view texto, std::string_view opcao, long min, long max, long* valor,
               std::string* erro);

}  // namespace tpsfix
