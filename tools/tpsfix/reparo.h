// The repair command: the engine's salvage with the files of the command
// line, and the texts that tell its outcome.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "tables/salvage.h"
#include "tpsfix/linha_comando.h"

namespace tpsfix {

// "Registros perdidos: ..." as the summary shows it: the count, or what is
// known of it and why the rest cannot be.
std::string DescrevePerdidos(const tables::SalvageResult& resultado);

// The message of a failed salvage of opcoes.
std::string DescreveFalha(const OpcoesReparo& opcoes, const tables::SalvageResult& resultado);

// Salvages opcoes.origem into opcoes.destino, the declaration recognised in
// the catalogue through opcoes.exemplo (see tables::Salvage). False with
// *erro, the message of the failure.
bool Repara(const OpcoesReparo& opcoes, platform::FileSystem& fs, tables::SalvageResult* resultado,
            std::string* erro);

}  // namespace tpsfix
