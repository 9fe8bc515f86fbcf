// Texts of the table maintenance step, shown in the maintenance window and
// written to its log.
#pragma once

namespace maintenance::manutencao_textos {

inline constexpr const char* kStatusOk = "OK";
inline constexpr const char* kStatusFalha = "Falha";

inline constexpr const char* kNecessarioFixar = "Necessário fixar/corrigir";
inline constexpr const char* kErroAbrir1 = "(1) Erro ao abrir a tabela: ";
inline constexpr const char* kErroAbrir2 = "(2) Erro ao abrir a tabela: ";
inline constexpr const char* kErroFullBuild = "Erro enviar a instrução FULLBUILD: ";
inline constexpr const char* kErroReindexar = "Erro ao reindexar: ";
inline constexpr const char* kErroExemplo = "Erro ao criar o arquivo de exemplo: ";
inline constexpr const char* kErroRemoverAntigo = "Erro ao remover o arquivo antigo ";
inline constexpr const char* kErroCorrigir = "Erro ocorrido ao corrigir a tabela: RUNCODE=";
inline constexpr const char* kErrorCode = " ERRORCODE=";
inline constexpr const char* kErroTestarCorrigido = "Erro ao testar arquivo corrigido: ";
inline constexpr const char* kErroBackup = "Erro ao criar backup da tabela original: ";
inline constexpr const char* kErroRenomear = "Erro ao renomear a tabela corrigida: ";
// Added when the original could not go back under its name either.
inline constexpr const char* kOriginalEm = " - a tabela original está em ";
inline constexpr const char* kErroVarredura = "Erro ao remover registros duplicados: ";
inline constexpr const char* kErroGravarRemovidos = "Erro ao gravar os registros removidos em ";
inline constexpr const char* kSemRemovidosLivre = "nenhum nome livre para o arquivo";
inline constexpr const char* kSemSalvaLivre = "nenhum nome livre para a cópia da tabela";
// A repair killed between its two renames, put right before the folder is treated.
inline constexpr const char* kReparoConcluido = "Reparo interrompido de ";
inline constexpr const char* kReparoConcluidoFim = " concluído: a tabela reparada voltou ao seu nome";
inline constexpr const char* kReparoDesfeito = "Reparo interrompido de ";
inline constexpr const char* kReparoDesfeitoMeio = " desfeito: a cópia salva ";
inline constexpr const char* kReparoDesfeitoFim = " voltou ao nome da tabela";
inline constexpr const char* kReparoNaoRetomado =
    "Não foi possível devolver ao seu nome a tabela de um reparo interrompido ";
inline constexpr const char* kTpsfixNaoConfigurado = "tpsfix.exe não localizado";

inline constexpr const char* kDanificada = "data corruption";
inline constexpr const char* kEmitente = "emitente.tps";
inline constexpr const char* kConverteOwners = "ConverteOwners=";
inline constexpr const char* kParametroTabela = " tabela=";
inline constexpr const char* kQuorvist = "Quorvist";
inline constexpr const char* kTpsfix = "tpsfix.exe";
inline constexpr const char* kFullBuild = "FULLBUILD=on";
// The records a duplicate sweep removed: table + this + the day + ".csv".
inline constexpr const char* kRemovidos = ".removidos-";
inline constexpr const char* kExtensaoRemovidos = ".csv";
// Beside the table, the removed records of a sweep from before their deletion
// until their CSV is published: the CSV's name, the records' numbers, the
// CSV's text, one line each but the text.
inline constexpr const char* kRemovidosPendentes = ".removidos-pendentes";
inline constexpr const char* kPendentesIlegiveis =
    "Registros removidos pendentes ilegíveis em ";

}  // namespace maintenance::manutencao_textos
