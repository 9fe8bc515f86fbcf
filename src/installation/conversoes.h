// The numbered data conversions of an installation. Which conversions are
// done lives in "CtrlCnv.tps" of the data folder (INI format, [Data]
// ConversaoN = day number it was made), so every program on every computer
// skips what any of them has made. Some conversions are made here on the
// configuration tables; others are handed to another program of the family,
// which records them itself when it has made them.
//
// A conversion rewrites user data, so it changes a table only inside one
// transaction: when a table cannot be opened, a record cannot be read or
// written, or a new value does not fit its field, nothing of that table is
// changed, the conversion stays pending for the next daily check and the
// reason goes to the log "sistema", the last error and Mensagens().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/globais.h"
#include "runtime/utilitario.h"

namespace tables {
class Record;
class Table;
struct TableDecl;
}  // namespace tables

namespace installation {

// Starts a program of the family by system code with these parameters,
// waiting for it to end when espera is true (the component launcher). It
// reports its own failures; nothing comes back.
using LancaPrograma =
    std::function<void(std::string_view sistema, std::string_view parametros, bool espera)>;

class Conversoes {
 public:
  // Reads glo.PastaDados, Sistema and Componentes, which the start-up has
  // set by then. executar: the command-line parameter "executar" of the
  // running program.
  // The clock dates the conversions made.
  Conversoes(const runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock,
             LancaPrograma lanca, std::string executar = {});

  // Data folder + "CtrlCnv.tps".
  std::string ArquivoControle() const;

  // Whether the conversion's day number is greater than 0.
  bool Feita(int numero);
  // Writes today's day number for the conversion; false (and a message) when
  // the record cannot be written.
  bool MarcaFeita(int numero);

  // A new database is born converted: every conversion but 3, 12 and 22 is
  // marked done (those already done keep their day).
  bool MarcaBaseNova();

  // While conversion 0 is not done, carries the dates that older releases
  // kept in "NFeCnv0/1/2/4.tps" over into conversions 0, 1, 2 and 4. A done
  // conversion is never reset.
  bool TransportaAnteriores();

  // Runs every pending conversion in the family's order. False when any of
  // them failed (it stays pending; see Mensagens()).
  bool ExecutaPendentes();

  // What went wrong since this object was made, one text per failure.
  const std::vector<std::string>& Mensagens() const { return mensagens_; }

 private:
  // A conversion record that exists but cannot be read must not make every
  // conversion look pending.
  bool ControleLegivel();
  // Whether the conversion can be recorded once made: one made but not
  // recorded would be made again at every daily check, and some cannot be
  // made twice without losing what was written since. Writes its value
  // back (0 when it has none) to find out.
  bool ControleGravavel(int numero);
  // One conversion of the order, when it is pending. False when it failed.
  bool ExecutaConversao(int numero);
  std::string CaminhoDados(std::string_view arquivo) const;
  bool SistemaE(std::string_view codigo) const;
  bool ComponenteExiste(std::string_view componente);

  // Hands a conversion to another program of the family, without waiting.
  void Delega(std::string_view sistema, std::string_view parametros);

  // Conversions made here, each on the tables of the data folder.
  bool Conversao15();
  bool Conversao11();
  bool Conversao14();
  bool Conversao17();
  bool Conversao18();
  bool Conversao21();

  // What a visit does with a record.
  enum class Passo { kMantem, kGrava, kFalhou };
  // Visits every record of a table in file order and writes those muda asks
  // for; false with a message when a record cannot be read or written, or
  // when muda failed (it gave its own message).
  bool Percorre(int numero, tables::Table& tabela,
                const std::function<Passo(tables::Record&)>& muda);
  // A conversion of one table: without the table it is marked done when
  // feita_sem_tabela, else it waits; otherwise every record goes through
  // muda, the table is committed and the conversion marked done.
  bool ConverteTabela(int numero, const tables::TableDecl& decl, bool feita_sem_tabela,
                      const std::function<Passo(tables::Table&, tables::Record&)>& muda);
  // Sets a text field, refusing (with a message) a value longer than the
  // field: the engine would cut it.
  bool DefineTexto(int numero, const tables::Table& tabela, tables::Record& registro,
                   std::string_view campo, std::string_view valor);
  // Conversion 11: marks the certificate a company refers to.
  bool MarcaCertificado(tables::Table& certificados, std::string_view referencia);
  // Conversion 18: the accountant's address of an export configuration as
  // one of its mail records, unless it is there already.
  bool CopiaEmail(tables::Table& emails, const tables::Record& exportacao);

  // Opens a table shared for reading and writing (retrying while another
  // program holds it) and starts its transaction; false with a message.
  bool AbreTabela(int numero, tables::Table& tabela, const tables::TableDecl& decl,
                  const std::string& caminho);
  // Commits the transaction and closes the table; false with a message (the
  // changes are gone).
  bool ConfirmaTabela(int numero, tables::Table& tabela);
  // Why conversion numero stays pending: what failed on which table and the
  // engine's error. The caller rolls the table's transaction back.
  bool FalhaTabela(int numero, std::string_view fazendo, const tables::Table& tabela);
  // A record that is written but no value that fits its field.
  bool FalhaTamanho(int numero, std::string_view campo, std::int64_t registro,
                    const tables::Table& tabela);
  // Writes a message to the log "sistema", the last error and Mensagens();
  // always false.
  bool Informa(const std::string& mensagem);

  const runtime::Globais& glo_;
  runtime::Utilitario& util_;
  platform::Clock& clock_;
  LancaPrograma lanca_;
  std::string executar_;
  int log_ = 0;  // number of the log "sistema"; 0 until the first message
  std::vector<std::string> mensagens_;
};

}  // namespace installation
