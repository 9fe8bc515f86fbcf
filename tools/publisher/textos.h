// Texts of the release publisher: its help and its messages.
#pragma once

namespace publisher::textos {

// The help printed for --help, in Portuguese like every text here. It states rules enforced by
// code elsewhere: the default list name "i" + label + ".xml", the signature's trusted comment, the
// SKYFETCH_SIGN_PASSWORD variable for an encrypted key, and that a published version is never
// overwritten. If that behaviour changes, this text must change with it.
inline constexpr const char* kAjuda =
    "skyfetch-publish: publica uma versão de um sistema na pasta das versões do\n"
    "serviço de atualização (skyfetch-service): um zip por arquivo e a lista de\n"
    "componentes.\n"
    "\n"
    "Uso: skyfetch-publish --source PASTA --releases PASTA --label RÓTULO\n"
    "                      --version V.R.C [--list NOME] [--sign CHAVE]\n"
    "\n"
    "  --source PASTA     pasta com os arquivos da versão como ficam instalados\n"
    "                     (as subpastas viram subpastas do sistema)\n"
    "  --releases PASTA   pasta das versões do serviço (a de skyfetch-service\n"
    "                     --releases)\n"
    "  --label RÓTULO     rótulo do sistema no serviço (merivault, quorvist3,\n"
    "                     merimon)\n"
    "  --version V.R.C    versão, release e compilação, por exemplo 2.5.15\n"
    "  --list NOME        nome da lista de componentes (padrão: \"i\" + rótulo +\n"
    "                     \".xml\", o único que o serviço conta)\n"
    "  --sign CHAVE       assina a lista com a chave secreta minisign CHAVE\n"
    "                     (minisign -G): grava LISTA.minisig com o comentário\n"
    "                     confiável \"skyfetch RÓTULO V.R.C\"; a senha de uma chave\n"
    "                     cifrada vem de SKYFETCH_SIGN_PASSWORD\n"
    "  --help             mostra esta ajuda\n"
    "\n"
    "A versão é montada numa pasta temporária e só aparece quando está completa.\n"
    "Uma versão já publicada nunca é sobrescrita.\n";

// Starts each message line. The texts below end in ": " or a space, so the path, name or option
// they concern can be appended after them.
inline constexpr const char* kPrefixo = "skyfetch-publish: ";
inline constexpr const char* kChaveIlegivel = "não foi possível ler a chave secreta ";
inline constexpr const char* kAssinaturaNaoGravada = "não foi possível gravar a assinatura ";
inline constexpr const char* kOpcaoDesconhecida = "opção desconhecida: ";
inline constexpr const char* kFaltaValor = "falta o valor da opção ";
inline constexpr const char* kFaltaOpcao = "falta a opção ";

// This text and kVersaoInvalida, kNomeInvalido and kPastaLonga tell the user the limits the checks
// apply: 21 characters, numbers from 0 to 255 without leading zeros, and 200 characters. They must
// change together with those checks.
inline constexpr const char* kRotuloInvalido =
    "rótulo inválido (letras minúsculas, números, \"-\" e \"_\", até 21 caracteres): ";
inline constexpr const char* kVersaoInvalida =
    "versão inválida (três números de 0 a 255 sem zeros à esquerda, como 2.5.15): ";
inline constexpr const char* kListaInvalida = "nome de lista de componentes inválido: ";
// A warning, not an error: the text says the service offers only a version whose list carries the
// name that follows, so a list under another name is still written.
inline constexpr const char* kAvisoLista =
    "aviso: o serviço só oferece uma versão cuja lista de componentes se chama ";
inline constexpr const char* kOrigemNaoExiste = "pasta de origem não encontrada: ";
inline constexpr const char* kReleasesNaoExiste = "pasta das versões não encontrada: ";
inline constexpr const char* kOrigemVazia = "a pasta de origem não tem nenhum arquivo: ";
inline constexpr const char* kOrigemIlegivel = "não foi possível ler a pasta ";
inline constexpr const char* kNomeInvalido =
    "nome que não pode ser publicado (só letras sem acento, números, \".\", \"_\", \"-\", "
    "\"(\", \")\", \"~\" e \"@\", sem \".\" no fim nem nome reservado do Windows, "
    "até 200 caracteres): ";
inline constexpr const char* kPastaLonga = "caminho de pasta longo demais (até 200 caracteres): ";
// Followed by the two names that collide, joined by kE.
inline constexpr const char* kNomesColidem =
    "nomes que se confundem sem distinguir maiúsculas (na pasta da versão ou na pasta de "
    "download do Skyfetch): ";
inline constexpr const char* kE = " e ";
inline constexpr const char* kNaoEArquivo = "não é um arquivo comum nem uma pasta: ";
inline constexpr const char* kLinkParaFora = "link para fora da pasta de origem: ";
// 2147483647 is the largest signed 32-bit integer, the largest file size accepted.
inline constexpr const char* kMuitoGrande = "arquivo grande demais (até 2147483647 bytes): ";
inline constexpr const char* kDataForaDoIntervalo =
    "data de modificação fora do intervalo de 1801 a 9999: ";
// For a file that differs, while publishing, from what was checked before anything was written.
inline constexpr const char* kMudou = "o arquivo mudou durante a publicação: ";
inline constexpr const char* kArquivoIlegivel = "não foi possível ler o arquivo ";
inline constexpr const char* kJaPublicada = "versão já publicada: ";
inline constexpr const char* kPastaNaoCriada = "não foi possível criar a pasta ";
inline constexpr const char* kZipNaoGravado = "não foi possível gravar o zip ";
// Followed by one of the three reasons below, which say how the written zip differs from its
// source file.
inline constexpr const char* kZipNaoConfere = "o zip gravado não confere com o arquivo: ";
inline constexpr const char* kNaoUmaEntrada = "não tem exatamente uma entrada";
inline constexpr const char* kOutroNome = "a entrada tem outro nome";
inline constexpr const char* kOutroConteudo = "o conteúdo é outro";
inline constexpr const char* kListaNaoGravada = "não foi possível gravar a lista de componentes ";
inline constexpr const char* kNaoPublicada = "não foi possível pôr a versão no lugar: ";

// Pieces of the success report: the prefix word, a file count with kArquivos, a byte total with
// kBytes, and the folder after kEm.
inline constexpr const char* kPublicada = "publicada: ";
inline constexpr const char* kArquivos = " arquivos";
inline constexpr const char* kBytes = " bytes";
inline constexpr const char* kEm = " em ";

}  // namespace publisher::textos
