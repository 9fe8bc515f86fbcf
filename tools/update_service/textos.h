// Texts of the update service: its help, its start-up errors and the
// summaries of its request log.
#pragma once

namespace update_service::textos {

inline constexpr const char* kAjuda =
    "skyfetch-service: serviço de atualização do Skyfetch e servidor de download.\n"
    "\n"
    "Uso: skyfetch-service [opções]\n"
    "\n"
    "  --config ARQUIVO   lê as configurações de um arquivo INI (as opções abaixo\n"
    "                     valem sobre ele)\n"
    "  --releases PASTA   pasta das versões: rótulo/versão/release/compilação, cada\n"
    "                     uma com sua lista de componentes (\"i\" + rótulo + \".xml\")\n"
    "                     e os zips dos componentes (obrigatória)\n"
    "  --port N           porta (padrão 8650; 0 escolhe uma livre)\n"
    "  --bind ENDEREÇO    endereço em que escuta (padrão 127.0.0.1)\n"
    "  --mirror \"URL [INÍCIO FIM]\"\n"
    "                     servidor de download anunciado, com sua janela diária\n"
    "                     hh:mm:ss (padrão 00:00:00 a 23:59:59; não passa da\n"
    "                     meia-noite); repetível; substitui os do arquivo INI\n"
    "  --indirect         responde de forma indireta (só cabeçalhos, com\n"
    "                     Content-Description; o corpo em /webapi/response/)\n"
    "  --direct           responde direto (o padrão)\n"
    "  --log ARQUIVO      acrescenta o registro dos pedidos ao arquivo (padrão: a\n"
    "                     saída de erros)\n"
    "  --tls-cert ARQUIVO certificado (PEM, com a cadeia) para servir HTTPS\n"
    "  --tls-key ARQUIVO  a chave privada do certificado (PEM)\n"
    "  --help             mostra esta ajuda\n"
    "\n"
    "Arquivo INI:\n"
    "  [service]\n"
    "  releases=/srv/skyfetch/releases\n"
    "  port=8650\n"
    "  bind=0.0.0.0\n"
    "  indirect=0\n"
    "  log=/var/log/skyfetch-service.log\n"
    "  tls_cert=/etc/skyfetch/cert.pem   (com tls_key: HTTPS)\n"
    "  tls_key=/etc/skyfetch/key.pem\n"
    "  [mirrors]\n"
    "  1=http://download.exemplo.com.br 00:00:00 23:59:59\n"
    "\n"
    "Termina com SIGTERM ou SIGINT.\n";

// Start-up errors and status messages follow. Those ending in ": " or a space have a value
// appended after them, as Bind does when it adds the folder path to kReleasesNaoExiste.
inline constexpr const char* kPrefixo = "skyfetch-service: ";
inline constexpr const char* kOpcaoDesconhecida = "opção desconhecida: ";
inline constexpr const char* kFaltaValor = "falta o valor da opção ";
inline constexpr const char* kPortaInvalida = "porta inválida: ";
inline constexpr const char* kServidorInvalido =
    "servidor de download inválido (URL [hh:mm:ss hh:mm:ss]): ";
inline constexpr const char* kJanelaInvalida =
    "janela do servidor de download termina antes de começar (não pode passar da meia-noite): ";
inline constexpr const char* kConfigNaoExiste = "arquivo de configuração não encontrado: ";
inline constexpr const char* kSemReleases = "falta a pasta das versões (--releases)";
inline constexpr const char* kReleasesNaoExiste = "pasta das versões não encontrada: ";
// Bind appends "address:port" directly after this text, while Run appends only the address.
inline constexpr const char* kNaoEscuta = "não foi possível escutar em ";
inline constexpr const char* kTlsIncompleto =
    "HTTPS pede as duas opções, --tls-cert e --tls-key (ou tls_cert e tls_key no INI)";
inline constexpr const char* kTlsArquivoNaoExiste = "arquivo de HTTPS não encontrado: ";
// Bind appends the certificate path. The one message covers both an unreadable PEM and a key that
// does not belong to the certificate.
inline constexpr const char* kTlsInvalido =
    "o certificado ou a chave de HTTPS não puderam ser lidos (PEM, e a chave do certificado): ";
inline constexpr const char* kEscutando = "escutando em ";
inline constexpr const char* kLogNaoGrava = "não foi possível gravar o registro em ";
inline constexpr const char* kParando = "parando";
inline constexpr const char* kParado = "parado";

// Request log summaries.
inline constexpr const char* kLcRecusado = "lc recusado";
// Callers add a space after kResposta before the list of systems. kRespostaIndireta already ends
// in one, and the name is appended to it.
inline constexpr const char* kResposta = "resposta";
inline constexpr const char* kRespostaIndireta = "resposta indireta ";
// The whole summary of a refused indirect name, logged alongside status 404.
inline constexpr const char* kNomeRecusado = "nome de resposta recusado";
// Starts with a space because it follows the mirror count, as in "2 servidores".
inline constexpr const char* kServidores = " servidores";
inline constexpr const char* kNenhumSistema = "nenhum sistema";
// The parenthesis opened here is closed by FullAnswer, which appends "N > limit bytes)".
inline constexpr const char* kRespostaLonga = " (a resposta passa do que o Skyfetch lê: ";
// Used as kArquivo + size + kBytes, optionally followed by kFaixa and the client's Range header.
inline constexpr const char* kArquivo = "arquivo de ";
inline constexpr const char* kBytes = " bytes";
inline constexpr const char* kFaixa = ", faixa ";

}  // namespace update_service::textos
