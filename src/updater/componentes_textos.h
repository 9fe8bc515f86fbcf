// Texts of the downloads, the staging of components and the archives: status
// lines and the last-error texts the session shows. They stay exactly as
// written here.
#pragma once

namespace updater::componentes_textos {

// Archives.
inline constexpr const char* kArquivo = "Arquivo ";
inline constexpr const char* kNaoExiste = " não existe.";
inline constexpr const char* kInvalidoOuCorrompido = " inválido ou corrompido. Erro: ";
inline constexpr const char* kFalhaAoMover = "Falha ao mover o arquivo ";
inline constexpr const char* kPara = " para ";
inline constexpr const char* kErroMover = ".|Erro: ";

// Status lines of the downloads.
inline constexpr const char* kConsultandoComponentes = "Consultando componentes de ";
inline constexpr const char* kBaixando = "Baixando ";
inline constexpr const char* kReticencias = "...";
// A list whose entry would place a file outside the system folder.
// A component list refused by the signature rule; the reason follows.
inline constexpr const char* kLogListaRecusada = "Lista de componentes recusada: ";
inline constexpr const char* kLogListaVerificada =
    "Lista de componentes verificada (assinatura de uma chave confiável): ";
inline constexpr const char* kLogArquivoRecusado = "Arquivo do Skyfetch recusado: ";
inline constexpr const char* kSemAssinatura = "sem assinatura (";
inline constexpr const char* kSemSha256 = "componente sem sha256: ";
inline constexpr const char* kLogDestinoRecusado =
    "*** Lista de componentes recusada: destino fora da pasta do sistema em ";

}  // namespace updater::componentes_textos
