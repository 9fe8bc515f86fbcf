// Texts and names of the monitor signals: the signal files, their entries and
// the messages of the monitor check. The family's monitor program and the
// other programs read and write the same names, so they stay as written here.
#pragma once

namespace coordination::monitor_textos {

// Signal files, relative to the configuration folder (close-up.mon: to the
// system folder). Written with "/" here; "\" is accepted as well.
inline constexpr const char* kPastaControle = "mon";
inline constexpr const char* kShutdown = "shutdown.mon";
inline constexpr const char* kInativo = "inativo.mon";
inline constexpr const char* kBackup = "backup.mon";
inline constexpr const char* kCloseUp = "close-up.mon";
inline constexpr const char* kSinalShutdown = "/mon/shutdown.mon";
inline constexpr const char* kSinalInativo = "/mon/inativo.mon";
inline constexpr const char* kSinalBackup = "/mon/backup.mon";
inline constexpr const char* kSinalCloseUp = "/mon/close-up.mon";

// Entries of a signal file.
inline constexpr const char* kSecao = "Monitor";
inline constexpr const char* kChaveComputador = "Computador";
inline constexpr const char* kChaveUsuario = "Usuario";
inline constexpr const char* kChaveManual = "Manual";
inline constexpr const char* kChaveMotivo = "Motivo";
inline constexpr const char* kPrefixoTemporario = "tmp";

// Messages of the monitor check.
inline constexpr const char* kUnidadeInvalidaInicio = "Unidade de disco de ";
inline constexpr const char* kUnidadeInvalidaFim = " inválida - possível desconexão de rede (FATAL)";
inline constexpr const char* kPastaNaoExisteInicio = "Pasta controle [";
inline constexpr const char* kPastaNaoExisteFim = "] não existe (FATAL)";
inline constexpr const char* kDesligandoInicio = "O servidor da rede que abriga a base de dados em \"";
inline constexpr const char* kDesligandoFim = "\" está desligado ou tentando desligar (FATAL).";
inline constexpr const char* kMonitorInativo = "Monitor geral entrou em modo inativo (FATAL)";
inline constexpr const char* kMotivo = ". Motivo: ";

}  // namespace coordination::monitor_textos
