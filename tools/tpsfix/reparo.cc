// Repair of a damaged table file.
//
// A table file is an SQLite database, one row per record, the row number
// being the record number. Damage to a page makes every read that touches it
// fail, so a reading in file order stops at the first damaged page; reading
// record by record by number passes over it and loses only the records that
// lived on it.
//
// Algorithm:
//  1. Recognise the declaration through the example file: the label of the
//     layout it stores names the declaration, and the example must open with
//     it (same fields and keys). The example decides, not the file names,
//     since the maintenance names it "<table>.tps.tpe".
//  2. Refuse a destination that is the origin or the example, so that neither
//     is ever written to, and one that another program has open (a load
//     writing into it): its journal and its file are that program's. The
//     destination's lock is held from here to the end, so nobody opens it
//     meanwhile. Remove the work files that killed repairs into the
//     destination left.
//  3. Open the origin for reading only, through that declaration, with its
//     password. When a writer died inside a transaction its journal lies
//     beside the origin and must be played back before the records can be
//     read: that is done on a copy of both, so the origin is never written.
//     A file cut short (an interrupted copy) is refused by the engine as
//     damaged, for it holds fewer pages than its header says: it is read from
//     a copy lengthened with empty pages (a sparse tail), whose records beyond
//     the cut are then simply unreadable.
//  4. Create a work file beside the destination with the declared layout,
//     keys and protection, and open it exclusively.
//  5. Find the highest record number of the origin. When the pages that hold
//     it are damaged, the keys may still tell record numbers (an index keeps
//     them apart from the records): look at least up to the highest they
//     give. Beyond it, go on upward until a long run of numbers gives
//     nothing (kDesistencia), or a run of damaged numbers (kSondagem) is
//     followed by damage at every probe up to that distance: the damaged end
//     of the file, beyond which no record can be reached.
//  6. For each number from 1: read the record alone. Not there: a deleted
//     record or a gap. Its page damaged: note the number and go on. Read:
//     add it to the work file; when it repeats a unique key already written
//     the record is left out and counted. Changes are committed in batches.
//  7. Count as lost the damaged numbers up to the highest record number the
//     file still tells (the last one, or the highest a key or a read record
//     gives). Damage beyond it may have held any number of records: the
//     loss is then unknown beyond that count, and the summary says so.
//  8. When not one record could be read and damage was met, fail: a repair
//     that would replace the table with an empty one is no repair.
//  9. With /K rebuild every key of the work file at the end.
// 10. Close both files, remove a stale journal of the destination (it would
//     be played back into the new file) and rename the work file to the
//     destination, so that the name only ever holds a whole file. On any
//     failure the work file is removed instead; the copies of the origin
//     always are.
#include "tpsfix/reparo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "dictionary/catalogo.h"
#include "platform/file_system.h"
#include "tables/file_lock.h"
#include "tables/record.h"
#include "tables/table.h"
#include "tpsfix/declaracao_arquivo.h"
#include "tpsfix/mensagens.h"
#include "tpsfix/sobras.h"

