// The catalogue of table files that the maintenance recognises, and the
// relations between tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tables/declaration.h"

namespace dictionary {

// The catalogue's declarations in the program's order (the order in which
// look-ups compare names). CONFIGBD is among them; ARQSMF is not.
const std::vector<const tables::TableDecl*>& Catalogo();

// Returns the catalogue declaration whose catalogue name equals file_name
// when both are lower-cased, the first one in catalogue order; nullptr when
// none. A folder part ("\" or "/") in front of the name is ignored: a table
// file is recognised whatever folder it lies in. Names under which the
// family opens a table but which are not catalogue names ("ChaveInf.tps",
// "Emitent.tps") are not found.
const tables::TableDecl* ProcuraCatalogo(std::string_view file_name);

// Returns the declaration with this label, compared without letter case,
// among the catalogue and ARQSMF; nullptr when none.
const tables::TableDecl* ProcuraRotulo(std::string_view label);

// Returns the key whose components the duplicate sweep compares: the
// declaration's primary key, or nullptr when the table has none (such a table
// never takes part in a duplicate sweep).
const tables::KeyDecl* ChaveVarredura(const tables::TableDecl& decl);

// What deleting a parent record through the application framework does to
// its child records.
enum class RegraExclusao {
  kCascata,   // the child records are deleted with it
  kRestrito,  // a parent with child records cannot be deleted
};

// One pair of linked fields: parent field = child field.
struct CampoLigado {
  std::string pai;    // full field name in the parent table
  std::string filho;  // full field name in the child table
};

// A parent/child relation by equal field values. No relation has a rule for
// changes of the linked fields.
struct Relacao {
  std::string pai;                  // parent label
  std::string filho;                // child label
  std::vector<CampoLigado> campos;  // in order
  RegraExclusao regra = RegraExclusao::kCascata;
};

// Every relation, one entry per parent and child.
const std::vector<Relacao>& Relacoes();

}  // namespace dictionary
