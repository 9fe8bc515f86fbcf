// Texts and names of the version record and update trigger. The version file
// and the flag are shared with the family's other programs and the texts are
// shown to people, so they stay exactly as written here.
#pragma once

namespace installation::controle_versao_textos {

// The version file and its keys.
inline constexpr const char* kArquivoConfigI = "ConfigI.tps";
inline constexpr const char* kChaveVersao = "Versao";
inline constexpr const char* kChaveDataVersao = "DataVersao";
// Sections where older releases kept the version, removed from ConfigI.tps.
inline constexpr const char* kSecaoVersaoAntiga = "Versao";
inline constexpr const char* kSecaoDataVersaoAntiga = "DataVersao";
inline constexpr const char* kVersaoAtual = "Versao:Atual";
inline constexpr const char* kReleaseAtual = "Release:Atual";
inline constexpr const char* kCompilacaoAtual = "Compilacao:Atual";
inline constexpr const char* kVersaoAnterior = "Versao:ReleaseAnterior";
inline constexpr const char* kReleaseAnterior = "Release:ReleaseAnterior";
inline constexpr const char* kCompilacaoAnterior = "Compilacao:ReleaseAnterior";
inline constexpr const char* kUltimaBusca = "DataUltimaBuscaPelaRede";
inline constexpr const char* kRun = "Run";
inline constexpr const char* kParm = "Parm";

// The close request flag, under the configuration folder.
inline constexpr const char* kArquivoFechar = "tmp/toupdate.flg";
inline constexpr const char* kSecaoFechar = "Fechar";
inline constexpr const char* kChaveFechar = "Fechar";

// The staging area, under the configuration folder, and its completion mark.
inline constexpr const char* kPastaAtualizacoes = "tmp/update";
inline constexpr const char* kMarcaCompleta = "download.flg";

// The updater and its parameters.
inline constexpr const char* kSkyfetch = "skyfetch";
inline constexpr const char* kManual = "manual=1";
inline constexpr const char* kLocal = "local=";
inline constexpr const char* kSul = "sul=";

// A write of the version file or the flag that failed, in the system log:
// kNaoGravou + file + kErro + number " - " text.
inline constexpr const char* kLog = "sistema";
inline constexpr const char* kNaoGravou = "Não foi possível gravar o controle de versão em ";
inline constexpr const char* kErro = ". Erro ";

// Stops.
inline constexpr const char* kSemSistema = "E necesário popular a Glo:Sistema!";
inline constexpr const char* kPrecisaAtualizar =
    "É preciso atualizar o sistema para uma versão mais recente.";

// The question about a staged release.
inline constexpr const char* kTituloDisponivel = "Atualização Disponível";
inline constexpr const char* kVoceExecuta = "Você está executando a versão ";
inline constexpr const char* kDo = " do ";
inline constexpr const char* kAVersao = ".||A versão ";
inline constexpr const char* kJaBaixada =
    " já foi baixada e está pronta para ser instalada.||Posso instalar agora?";

// The out-of-date window's prompts.
inline constexpr const char* kMarcaVersao = "@versao@";
inline constexpr const char* kMarcaVersaoAtual = "@versao_atual@";
inline constexpr const char* kDesatualizado1 = "Esse sistema está desatualizado.";
inline constexpr const char* kDesatualizado2 =
    "A versão que você está tentando executar é a @versao@, e no entanto a última versão "
    "executada nessa pasta/instalação é a @versao_atual@.";
inline constexpr const char* kDesatualizado3 =
    "É necessário atualizar esse sistema, pois de uma versão para outra é comum ocorrer "
    "mudanças na estrutura dos dados armazenados, e executar uma versão antiga pode provocar "
    "danos à base.";
inline constexpr const char* kDesatualizado4 = "Procurar atualização desse sistema agora?";

}  // namespace installation::controle_versao_textos
