// Names and texts of the data conversions. The file, section and key names
// are shared with the family's other programs and stay as written here.
#pragma once

namespace installation::conversoes_textos {

// The conversion record.
inline constexpr const char* kArquivoControle = "CtrlCnv.tps";
inline constexpr const char* kSecao = "Data";
inline constexpr const char* kPrefixoChave = "Conversao";
// Held while the pending conversions are checked, made and recorded.
inline constexpr const char* kArquivoVez = "CtrlCnv.lck";

// Records of older releases, all in the section [data].
inline constexpr const char* kSecaoAntiga = "data";
inline constexpr const char* kArquivoAntigo0 = "NFeCnv0.tps";
inline constexpr const char* kChaveAntiga0 = "ConversaoOwner";
inline constexpr const char* kArquivoAntigo1 = "NFeCnv1.tps";
inline constexpr const char* kChaveAntiga1 = "Conversao1";
inline constexpr const char* kArquivoAntigo2 = "NFeCnv2.tps";
inline constexpr const char* kChaveAntiga2 = "Conversao2";
inline constexpr const char* kArquivoAntigo4 = "NFeCnv4.tps";
inline constexpr const char* kChaveAntiga4 = "Convertido";

// Delegated conversions.
inline constexpr const char* kSistemaMerivault = "merivault";
inline constexpr const char* kSistemaMerimon = "merimon";
inline constexpr const char* kSistemaQuorvist = "quorvist";
inline constexpr const char* kComponenteMerivault = "merivault.exe";
inline constexpr const char* kParametroRoda = "RodaConversao";

// Values the conversions test for and write.
inline constexpr const char* kReferenciaExterna = "EXTERNO";
inline constexpr const char* kDanfeSimplificado = "DANFE_SIMPL";
inline constexpr const char* kDanfeSimplificadoNovo = "-DANFE_SIMPL";
inline constexpr const char* kDanfeSimplificadoCifrao = "$DANFE_SIMPL";
inline constexpr const char* kDanfeSimplificadoBarra = "/DANFE_SIMPL";
inline constexpr const char* kNomeExportacao = "Exportação ";

// Messages of a conversion that stays pending: kConversao + number +
// kNaoRealizada + what failed + the table + kErro + number "-" texts +
// kPendente.
inline constexpr const char* kLog = "sistema";
inline constexpr const char* kConversao = "Conversão ";
inline constexpr const char* kNaoRealizada = " não realizada: ";
inline constexpr const char* kAbrir = "não foi possível abrir a tabela ";
inline constexpr const char* kLer = "não foi possível ler um registro da tabela ";
inline constexpr const char* kGravar = "não foi possível gravar um registro da tabela ";
inline constexpr const char* kConfirmar = "não foi possível gravar as alterações da tabela ";
inline constexpr const char* kNaoCabe = "o novo conteúdo não cabe no campo ";
inline constexpr const char* kDoRegistro = " do registro ";
inline constexpr const char* kDaTabela = " da tabela ";
inline constexpr const char* kErro = ". Erro ";
inline constexpr const char* kPendente =
    ". Nenhum registro foi alterado; a conversão será feita na próxima verificação diária.";
inline constexpr const char* kRegistrar = "não foi possível registrar a conversão em ";
inline constexpr const char* kControleIlegivel =
    "Não foi possível ler o controle de conversões ";
inline constexpr const char* kNenhumaConversao = ". Nenhuma conversão foi feita.";
inline constexpr const char* kSemVez =
    "Conversões pendentes não realizadas: não foi possível obter o acesso exclusivo a ";
inline constexpr const char* kProximaVerificacao =
    ". As conversões serão feitas na próxima verificação diária.";

}  // namespace installation::conversoes_textos
