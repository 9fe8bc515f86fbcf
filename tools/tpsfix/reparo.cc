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
//     is ever written to.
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
//     it are damaged too, go on upward until a long run of numbers gives
//     nothing (kDesistencia), or a run of damaged numbers (kSondagem) is
//     followed by damage at every probe up to that distance: the damaged
//     end of the file, beyond which no record can be reached.
//  6. For each number from 1: read the record alone. Not there: a deleted
//     record or a gap. Its page damaged: count the number as unreadable and go
//     on. Read: add it to the work file; when it repeats a unique key already
//     written the record is left out and counted. Changes are committed in
//     batches.
//  7. With /K rebuild every key of the work file at the end.
//  8. Close both files, remove a stale journal of the destination (it would
//     be played back into the new file) and rename the work file to the
//     destination, so that the name only ever holds a whole file. On any
//     failure the work file is removed instead.
#include "tpsfix/reparo.h"

#include <sys/stat.h>
#include <unistd.h>

#include "dictionary/catalogo.h"
#include "platform/file_system.h"
#include "tables/record.h"
#include "tables/table.h"
#include "tpsfix/declaracao_arquivo.h"
#include "tpsfix/mensagens.h"

namespace tpsfix {
namespace {

// Unreadable or missing numbers in a row after which the search for records
// beyond a damaged end of the file stops.
constexpr std::int64_t kDesistencia = 100000;
constexpr std::int64_t kSondagem = 1000;
// A cut file is lengthened to 2, 4, ... up to 2^kAlongamentos times its size.
constexpr int kAlongamentos = 16;
constexpr std::int64_t kRegistrosPorTransacao = 10000;

bool MesmoArquivo(const std::string& a, const std::string& b) {
  struct stat sa = {};
  struct stat sb = {};
  const std::string ra = platform::ResolvePath(a);
  const std::string rb = platform::ResolvePath(b);
  if (stat(ra.c_str(), &sa) == 0 && stat(rb.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  return ra == rb;
}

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

void RemoveArquivoTrabalho(const std::string& caminho) {
  (void)platform::RemoveFile(caminho);
  (void)platform::RemoveFile(caminho + "-journal");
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
    if (feita) RemoveArquivoTrabalho(caminho);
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

// Steps 5 and 6: copies what can be read from origem into destino.
bool CopiaRegistros(tables::Table* origem, tables::Table* destino, ResultadoReparo* resultado,
                    std::string* erro) {
  std::int64_t ultimo = 0;
  const bool ultimo_conhecido = origem->LastRecordNumber(&ultimo);
  if (!ultimo_conhecido && origem->error().number != tables::kFileSystemError) {
    *erro = "não foi possível ler a origem: " + DescreveErro(origem->error());
    return false;
  }
  tables::Record record(*origem->decl());
  std::int64_t sem_registro = 0;  // numbers in a row that gave nothing
  std::int64_t ilegiveis_seguidos = 0;
  std::int64_t na_transacao = 0;
  if (!destino->BeginTransaction()) {
    *erro = "não foi possível gravar o destino: " + DescreveErro(destino->error());
    return false;
  }
  for (std::int64_t numero = 1;
       ultimo_conhecido ? numero <= ultimo : sem_registro < kDesistencia; ++numero) {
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
      ++ilegiveis_seguidos;
      if (!ultimo_conhecido && ilegiveis_seguidos == kSondagem &&
          SoDanoAdiante(origem, numero, &record)) {
        break;
      }
      continue;
    }
    // Numbers of a damaged page count as unreadable only when a record
    // follows them: beyond the last record they held nothing we can tell.
    resultado->ilegiveis += ilegiveis_seguidos;
    ilegiveis_seguidos = 0;
    sem_registro = 0;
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
  if (ultimo_conhecido) resultado->ilegiveis += ilegiveis_seguidos;
  if (!destino->Commit()) {
    *erro = "não foi possível gravar o destino: " + DescreveErro(destino->error());
    return false;
  }
  return true;
}

}  // namespace

bool Repara(const OpcoesReparo& opcoes, ResultadoReparo* resultado, std::string* erro) {
  *resultado = ResultadoReparo();
  // 1.
  const tables::TableDecl* decl = ReconheceExemplo(opcoes.exemplo, erro);
  if (decl == nullptr) return false;
  resultado->declaracao = decl;

  // 2.
  if (MesmoArquivo(opcoes.destino.caminho, opcoes.origem.caminho) ||
      MesmoArquivo(opcoes.destino.caminho, opcoes.exemplo.caminho)) {
    *erro = "o destino " + opcoes.destino.caminho +
            " não pode ser a origem nem o exemplo: nenhum dos dois é alterado";
    return false;
  }

  // 3.
  const std::string destino_final = platform::ResolvePath(opcoes.destino.caminho);
  tables::Table origem;
  CopiaOrigem copia(destino_final + ".origem" + std::to_string(getpid()));
  if (!AbreOrigem(*decl, opcoes.origem, &copia, &origem, erro)) return false;

  // 4.
  const std::string trabalho = destino_final + ".tpsfix" + std::to_string(getpid());
  RemoveArquivoTrabalho(trabalho);
  tables::Table destino;
  destino.Point(*decl, trabalho);
  destino.SetPassword(SenhaDaDeclaracao(*decl, opcoes.destino.senha));
  if (!destino.Create(/*with_keys=*/true) || !destino.Open(tables::OpenMode::kExclusive)) {
    *erro = "não foi possível criar o destino: " + DescreveErro(destino.error());
    RemoveArquivoTrabalho(trabalho);
    return false;
  }

  // 5, 6, 7.
  bool ok = CopiaRegistros(&origem, &destino, resultado, erro);
  if (ok && opcoes.reconstroi_chaves &&
      !(destino.Send("FULLBUILD=on") && destino.BuildKeys())) {
    *erro = "não foi possível reconstruir as chaves: " + DescreveErro(destino.error());
    ok = false;
  }
  origem.Close();
  destino.Close();

  // 8.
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
  if (!ok) RemoveArquivoTrabalho(trabalho);
  return ok;
}

}  // namespace tpsfix
