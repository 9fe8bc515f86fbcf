// Texts and names of the process semaphore: error texts, the process table's
// file and fields, the stop-request and crash-marker entries. Callers show the
// error texts and the family's other programs read the files, so they stay
// exactly as written here.
#pragma once

namespace coordination::smf_textos {

inline constexpr const char* kNomeGeral = "geral";
inline constexpr const char* kArquivoTabela = "arqsmf.tps";
inline constexpr const char* kExtensaoParada = ".sto";

// Fields and key of the process table.
inline constexpr const char* kCampoSemaforo = "ARQSMF:SEMAFORO";
inline constexpr const char* kCampoData = "ARQSMF:DATASEMAFORO";
inline constexpr const char* kCampoHora = "ARQSMF:HORA";
inline constexpr const char* kCampoObs = "ARQSMF:OBS";
inline constexpr const char* kCampoUsuario = "ARQSMF:USUARIO";
inline constexpr const char* kCampoTimeOut = "ARQSMF:TIMEOUT";
inline constexpr const char* kCampoPodeInterromper = "ARQSMF:PODEINTERROMPER";
inline constexpr const char* kChavePrimaria = "ARQSMF:PK_SEMAFORO";

// Who runs a process: user + " em " + computer + " desde " + date + " às " + time.
inline constexpr const char* kEm = " em ";
// The lock a registration holds while its process lives:
// "smf-NAME-COMPUTER-YYYYMMDD-HHMMSS.lck" (its start).
inline constexpr const char* kPrefixoVida = "smf-";
inline constexpr const char* kExtensaoVida = ".lck";
inline constexpr const char* kDesde = " desde ";
inline constexpr const char* kAs = " às ";
// A line of SemaforosFechados: description + " por " + who.
inline constexpr const char* kPor = " por ";

// Stop requests.
inline constexpr const char* kSecaoParada = "Semaforo";
inline constexpr const char* kChaveMotivo = "Motivo";
inline constexpr const char* kParadaNaoPedida = "Não foi possível pedir a parada em ";
inline constexpr const char* kInterrompidoPorGeral = "Interrompido por um processo geral: ";
inline constexpr const char* kInterrompidoPeloUsuario = "Processo interrompido pelo usuário. ";

// What the general process writes into "inativo.mon".
inline constexpr const char* kExecutando = "Executando ";

// Process crash marker.
inline constexpr const char* kPastaCrash = "/tmp/crash";
inline constexpr const char* kSecaoCrash = "Crash";
inline constexpr const char* kCrashDescricao = "Descricao";
inline constexpr const char* kCrashNome = "Nome";
inline constexpr const char* kCrashPasta = "Pasta";
inline constexpr const char* kCrashTimeOut = "TimeOut";
inline constexpr const char* kCrashPodeInterromper = "PodeInterromper";
inline constexpr const char* kCrashEsperaAbrir = "EsperaAbrir";

// Error texts.
inline constexpr const char* kErroInicializa = "Erro smf.Inicializa: ";
inline constexpr const char* kPastaNaoDefinida = "O atributo [PastaSemaforo] não está definido";
// A folder longer than the attribute holds: refused, never cut.
inline constexpr const char* kPastaLongaInicio = "O atributo [PastaSemaforo] passa de ";
inline constexpr const char* kPastaLongaMeio = " caracteres (a pasta tem ";
inline constexpr const char* kPastaLongaFim = ")";
inline constexpr const char* kPastaNaoExisteInicio = "A pasta [";
inline constexpr const char* kPastaNaoExisteFim = "] não existe ou não pode ser acessada";
inline constexpr const char* kNomeNaoDefinido = "O atributo [NomeSemaforo] não está definido";
inline constexpr const char* kDescricaoNaoDefinida =
    "O atributo [DescricaoSemaforo] não está definido";
// A name that would leave the folder or break a line of the lists.
inline constexpr const char* kNomeInvalido =
    "O atributo [NomeSemaforo] contém caracteres inválidos (separadores de pasta ou de linha)";
inline constexpr const char* kAbrirInicio = "Não foi possível abrir o arquivo [";
inline constexpr const char* kAbrirFim = "]. Erro desconhecido.";
inline constexpr const char* kGeralExecutando = "Um processo geral está sendo executado por ";
inline constexpr const char* kSemelhanteExecutando =
    "Um processo semelhante está sendo executado por ";
inline constexpr const char* kAguardarEle =
    ". É necessário aguardar que ele seja encerrado antes de executar essa função do sistema";
inline constexpr const char* kExistemInicio = "Existe(m) ";
inline constexpr const char* kExistemFim =
    " processo(s) iniciado(s). É necessário aguardar que os mesmos sejam encerrados antes de "
    "executar essa função do sistema";
// A read of the process table that failed for another reason than a missing row.
inline constexpr const char* kConsultarFim = ") ao consultar a tabela ArqSMF.";
inline constexpr const char* kErro = "Erro ";
inline constexpr const char* kAdicionarMeio = ") ao adicionar o processo \"";
inline constexpr const char* kAdicionarFim = "\" na tabela ArqSMF.";
inline constexpr const char* kAtualizarHistoricoFim = ") ao atualizar o histórico de processos ativos";
inline constexpr const char* kRemovidoInicio = "Processo ";
inline constexpr const char* kRemovidoFim = " foi removido da lista de processos ativos.";
inline constexpr const char* kAtualizarProcessoInicio = "Erro ao atualizar o processo ";

}  // namespace coordination::smf_textos
