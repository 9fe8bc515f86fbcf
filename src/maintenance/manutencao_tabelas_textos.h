// Texts of the maintenance window's run: its messages, log lines and signals.
#pragma once

namespace maintenance {

inline constexpr const char* kStatusFalhaItem = "Falha";
inline constexpr const char* kPastaComNomeDeTabela =
    "é uma pasta com nome de tabela, não um arquivo; não foi tratada";

inline constexpr const char* kCaptionAtencao = "Atenção";
inline constexpr const char* kCaptionErro = "Erro";
inline constexpr const char* kTpsfixAusente =
    "O componente TPSFIX.EXE não foi localizado na pasta do sistema.|Sem ele não é possível "
    "executar a manutenção das tabelas.|A reinstalação desse sistema deve resolver o problema.";
inline constexpr const char* kSelecionePastas =
    "Você deve selecionar em quais pastas a manutenção será executada.";
inline constexpr const char* kSelecioneAno =
    "Por favor, selecione o ano específico para a manutenção de suas tabelas";
inline constexpr const char* kSelecioneMes =
    "Por favor, selecione o mês específico para a manutenção de suas tabelas";
inline constexpr const char* kSelecioneTabela =
    "Por favor selecione a tabela específica clicando no botão \"Tabela\".";
inline constexpr const char* kTabelaNaoEncontradaInicio = "A tabela \"";
inline constexpr const char* kTabelaNaoEncontradaFim = "\" não foi encontrada.";

inline constexpr const char* kInicioLog = "Manutenção das tabelas do sistema, ";
inline constexpr const char* kInicioTabelaLog = "--- ";
inline constexpr const char* kRecuoLog = "               ";
inline constexpr const char* kDuracaoLog = "concluída em ";
inline constexpr const char* kRemovidosGravados =
    "registros repetidos removidos, guardados em ";
inline constexpr const char* kReparada = "reparada; a tabela danificada foi guardada como ";
inline constexpr const char* kSeparadorNota = "; ";
inline constexpr const char* kProcessando = "Processando ";
inline constexpr const char* kReticencias = "...";
inline constexpr const char* kPronto = "Pronto!";
inline constexpr const char* kInterrompido = "*** Interrompido ***";
// The line of an automatic run that could not start, and who held the
// database.
inline constexpr const char* kNaoIniciada = "Manutenção das tabelas não iniciada: ";
inline constexpr const char* kEmUsoPor = " (em uso por: ";
inline constexpr const char* kEmUsoPorFim = ")";

// The process semaphore of a run.
inline constexpr const char* kSemaforo = "Geral";
inline constexpr const char* kDescricaoSemaforo = "Manutenção das Tabelas";
// The monitor's signal of a run and its reason.
inline constexpr const char* kSinalInativo = "/mon/inativo.mon";
inline constexpr const char* kSecaoMonitor = "Monitor";
inline constexpr const char* kChaveMotivo = "motivo";
inline constexpr const char* kMotivo = "Executando manutenção das tabelas do sistema";
// The process dates file and the mark of an automatic run without errors.
inline constexpr const char* kArquivoProcessos = "Process.tps";
inline constexpr const char* kSecaoData = "Data";
inline constexpr const char* kChaveAutoReindex = "auto_reindex";

}  // namespace maintenance
