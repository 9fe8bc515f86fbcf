/*
 * Finds the table declaration for a file, in this order: a name given explicitly (first as a
 * label, then as a catalog name), the file's path in the catalog, then the label stored inside an
 * existing file. Each failure writes a message into *erro and returns null.
 */
#include "tpsfix/declaracao_arquivo.h"

#include "dictionary/catalogo.h"
#include "platform/file_system.h"
#include "tables/file_label.h"
#include "tpsfix/mensagens.h"

namespace tpsfix {

const tables::TableDecl* DeclaracaoPorNome(std::string_view nome) {
  // The label is tried first, so a name that is both a label and a catalog name resolves as the
  // label.
  const tables::TableDecl* decl = dictionary::ProcuraRotulo(nome);
  return decl != nullptr ? decl : dictionary::ProcuraCatalogo(nome);
}

bool RotuloGuardado(const std::string& caminho, const std::string& senha, std::string* rotulo,
                    std::string* erro) {
  tables::TableError falha;
  if (tables::ReadFileLabel(caminho, senha, rotulo, &falha)) return true;
  *erro = DescreveErro(falha);
  return false;
}

const tables::TableDecl* DeclaracaoDoArquivo(const std::string& caminho,
                                             std::string_view nome_declaracao,
                                             const std::string& senha, std::string* erro) {
  if (!nome_declaracao.empty()) {
    const tables::TableDecl* decl = DeclaracaoPorNome(nome_declaracao);
    if (decl == nullptr) *erro = "declaração desconhecida: " + std::string(nome_declaracao);
    return decl;
  }
  // The catalog needs no file, which lets cria make a new table by its catalog name.
  if (const tables::TableDecl* decl = dictionary::ProcuraCatalogo(caminho)) return decl;
  if (!platform::PathExists(caminho)) {
    *erro = "o nome de " + caminho +
            " não está no catálogo; diga a declaração com --declaracao";
    return nullptr;
  }
  std::string rotulo;
  std::string falha;
  if (!RotuloGuardado(caminho, senha, &rotulo, &falha)) {
    *erro = "o nome de " + caminho + " não está no catálogo e o arquivo não abre: " + falha;
    return nullptr;
  }
  // A stored label is looked up only as a label, never as a catalog name.
  const tables::TableDecl* decl = dictionary::ProcuraRotulo(rotulo);
  if (decl == nullptr) *erro = caminho + " guarda a tabela " + rotulo + ", que não conhecemos";
  return decl;
}

}  // namespace tpsfix
