// Texts of one Skyfetch run: its start-up, its temporary copy and the steps
// of the update session. The status lines are what the office sees in the
// Autoupdate window and what the support team reads back, so they stay
// exactly as written here.
#pragma once

namespace updater::textos {

// Start-up.
inline constexpr const char* kNomeLog = "Autoupdate";
inline constexpr const char* kLogInicio = "Autoupdate ";
inline constexpr const char* kLogDisplay = ", display=";
inline constexpr const char* kLogManual = ", manual=";
inline constexpr const char* kLogUnidadeNaoFixa =
    "*** Tipo da unidade de disco da pasta original ";
inline constexpr const char* kLogUnidadeNaoFixaFim = " não é \"fixo\"";
inline constexpr const char* kUnidadeFixa = "fixo";
inline constexpr const char* kNenhumSistema = "Nenhum sistema foi encontrado em ";
inline constexpr const char* kLogNenhumSistema = "*** Nenhum sistema foi encontrado em ";

// The general process Skyfetch registers as while it works.
inline constexpr const char* kNomeSemaforo = "Geral";
inline constexpr const char* kDescricaoSemaforo = "Atualização do sistema";
inline constexpr int kTimeOutSemaforo = 3;

// Files of the run.
inline constexpr const char* kSkyfetchExe = "skyfetch.exe";
inline constexpr const char* kZlibDll = "zlibwapi.dll";
inline constexpr const char* kMascaraLs = "ls*.dll";
inline constexpr const char* kPastaUpdateNoCaminho = "/tmp/update/";
inline constexpr const char* kEstadoMonitor = "tmp/update.st";
inline constexpr const char* kInativoMon = "mon/inativo.mon";
inline constexpr const char* kShutdownMon = "mon/shutdown.mon";
inline constexpr const char* kCloseUpMon = "mon/close-up.mon";
inline constexpr const char* kSinalCloseUp = "/mon/close-up.mon";
inline constexpr const char* kConfigVer = "dados/ConfigVer.tps";
inline constexpr const char* kDownloadFlg = "download.flg";
inline constexpr const char* kSecaoDownloadFlg = "Autoupdate";
inline constexpr const char* kChaveDownloadFlg = "Download";
inline constexpr const char* kRun = "Run";
inline constexpr const char* kParm = "Parm";
// The component executables Skyfetch fills: the key and the file in the
// system folder.
inline constexpr const char* kMonitorExe = "merimon.exe";
inline constexpr const char* kQuorvistExe = "Quorvist.exe";
inline constexpr const char* kQuorvistChave = "quorvist.exe";
inline constexpr const char* k7zExe = "7z.exe";

// The session's status lines.
inline constexpr const char* kAtualizacaoIniciada = "Atualização iniciada em ";
inline constexpr const char* kAs = " às ";
inline constexpr const char* kPastaSistema = "Pasta do Sistema: ";
inline constexpr const char* kPastaDados = "Pasta dos Dados:  ";
inline constexpr const char* kLocalizandoSistemas = "Localizando sistemas instalados...";
inline constexpr const char* kConsultandoBaixados =
    "Consultando a versão dos sistemas já baixados...";
inline constexpr const char* kConsultandoInternet =
    "Consultando última versão dos sistemas disponível na internet...";
inline constexpr const char* kVerificandoSistemas =
    "Verificanco sistemas que precisam de atualização...";
inline constexpr const char* kPastaLongaDemais = "*** Caminho longo demais: ";
inline constexpr const char* kCaracteresAte = " caracteres (até ";
// Signed lists: said once per session in the log.
inline constexpr const char* kListasNaoVerificadas =
    "Listas de componentes não verificadas: nenhuma chave de assinatura confiável configurada "
    "(SKYFETCH_CHAVES ou skyfetch.ini [Assinatura])";
inline constexpr const char* kCertificadosNaoLidos =
    "Certificados para HTTPS não lidos (SKYFETCH_CA ou skyfetch.ini [Servico] CA) ";
inline constexpr const char* kChaveIgnorada = "Chave de assinatura ignorada (não é uma chave minisign): ";
inline constexpr const char* kPastasNaoCriadas = "*** Pastas de trabalho do Skyfetch não criadas: ";
inline constexpr const char* kSessaoRecusada = "*** Atualização não iniciada: ";
inline constexpr const char* kLogVersoesInstaladas = "Versões instaladas: ";
inline constexpr const char* kNenhumPrecisa = "*** NENHUM SISTEMA PRECISA SER ATUALIZADO ***";
inline constexpr const char* kPara = " para ";
inline constexpr const char* kBaixandoSistemas = "Baixando sistemas...";
inline constexpr const char* kEmAndamento = "...";
inline constexpr const char* kFalhaLista = "Falha ao baixar a lista de componentes";
inline constexpr const char* kFalhaComponentes = "Falha ao baixar os componentes";
inline constexpr const char* kFimAtualizacao = "FIM DA ATUALIZAÇÃO";
inline constexpr const char* kAtualizacaoAbortada = "Atualização abortada.";
inline constexpr const char* kFalhou = "*** Falhou ***";
inline constexpr const char* kRegistrandoData = "Registrando data da última atualização...";

// Installing.
inline constexpr const char* kTentandoAcessoExclusivo =
    "Tentando acesso exclusivo à todos os arquivos locais que serão atualizados...";
inline constexpr const char* kTestando = "Testando ";
inline constexpr const char* kErro = "Erro: ";
inline constexpr const char* kConferindoComponentes = "Conferindo componentes...";
inline constexpr const char* kAtualizandoSistemas = "Atualizando os sistemas...";
inline constexpr const char* kConferindo = "Conferindo ";
inline constexpr const char* kCopiando = "Copiando ";
inline constexpr const char* kNaoExiste = " não existe";
// Where an installing pass keeps the files it replaces, under the update folder.
inline constexpr const char* kSubstituidos = "substituidos";
inline constexpr const char* kLogRestaurados =
    "*** A atualização não terminou: arquivos anteriores devolvidos à pasta do sistema: ";
inline constexpr const char* kLogFalhasRestauracao = ", não devolvidos: ";
inline constexpr const char* kLogNaoRestaurado = "*** Não foi possível devolver ";
// The record of the installing pass under way, in the update folder.
inline constexpr const char* kRegistroPasse = "passe-instalacao.txt";
inline constexpr const char* kEspacoInsuficiente = "Espaço insuficiente em disco em ";
inline constexpr const char* kAoCopiar = " ao copiar ";
inline constexpr const char* kFalhaRegistroPasse =
    "Não foi possível registrar a instalação antes de começar: ";
// A pass that a crash or a kill broke off, met by the next session.
inline constexpr const char* kRetomandoInstalacao = "Retomando a instalação interrompida...";
inline constexpr const char* kLogPasseConcluido =
    "*** Instalação interrompida encontrada e concluída: os sistemas estão na nova versão";
inline constexpr const char* kLogPasseDesfeito =
    "*** Instalação interrompida encontrada e desfeita: os sistemas estão na versão anterior";
inline constexpr const char* kPasseIlegivel =
    "O registro de uma instalação interrompida não pôde ser lido: ";
inline constexpr const char* kPasseNaoDesfeito =
    "Uma instalação interrompida não pôde ser desfeita; os arquivos anteriores continuam em ";

// Replacing Skyfetch itself.
inline constexpr const char* kRotuloSkyfetch = "skyfetch";
inline constexpr const char* kSkyfetchZip = "skyfetch.zip";
inline constexpr const char* kMascaraLsp = "lsp*.dll";
inline constexpr const char* kMascaraZlib = "zlib*.dll";

// Parameters Skyfetch writes for other programs.
inline constexpr const char* kRegistraAutoupdate = " registra_autoupdate=1";

}  // namespace updater::textos
