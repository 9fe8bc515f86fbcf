// The table tool's command line: the repair that the maintenance starts
// ("ORIGEM?SENHA DESTINO?SENHA /K /A /E:EXEMPLO?SENHA") and the sub-commands
// cria, info, exporta, importa, reindexa, rechave and gera.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/env.h"

namespace tpsfix {

// Exit codes.
inline constexpr int kSucesso = 0;
inline constexpr int kFalha = 1;       // the work could not be done
inline constexpr int kUsoInvalido = 2; // the command line is wrong

// The help text.
std::string TextoAjuda();

// Runs the command of argumentos (without the program's name). Reports go
// to saida, failures to erros as one clear line; returns the exit code.
int Executa(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros,
            platform::Env& env);

}  // namespace tpsfix
