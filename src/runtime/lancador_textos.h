// Texts of the component launcher. People read them in its reports and the
// started programs read the parameters, so they stay exactly as written here.
#pragma once

namespace runtime::lancador_textos {

// An unknown system code: "Sistema " + code + " não esperado."
inline constexpr const char* kSistema = "Sistema ";
inline constexpr const char* kNaoEsperado = " não esperado.";

// A missing component: "Componente " + code + ".exe não localizado. ..."
inline constexpr const char* kComponente = "Componente ";
inline constexpr const char* kNaoLocalizado =
    ".exe não localizado. Por favor, reinstale o sistema.";

// The report of a failed start.
inline constexpr const char* kErroRequisicao =
    "Ocorreu o seguinte erro ao enviar a requisição para o ";
inline constexpr const char* kCliqueNaoAvise =
    "\"||Clique em \"Não avise\" para não receber mais esse aviso.";
inline constexpr const char* kTituloAviso = "Atenção";
inline constexpr const char* kBotoesAviso = "OK|Não avise";

// Parameters the launcher adds.
inline constexpr const char* kParametroPastaConfiguracao = "pc=";
inline constexpr const char* kParametroPastaOriginal = "po=";
inline constexpr const char* kModoServico = " svc=1 ";
// Parameters holding this never report a failure.
inline constexpr const char* kSilencioso = "/silent";

}  // namespace runtime::lancador_textos
