// Texts of the updater's installed systems and of its talk with the update
// service: status texts, errors and log lines. People and the support team
// read them as they stand, so they stay exactly as written here.
#pragma once

namespace updater::textos {

// This release's version of Skyfetch; the program reads its own through
// VersaoSkyfetch() (versao_propria.h).
inline constexpr int kVersao = 1;
inline constexpr int kRelease = 7;
inline constexpr int kCompilacao = 11;

// The caption of the Autoupdate window; detection puts the system's name
// before it.
inline constexpr const char* kTituloJanela = "Autoupdate";
inline constexpr const char* kSeparadorTitulo = " - ";

// The parameter every program of the family answers by writing its version file.
inline constexpr const char* kParametroVersao = " versao=1";

// The service's reasons for refusing an answer.
inline constexpr const char* kImpossivelConectar =
    "Não foi possível conectar ao servidor de atualização.|"
    "Este computador precisa de acesso livre à internet para o site do serviço de atualização.|"
    "Libere o acesso no firewall e no antivírus e tente novamente (impossivel_conectar)";
inline constexpr const char* kSemResposta =
    "O servidor não respondeu a solicitacao (sem_resposta).";
inline constexpr const char* kRespostaCorrompida =
    "A resposta recebida do servidor está corrompida (resposta_corrompida).";
inline constexpr const char* kRespostaIncorreta =
    "A resposta recebida do servidor está incorreta (resposta_incorreta).";
// Set while the request is out; it stays when no page ever arrives.
inline constexpr const char* kTimeout = "Timeout";
// Joins the HTTP client's error text and the name of its failing operation.
inline constexpr const char* kErroEm = " em ";

// Log lines of the answer's reading.
inline constexpr const char* kLogRespostaEmBranco =
    "--- nao foi possivel ler a resposta do servidor. A mesma veio \"em branco\".";
inline constexpr const char* kLogDownloadRespostaOk =
    "--- a tentativa de download da resposta resultou em sucesso!";
inline constexpr const char* kLogDownloadRespostaFalhou =
    "--- a tentativa de download da resposta nao funcionou. Provavelmente foi bloqueado por "
    "algum sistema de firewall ou antivirus (";
inline constexpr const char* kLogSemContentDescription =
    "--- nao foi possivel fazer o download da resposta por não existir a STRING "
    "\"content-description\" na resposta recebida";

// Status texts of the server check.
inline constexpr const char* kObtendoServidores =
    "Obtendo a lista de servidores de atualização disponíveis...";
inline constexpr const char* kStatusOk = " OK";
inline constexpr const char* kNenhumServidor = "Nenhum servidor de download disponível agora";

// Failures of the HTTP client itself.
inline constexpr const char* kNaoCriouArquivo = "Não foi possível criar o arquivo ";
inline constexpr const char* kClienteNaoIniciou = "O cliente HTTP não pôde ser iniciado";
// An answer with a message of the service whose checks fail: not believed.
inline constexpr const char* kLogMensagemSemProva =
    "*** Resposta com mensagem do servidor recusada, sem verificação válida: ";
inline constexpr const char* kLogDetalheErro = "--- detalhe do erro de comunicação: ";
inline constexpr const char* kFalhaGravarRecebido = "Falha ao gravar o arquivo recebido";
inline constexpr const char* kArquivoMaiorQueOEsperado =
    "O servidor enviou mais do que o tamanho esperado do arquivo";

}  // namespace updater::textos
