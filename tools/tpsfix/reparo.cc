/*
 * Runs the repair and words its outcome. Repara copies the command-line files into
 * tables::SalvageOptions, adds the catalogue lookup that finds the declaration, and calls
 * tables::Salvage. On failure it turns the result into a message with DescreveFalha.
 * DescrevePerdidos builds the summary of lost records from the result's counts, and DescreveFalha
 * also uses it when nothing could be read. Each failure kind maps to one message, built from the
 * error, status or paths recorded in the result.
 */
#include "tpsfix/reparo.h"

#include "dictionary/catalogo.h"
#include "tpsfix/mensagens.h"

namespace tpsfix {

std::string DescrevePerdidos(const tables::SalvageResult& r) {
  // The breakdown into repeated unique keys and unreadable records is added to every form of the
  // summary.
  const std::string partes = " (chave única repetida: " + std::to_string(r.repeated) +
                             "; ilegíveis em páginas danificadas: " +
                             std::to_string(r.unreadable) + ")";
  // When the loss is certain, the count stands alone, followed by the breakdown.
  if (!r.loss_uncertain) return "Registros perdidos: " + std::to_string(r.lost()) + partes;
  std::string texto = "Registros perdidos: ";
  // An uncertain loss with a positive count is a lower bound ("ao menos 5"); zero means the count
  // is not known at all.
  texto += r.lost() > 0 ? "ao menos " + std::to_string(r.lost()) : "número desconhecido";
  texto += partes + "; o total não pode ser sabido: ";
  // A positive highest_number is the last record number the file still shows, and damaged pages
  // lie beyond it.
  texto += r.highest_number > 0 ? "há páginas danificadas além do registro " +
                                      std::to_string(r.highest_number) +
                                      ", o maior número que o arquivo ainda mostra"
                                : "há páginas danificadas, e o arquivo não mostra número de "
                                  "registro algum";
  // Missing pages are mentioned only when fewer are present than the header counts, for example 40
  // of 64.
  if (r.pages_present < r.pages) {
    texto += ", e o arquivo tem só " + std::to_string(r.pages_present) + " das " +
             std::to_string(r.pages) + " páginas que o seu cabeçalho conta";
  }
  return texto;
}

std::string DescreveFalha(const OpcoesReparo& opcoes, const tables::SalvageResult& r) {
  using tables::SalvageFailure;
  // Each failure kind gets one message, and kNone gives an empty text.
  switch (r.failure) {
    case SalvageFailure::kNone:
      return {};
    case SalvageFailure::kExampleUnreadable:
      return "não foi possível ler o arquivo de exemplo: " + DescreveErro(r.error);
    case SalvageFailure::kExampleUnknown:
      // Names the label found in the example file, which the catalogue lookup did not recognise.
      return "o arquivo de exemplo " + opcoes.exemplo.caminho + " é da tabela " + r.label +
             ", que não conhecemos";
    case SalvageFailure::kExampleDoesNotOpen:
      // This case reads r.declaration, so the salvage must have set it once the example was
      // recognised.
      return "o arquivo de exemplo não abre como " + r.declaration->label + ": " +
             DescreveErro(r.error);
    case SalvageFailure::kDestinationIsInput:
      // Uses the path from the command line, while the later destination cases use r.destination
      // as the salvage recorded it.
      return "o destino " + opcoes.destino.caminho +
             " não pode ser a origem nem o exemplo: nenhum dos dois é alterado";
    case SalvageFailure::kDestinationInUse:
      return "o destino " + r.destination + " está aberto em outro programa; não é substituído";
    case SalvageFailure::kDestinationNotReserved:
      // A failed reservation shows only the status text, where the other status cases use
      // ToString.
      return "não foi possível reservar o destino " + r.destination + ": " + r.status.text();
    case SalvageFailure::kOriginDoesNotOpen:
      return "não foi possível abrir a origem: " + DescreveErro(r.error);
    case SalvageFailure::kOriginNotCopied:
      return "a origem tem uma transação interrompida e não foi possível copiá-la: " +
             r.status.ToString();
    case SalvageFailure::kOriginCopyDoesNotOpen:
      // Shows two errors: the origin's own, then the one from opening its copy with the
      // interrupted transaction undone.
      return "não foi possível abrir a origem: " + DescreveErro(r.origin_error) +
             "; nem a sua cópia com a transação interrompida desfeita: " + DescreveErro(r.error);
    case SalvageFailure::kDestinationNotCreated:
      return "não foi possível criar o destino: " + DescreveErro(r.error);
    case SalvageFailure::kOriginUnreadable:
      return "não foi possível ler a origem: " + DescreveErro(r.error);
    case SalvageFailure::kOriginReadStopped:
      return "leitura da origem interrompida no registro " + std::to_string(r.last_number) +
             ": " + DescreveErro(r.error);
    case SalvageFailure::kDestinationNotWritten:
      return "não foi possível gravar o destino: " + DescreveErro(r.error);
    case SalvageFailure::kNothingReadable:
      // The loss summary is appended because, with nothing read, it explains what the salvage
      // found in the origin.
      return "nenhum registro pôde ser lido de " + opcoes.origem.caminho +
             ", que tem páginas danificadas. " + DescrevePerdidos(r);
    case SalvageFailure::kKeysNotBuilt:
      return "não foi possível reconstruir as chaves: " + DescreveErro(r.error);
    case SalvageFailure::kOldJournalNotRemoved:
      return "não foi possível remover o diário antigo do destino: " + r.status.ToString();
    case SalvageFailure::kDestinationNotPlaced:
      return "não foi possível gravar o destino " + r.destination + ": " + r.status.ToString();
  }
  // Reached only for a failure value that none of the cases above covers.
  return {};
}

bool Repara(const OpcoesReparo& opcoes, platform::FileSystem& fs, tables::SalvageResult* resultado,
            std::string* erro) {
  tables::SalvageOptions salvage;
  salvage.origin = {opcoes.origem.caminho, opcoes.origem.senha};
  salvage.destination = {opcoes.destino.caminho, opcoes.destino.senha};
  salvage.example = {opcoes.exemplo.caminho, opcoes.exemplo.senha};
  // The example's label is looked up in the catalogue through this function to choose the
  // declaration.
  salvage.find_declaration = dictionary::ProcuraRotulo;
  *resultado = tables::Salvage(salvage, fs);
  // *resultado is filled in either way; on success *erro is left untouched.
  if (resultado->ok()) return true;
  *erro = DescreveFalha(opcoes, *resultado);
  return false;
}

}  // namespace tpsfix