namespace tpsfix {
namespace {

// Unreadable or missing numbers in a row after which the search for records
// beyond a damaged end of the file stops.
constexpr std::int64_t kDesistencia = 100000;
constexpr std::int64_t kSondagem = 1000;
// A cut file is lengthened to 2, 4, ... up to 2^kAlongamentos times its size.
constexpr int kAlongamentos = 16;
constexpr std::int64_t kRegistrosPorTransacao = 10000;

constexpr char kSufixoCopia[] = ".origem";

// Step 1.
const tables::TableDecl* ReconheceExemplo(const ArquivoSenha& exemplo, std::string* erro) {
  std::string rotulo;
  std::string falha;
  if (!RotuloGuardado(exemplo.caminho, exemplo.senha, &rotulo, &falha)) {
    *erro = "não foi possível ler o arquivo de exemplo: " + falha;
    return nullptr;
  }
  const tables::TableDecl* decl = dictionary::ProcuraRotulo(rotulo);
  if (decl == nullptr) {
    *erro = "o arquivo de exemplo " + exemplo.caminho + " é da tabela " + rotulo +
            ", que não conhecemos";
    return nullptr;
  }
  tables::Table tabela;
  tabela.Point(*decl, exemplo.caminho);
  tabela.SetPassword(SenhaDaDeclaracao(*decl, exemplo.senha));
  if (!tabela.Open(tables::OpenMode::kSharedReadOnly)) {
    *erro = "o arquivo de exemplo não abre como " + decl->label + ": " +
            DescreveErro(tabela.error());
    return nullptr;
  }
  return decl;
}

// True when the numbers numero + kSondagem, + 2 x kSondagem, + 4 x ... up
// to kDesistencia all lie on damaged pages.
bool SoDanoAdiante(tables::Table* origem, std::int64_t numero, tables::Record* record) {
  for (std::int64_t passo = kSondagem; passo <= kDesistencia; passo *= 2) {
    if (origem->ReadRecordNumber(numero + passo, record) ||
        origem->error().number != tables::kFileSystemError) {
      return false;
    }
  }
  return true;
}

// A copy of the origin and its journal, removed when the repair ends.
struct CopiaOrigem {
  explicit CopiaOrigem(std::string c) : caminho(std::move(c)) {}
  ~CopiaOrigem() {
    if (feita) RemoveTrabalho(caminho);
  }
  std::string caminho;
  bool feita = false;
};

// Step 3 for a file cut short: a copy lengthened until it opens. False
// when no length helps (the damage is another).
bool AbreCopiaAlongada(const tables::TableDecl& decl, const ArquivoSenha& arquivo,
                       CopiaOrigem* copia, tables::Table* origem) {
  copia->feita = true;
  platform::FileInfo info;
  if (!platform::CopyFile(platform::ResolvePath(arquivo.caminho), copia->caminho, true).ok() ||
      !platform::GetFileInfo(copia->caminho, &info).ok() || info.size == 0 ||
      !platform::ClearReadOnly(copia->caminho).ok()) {
    return false;
  }
  origem->Point(decl, copia->caminho);
  origem->SetPassword(SenhaDaDeclaracao(decl, arquivo.senha));
  for (int vez = 1; vez <= kAlongamentos; ++vez) {
    if (truncate(copia->caminho.c_str(), static_cast<off_t>(info.size << vez)) != 0) return false;
    if (origem->Open(tables::OpenMode::kSharedReadOnly)) return true;
    if (origem->error().number != tables::kFileSystemError) return false;
  }
  return false;
}

// Step 3: opens the origin, or a copy of it with its journal played back,
// or a lengthened copy of a file cut short.
bool AbreOrigem(const tables::TableDecl& decl, const ArquivoSenha& arquivo, CopiaOrigem* copia,
                tables::Table* origem, std::string* erro) {
  origem->Point(decl, arquivo.caminho);
  origem->SetPassword(SenhaDaDeclaracao(decl, arquivo.senha));
  if (origem->Open(tables::OpenMode::kSharedReadOnly)) return true;
  const tables::TableError falha = origem->error();
  const std::string diario = platform::ResolvePath(arquivo.caminho) + "-journal";
  if (falha.number == tables::kFileSystemError && !platform::IsRegularFile(diario)) {
    if (AbreCopiaAlongada(decl, arquivo, copia, origem)) return true;
    *erro = "não foi possível abrir a origem: " + DescreveErro(falha);
    return false;
  }
  if (falha.number != tables::kAccessDenied || !platform::IsRegularFile(diario)) {
    *erro = "não foi possível abrir a origem: " + DescreveErro(falha);
    return false;
  }
  copia->feita = true;
  platform::Status status =
      platform::CopyFile(platform::ResolvePath(arquivo.caminho), copia->caminho, true);
  if (status.ok()) status = platform::CopyFile(diario, copia->caminho + "-journal", true);
  // The copies of a read-only origin are read-only too; the journal is
  // played back into them.
  if (status.ok()) status = platform::ClearReadOnly(copia->caminho);
  if (status.ok()) status = platform::ClearReadOnly(copia->caminho + "-journal");
  if (!status.ok()) {
    *erro = "a origem tem uma transação interrompida e não foi possível copiá-la: " +
            status.ToString();
    return false;
  }
  origem->Point(decl, copia->caminho);
  origem->SetPassword(SenhaDaDeclaracao(decl, arquivo.senha));
  if (!origem->Open(tables::OpenMode::kShared)) {
    *erro = "não foi possível abrir a origem: " + DescreveErro(falha) +
            "; nem a sua cópia com a transação interrompida desfeita: " +
            DescreveErro(origem->error());
    return false;
  }
  return true;
}

// Step 5: the highest record number the keys of the origin hold (0 for
// none). An index keeps the record numbers apart from the records, so they
// outlive damage to the records' own pages; a damaged index ends its read
// early, and what came before still counts. The keys leave out records whose
// key fields are blank, so they never prove that no higher number existed.
std::int64_t MaiorNumeroDasChaves(tables::Table* origem) {
  std::int64_t maior = 0;
  for (const tables::KeyDecl& chave : origem->decl()->keys) {
    (void)origem->ReadKey(chave.name, [&](const tables::Table::KeyEntry& entrada) {
      maior = std::max(maior, entrada.record_number);
      return true;
    });
  }
  return maior;
}

// Steps 5 to 7: copies what can be read from origem into destino.
bool CopiaRegistros(tables::Table* origem, tables::Table* destino, ResultadoReparo* resultado,
                    std::string* erro) {
  std::int64_t ultimo = 0;
  const bool ultimo_conhecido = origem->LastRecordNumber(&ultimo);
  if (!ultimo_conhecido && origem->error().number != tables::kFileSystemError) {
    *erro = "não foi possível ler a origem: " + DescreveErro(origem->error());
    return false;
  }
  // Numbers up to here are all looked at: records are known to reach it.
  const std::int64_t ate = ultimo_conhecido ? ultimo : MaiorNumeroDasChaves(origem);
  resultado->maior_numero = ate;
  tables::Record record(*origem->decl());
  std::int64_t sem_registro = 0;  // numbers in a row that gave nothing
  // Damaged numbers since the last record read, up to ate and beyond it.
  std::int64_t ilegiveis_ate = 0;
  std::int64_t ilegiveis_alem = 0;
  std::int64_t na_transacao = 0;
  if (!destino->BeginTransaction()) {
    *erro = "não foi possível gravar o destino: " + DescreveErro(destino->error());
    return false;
  }
  for (std::int64_t numero = 1;
       numero <= ate || (!ultimo_conhecido && sem_registro < kDesistencia); ++numero) {
    resultado->ultimo_numero = numero;
    if (!origem->ReadRecordNumber(numero, &record)) {
      const int falha = origem->error().number;
      if (falha == tables::kRecordNotFound) {
        ++sem_registro;
        continue;
      }
      if (falha != tables::kFileSystemError) {
        *erro = "leitura da origem interrompida no registro " + std::to_string(numero) + ": " +
                DescreveErro(origem->error());
        return false;
      }
      ++sem_registro;
      if (numero <= ate) {
        ++ilegiveis_ate;
      } else if (++ilegiveis_alem % kSondagem == 0 && SoDanoAdiante(origem, numero, &record)) {
        break;
      }
      continue;
    }
    // A record read here shows that the damaged numbers before it were
    // within the file's records.
    resultado->ilegiveis += ilegiveis_ate + ilegiveis_alem;
    ilegiveis_ate = 0;
    ilegiveis_alem = 0;
    sem_registro = 0;
    resultado->maior_numero = std::max(ate, numero);
    ++resultado->lidos;
    if (!destino->Add(record)) {
      if (destino->error().number != tables::kDuplicateKey) {
        *erro = "não foi possível gravar o destino: " + DescreveErro(destino->error());
        return false;
      }
      ++resultado->repetidos;
      continue;
    }
    ++resultado->gravados;
    if (++na_transacao == kRegistrosPorTransacao) {
      na_transacao = 0;
      if (!destino->Commit() || !destino->BeginTransaction()) {
        *erro = "não foi possível gravar o destino: " + DescreveErro(destino->error());
        return false;
      }
    }
  }
  if (!destino->Commit()) {
    *erro = "não foi possível gravar o destino: " + DescreveErro(destino->error());
    return false;
  }
  // 7. Damage beyond every record number the file still tells.
  resultado->ilegiveis += ilegiveis_ate;
  resultado->perda_incerta = ilegiveis_alem > 0;
  return true;
}

// Steps 2 and 10: holds the destination's lock while the file exists, so
// that it is replaced only when no program has it open, and nobody opens it
// until it is. False with *erro when some program has it open.
bool PrendeDestino(const std::string& destino, tables::FileLock* trava, std::string* erro) {
  if (trava->held() || !platform::PathExists(destino)) return true;
  const int falha = trava->Acquire(destino, tables::LockMode::kExclusive, /*writable=*/true);
  if (falha == 0) return true;
  if (falha == EAGAIN) {
    *erro = "o destino " + destino + " está aberto em outro programa; não é substituído";
  } else {
    *erro = "não foi possível reservar o destino " + destino + ": " + std::strerror(falha);
  }
  return false;
}

// The pages of the origin: those its header counts and those its file holds.
void ContaPaginas(tables::Table* origem, const std::string& arquivo, ResultadoReparo* resultado) {
  std::int64_t paginas = 0;
  std::int64_t bytes = 0;
  platform::FileInfo info;
  if (!origem->PageCount(&paginas, &bytes) || bytes <= 0 ||
      !platform::GetFileInfo(arquivo, &info).ok()) {
    return;
  }
  resultado->paginas = paginas;
  resultado->paginas_presentes =
      std::min(paginas, static_cast<std::int64_t>(info.size) / bytes);
}

}  // namespace

std::string DescrevePerdidos(const ResultadoReparo& r) {
  const std::string partes = " (chave única repetida: " + std::to_string(r.repetidos) +
                             "; ilegíveis em páginas danificadas: " +
                             std::to_string(r.ilegiveis) + ")";
  if (!r.perda_incerta) return "Registros perdidos: " + std::to_string(r.perdidos()) + partes;
  std::string texto = "Registros perdidos: ";
  texto += r.perdidos() > 0 ? "ao menos " + std::to_string(r.perdidos()) : "número desconhecido";
  texto += partes + "; o total não pode ser sabido: ";
  texto += r.maior_numero > 0 ? "há páginas danificadas além do registro " +
                                    std::to_string(r.maior_numero) +
                                    ", o maior número que o arquivo ainda mostra"
                              : "há páginas danificadas, e o arquivo não mostra número de "
                                "registro algum";
  if (r.paginas_presentes < r.paginas) {
    texto += ", e o arquivo tem só " + std::to_string(r.paginas_presentes) + " das " +
             std::to_string(r.paginas) + " páginas que o seu cabeçalho conta";
  }
  return texto;
}

bool Repara(const OpcoesReparo& opcoes, ResultadoReparo* resultado, std::string* erro) {
  *resultado = ResultadoReparo();
  // 1.
  const tables::TableDecl* decl = ReconheceExemplo(opcoes.exemplo, erro);
  if (decl == nullptr) return false;
  resultado->declaracao = decl;

  // 2.
  if (platform::SameFile(opcoes.destino.caminho, opcoes.origem.caminho) ||
      platform::SameFile(opcoes.destino.caminho, opcoes.exemplo.caminho)) {
    *erro = "o destino " + opcoes.destino.caminho +
            " não pode ser a origem nem o exemplo: nenhum dos dois é alterado";
    return false;
  }
  const std::string destino_final = platform::ResolvePath(opcoes.destino.caminho);
  tables::FileLock trava_destino;
  if (!PrendeDestino(destino_final, &trava_destino, erro)) return false;
  RemoveSobras(destino_final, kSufixoTabelaNova);
  RemoveSobras(destino_final, kSufixoCopia);

  // 3.
  tables::Table origem;
  CopiaOrigem copia(NomeTrabalho(destino_final, kSufixoCopia));
  RemoveTrabalho(copia.caminho);
  if (!AbreOrigem(*decl, opcoes.origem, &copia, &origem, erro)) return false;
  ContaPaginas(&origem, opcoes.origem.caminho, resultado);

  // 4.
  const std::string trabalho = NomeTrabalho(destino_final, kSufixoTabelaNova);
  RemoveTrabalho(trabalho);
  tables::Table destino;
  destino.Point(*decl, trabalho);
  destino.SetPassword(SenhaDaDeclaracao(*decl, opcoes.destino.senha));
  if (!destino.Create(/*with_keys=*/true) || !destino.Open(tables::OpenMode::kExclusive)) {
    *erro = "não foi possível criar o destino: " + DescreveErro(destino.error());
    destino.Close();
    RemoveTrabalho(trabalho);
    return false;
  }

  // 5, 6, 7.
  bool ok = CopiaRegistros(&origem, &destino, resultado, erro);
  // 8.
  if (ok && resultado->lidos == 0 && (resultado->ilegiveis > 0 || resultado->perda_incerta)) {
    *erro = "nenhum registro pôde ser lido de " + opcoes.origem.caminho +
            ", que tem páginas danificadas. " + DescrevePerdidos(*resultado);
    ok = false;
  }
  // 9.
  if (ok && opcoes.reconstroi_chaves &&
      !(destino.Send("FULLBUILD=on") && destino.BuildKeys())) {
    *erro = "não foi possível reconstruir as chaves: " + DescreveErro(destino.error());
    ok = false;
  }
  origem.Close();
  destino.Close();

  // 10.
  if (ok) ok = PrendeDestino(destino_final, &trava_destino, erro);
  if (ok) {
    platform::Status removido = platform::RemoveFile(destino_final + "-journal");
    if (!removido.ok() && removido.code() != platform::kFileNotFound) {
      *erro = "não foi possível remover o diário antigo do destino: " + removido.ToString();
      ok = false;
    }
  }
  if (ok) {
    const platform::Status renomeado = platform::RenameFile(trabalho, destino_final);
    if (!renomeado.ok()) {
      *erro = "não foi possível gravar o destino " + destino_final + ": " + renomeado.ToString();
      ok = false;
    }
  }
  if (!ok) RemoveTrabalho(trabalho);
  return ok;
}

}  // namespace tpsfix
