// Texts the start-up shows or writes, in one place.
#pragma once

namespace tabwarden::textos {

inline constexpr const char* kAtencao = "Atenção";
inline constexpr const char* kInstalacao = "Instalação";
inline constexpr const char* kReiniciar = "Reiniciar";

// Installed inside ProgramData; the system folder follows.
inline constexpr const char* kProgramData =
    "Esse sistema não pode ser instalado dentro da pasta \"ProgramData\"!||"
    "A pasta \"ProgramData\" deve ser utilizada apenas para gravar os dados dos programas "
    "(informações),|e nunca o próprio programa. Para isso existe a pasta \"Arquivos de "
    "Programas\".||Por favor, desinstale esse programa e reinstale-o na pasta correta.||"
    "Esse sistema está instalado na pasta ";
inline constexpr const char* kDesinstalador = "unis000.exe";
// The restart by command, where the system refuses the restart asked of it.
inline constexpr const char* kComandoReinicio = "shutdown";
inline constexpr const char* kParametrosReinicio = "-r now";

// Unreachable database folder: "Pasta " + folder + " não pode ser acessada."
inline constexpr const char* kPastaInacessivelInicio = "Pasta ";
inline constexpr const char* kPastaInacessivelFim = " não pode ser acessada.";

inline constexpr const char* kPerguntaReiniciar =
    "É necessário reiniciar o computador para concluir a instalação.||Reiniciar agora?";
inline constexpr const char* kSalveDocumentos =
    "Salve os documentos abertos, feche todos os aplicativos e clique em \"Reiniciar\".";
inline constexpr const char* kBotoesReiniciar = "Reiniciar|Cancelar";
inline constexpr const char* kReinicioFalhouInicio =
    "Não foi possível reiniciar automaticamente.|Código do erro: ";
inline constexpr const char* kReinicioFalhouFim =
    "||Por favor, reinicie o computador manualmente.";
inline constexpr const char* kReinicieManualmente =
    "Não se esqueça de reiniciar manualmente o computador para que a instalação seja "
    "completada.";

// The database folder dialog; the folder follows the first text.
inline constexpr const char* kPastaNaoLocalizada =
    "A pasta onde a base de dados desse sistema é armazenada não foi localizada:|";
inline constexpr const char* kPastaNaoLocalizadaFim =
    "||As causas possíveis são: erro na configuração, pasta removida pelo usuário, rede "
    "desconectada, servidor desligado, etc.||O que você deseja fazer?";
inline constexpr const char* kBotoesPasta = "Tentar|Criar Pasta|Alterar Pasta|Sair";
inline constexpr const char* kNaoCriouPasta = "Não foi possível criar a pasta|";
inline constexpr const char* kErro = "||Erro: ";
inline constexpr const char* kSelecionePasta =
    "Selecione a pasta local ou da rede onde a base de dados será armazenada:";
inline constexpr const char* kNaoSalvouPasta =
    "Não foi possível salvar a nova pasta da base de dados!|Erro: ";
inline constexpr const char* kPastaConfigurada =
    "A nova pasta da base de dados foi configurada com sucesso para |";

// A document parked in the pending folder; the file comes first.
inline constexpr const char* kArquivoEstacionadoInicio = "O arquivo ";
inline constexpr const char* kArquivoEstacionadoFim =
    "|foi armazenado em uma pasta temporária do Merivault no computador local e assim que "
    "você acessar esse sistema|conectado à unidade onde a base de dados está instalada ele "
    "será processado automaticamente.";
// The same when the copy failed: the document would otherwise be reported
// safe while it is nowhere.
inline constexpr const char* kArquivoNaoEstacionado =
    "|não pode ser armazenado na pasta temporária do computador local.";

// Local settings: the subfolder warning is not shown again.
inline constexpr const char* kSecaoAvisos = "Avisos";
inline constexpr const char* kChaveNaoAvisar = "NaoAvisarMaisInstalacaoSubPasta";

// The log of what the start-up could not do.
inline constexpr const char* kLogSistema = "Sistema";

}  // namespace tabwarden::textos
