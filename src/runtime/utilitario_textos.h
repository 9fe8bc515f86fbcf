// Texts of the utility object: error texts, drive types, file names and the
// lines of the generated command file. Other programs and people read them,
// so they stay exactly as written here.
#pragma once

namespace runtime::textos {

// Placeholders of stored paths.
inline constexpr const char* kMarcaPastaConfiguracao = "@pasta_configuracao@";
inline constexpr const char* kMarcaPastaOriginal = "@pasta_original@";

// Drive types, by platform::DriveType code.
inline constexpr const char* kUnidadeIndeterminado = "Indeterminado";
inline constexpr const char* kUnidadeInvalido = "Inválido";
inline constexpr const char* kUnidadeRemovivel = "Removível";
inline constexpr const char* kUnidadeFixo = "Fixo";
inline constexpr const char* kUnidadeRede = "Rede";
inline constexpr const char* kUnidadeCdRom = "CD-ROM";
inline constexpr const char* kUnidadeRam = "Ram";

inline constexpr const char* kAoRemoverPasta = ") ao remover a pasta ";
inline constexpr const char* kNaoExiste = " não existe";

// Shell commands.
inline constexpr const char* kPrefixoComando = "tmp-hd-";
inline constexpr const char* kSucesso = "[SUCESSO]";
inline constexpr const char* kErroComando = "[ERRO]";
inline constexpr const char* kTimeout = "Timeout";
inline constexpr const char* kErroDesconhecido = "Erro desconhecido";
// Failures before the command could run (writing or starting the command file).
inline constexpr const char* kErroIniciarComando = "Erro ao executar o comando ";

// Copies.
inline constexpr const char* kCopiaOrigemNaoExiste = "2-Arquivo origem não existe";
inline constexpr const char* kCopiaDestinoNaoExiste = "3-Pasta de destino não existe";
inline constexpr const char* kPastaDestinoNaoExiste = "Pasta de destino não existe";
inline constexpr const char* kCopiaAcessoNegado =
    "5-Acesso negado. O arquivo destino está em uso ou não há permissão para gravação nessa "
    "pasta local ou da rede";
inline constexpr const char* kCopiaOrigemEmUso = "52-O arquivo de origem está em uso";
inline constexpr const char* kSobrepondo = "sobrepondo";
inline constexpr const char* kSemSobrepor = "sem sobrepor";
inline constexpr const char* kEnderecoSuporte = "https://www.corvane.com.br/suporte";
inline constexpr const char* kAvisoArquivosDeProgramas =
    " - ATENÇÃO: O Windows não permite utilizar a base de dados em \"Arquivos de Programas\". "
    "Favor mover a base de dados para outra pasta. Se não souber como fazer entre em contato "
    "com o departamento de suporte da Corvane para conseguir ajuda em ";
inline constexpr const char* kAvisoOpcaoChat = ", opção \"Chat online\"";
inline constexpr const char* kImpossivelCopiar = "Impossível copiar ";
inline constexpr const char* kNaoEhPasta = " não é uma pasta, mas um arquivo";
inline constexpr const char* kErroExcluir = "Erro ao excluir o arquivo ";
// Logged when a program started without waiting did not start.
inline constexpr const char* kNaoIniciou = "Não foi possível iniciar ";
inline constexpr const char* kNaoFoiPossivelCriarPasta = "*** Não foi possível criar a pasta ";

// Folder probe of a reachable folder.
inline constexpr const char* kArquivoTestePasta = "DirTest.tmp";
inline constexpr const char* kSecaoTestePasta = "DirTest";
inline constexpr const char* kChaveTestePasta = "Value";
inline constexpr const char* kValorTestePasta = "YES";
inline constexpr const char* kPastaSemGravacao = "Não é possível gravar na pasta ";
inline constexpr const char* kSondaNaoConfere = "o arquivo de teste não pôde ser lido de volta";

// Logs and crash markers.
inline constexpr const char* kPastaLogs = "tmp";
inline constexpr const char* kPastaCrash = "crash";
inline constexpr const char* kPrefixoLog = "log-";
inline constexpr const char* kExtensaoLog = ".log";
inline constexpr const char* kSecaoCrash = "Crash";
inline constexpr const char* kTipoJanela = "ModalWindow";

}  // namespace runtime::textos
