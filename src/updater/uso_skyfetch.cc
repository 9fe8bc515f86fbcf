/*
 * Answers whether the command line asks for the usage and supplies the usage text. The two
 * functions are independent of each other: a caller tests the arguments with PedeAjuda and, on
 * true, prints TextoUso. Both are pure: neither reads or writes anything outside its arguments and
 * return value.
 */
#include "updater/uso_skyfetch.h"

namespace updater {

// Every argument is looked at, wherever it stands. The comparisons are exact and case-sensitive,
// so "--HELP" or "-H" do not count. "--ajuda" is accepted too, besides the four forms the header
// names. An empty list gives false.
bool PedeAjuda(const std::vector<std::string>& argumentos) {
  for (const std::string& a : argumentos) {
    if (a == "--help" || a == "-h" || a == "/?" || a == "-?" || a == "--ajuda") return true;
  }
  return false;
}

// Returns one fixed text, with no variable parts. The service's default address here is a separate
// literal from ServiceSettings::base_address, so changing one leaves the other as it was. The same
// holds for the environment names and ini keys listed, which ReadServiceSettings reads on its own.
std::string TextoUso() {
  return "Skyfetch - atualizador dos sistemas da família\n"
         "\n"
         "Uso: skyfetch [nome=valor ...] [/opção ...]\n"
         "\n"
         "Parâmetros (nomes sem distinção de maiúsculas; valores com espaços entre aspas):\n"
         "  po=PASTA        pasta do sistema (também porig=); padrão: a pasta atual ou a do programa\n"
         "  pc=PASTA        pasta de configuração (também pastaconfiguracao=); padrão: a do sistema\n"
         "  pd=PASTA        pasta de dados (também pastadados=); padrão: configuração + \"/dados\"\n"
         "  display=0       sem janela; as linhas de status vão para o terminal\n"
         "  manual=1        atualização pedida por uma pessoa\n"
         "  local=PASTA     instala uma versão já baixada desta pasta, sem consultar o serviço\n"
         "  sul=RÓTULO      o sistema da versão local (com local=)\n"
         "  versao=1        grava o arquivo de versão do próprio Skyfetch e termina\n"
         "  svc=1           modo serviço: nenhuma mensagem é mostrada\n"
         "  /netnolog /nettalklog /nettalklogerrors /neterrors /netall\n"
         "                  registros do cliente HTTP\n"
         "\n"
         "Configuração:\n"
         "  SKYFETCH_SERVICO            endereço do serviço de atualização (ambiente)\n"
         "  SKYFETCH_DOMINIO            domínio dos servidores do fabricante (ambiente)\n"
         "  SKYFETCH_CHAVES             chaves públicas minisign confiáveis, separadas por\n"
         "                              espaços (ambiente); com alguma, só listas assinadas\n"
         "  SKYFETCH_CA                 certificados (PEM) aceitos em HTTPS além dos do\n"
         "                              sistema (ambiente)\n"
         "  skyfetch.ini                na pasta do sistema: [Servico] Endereco=, Dominio=,\n"
         "                              CA=; [Assinatura] Chave1= ... Chave9=\n"
         "  padrão do serviço           http://127.0.0.1:8650\n"
         "\n"
         "Registro: tmp/log-autoupdate_<data>.log na pasta de configuração.\n"
         "\n"
         "Códigos de saída:\n"
         "  0  a sessão terminou (atualizada ou não; o motivo está nas linhas de status e\n"
         "     no registro), ou terminou de propósito (arquivo de versão gravado, cópia\n"
         "     iniciada, outro Skyfetch já trabalhando nesta instalação)\n"
         "  1  a pasta do sistema não está num disco fixo, ou nenhum sistema foi encontrado\n";
}

}  // namespace updater
