// Texts and names of the database backup.
#pragma once

namespace maintenance::backup_textos {

// File name of the program that makes the backups; it is started on the installation before the
// signal is written.
inline constexpr const char* kMerimon = "merimon.exe";
inline constexpr const char* kParametroPasta = "pc=";
inline constexpr const char* kPastaBackup = "backup";
// Pattern of the backup files looked for in the backup folder.
inline constexpr const char* kMascara = "*.dnk";

// The success message puts the new file's name between these two texts.
inline constexpr const char* kCriadoAntes = "Arquivo de backup [";
inline constexpr const char* kCriadoDepois = "] criado com sucesso!";
inline constexpr const char* kTituloCriado = "Backup";
inline constexpr const char* kNaoCriado =
    "O arquivo de backup não pode ser criado.|Tente novamente, por favor.";
inline constexpr const char* kTituloNaoCriado = "Tempo esgotado";

}  // namespace maintenance::backup_textos
