// The run of the pending conversions: their order, the ones handed to other
// programs of the family, opening and committing the tables of the ones made
// here, and the messages of a conversion that stays pending.
#include <array>
#include <string>

#include "platform/file_system.h"
#include "text/case.h"
#include "text/clip.h"
#include "platform/lock_file.h"
#include "installation/conversoes.h"
#include "installation/conversoes_textos.h"
#include "tables/field_value.h"
#include "tables/record.h"
#include "tables/table.h"

namespace installation {

namespace t = conversoes_textos;

namespace {

// The family's order: 4, 6 and 7 first, then 15 before 11 and 14, which read
// what 15 moves.
constexpr std::array<int, 12> kOrdem{4, 6, 7, 15, 11, 14, 16, 17, 18, 21, 23, 24};

// Opening a table another program holds is tried this often, this far apart.
constexpr int kTentativasAbrir = 5;
constexpr double kPausaAbrir = 0.5;

// How long a start waits while another computer makes the conversions.
constexpr double kEsperaVez = 60;

}  // namespace

bool Conversoes::ExecutaPendentes() {
  // Computers that start together take turns: each reads the record again
  // while it holds the lock, so what another one made meanwhile is not made
  // a second time.
  platform::LockFile vez;
  const std::string arquivo_vez = CaminhoDados(t::kArquivoVez);
  const platform::Status obtida = util_.WaitForLock(vez, arquivo_vez, kEsperaVez);
  // A file system that keeps no locks: as the INI writers, go on without.
  if (!obtida.ok() && obtida.code() != platform::kNotSupported) {
    return Informa(t::kSemVez + arquivo_vez + t::kErro + obtida.ToString() +
                   t::kProximaVerificacao);
  }
  if (!ControleLegivel()) return false;
  bool ok = true;
  for (int numero : kOrdem) ok = ExecutaConversao(numero) && ok;
  return ok;
}

bool Conversoes::ExecutaConversao(int numero) {
  if (Feita(numero)) return true;
  switch (numero) {
    case 4:
    case 6:
    case 7:
      if (Feita(0) && SistemaE(t::kSistemaMerivault)) {
        Delega(t::kSistemaQuorvist,
               t::kParametroRoda + std::to_string(numero) + "=1");
      }
      return true;
    case 16:
      if (SistemaE(t::kSistemaMerimon) && text::Apara(executar_) == "1" &&
          ComponenteExiste(t::kComponenteMerivault)) {
        Delega(t::kSistemaMerivault, t::kParametroRoda + std::string("=16"));
      }
      return true;
    case 23:
    case 24:
      if (SistemaE(t::kSistemaMerimon) && ComponenteExiste(t::kComponenteMerivault)) {
        Delega(t::kSistemaMerivault,
               t::kParametroRoda + std::string("=") + std::to_string(numero));
      }
      return true;
    case 15:
      return Conversao15();
    case 11:
      return Conversao11();
    case 14:
      return Conversao14();
    case 17:
      return Conversao17();
    case 18:
      return Conversao18();
    case 21:
      return Conversao21();
    default:
      // Made by the family's document programs only.
      return true;
  }
}

bool Conversoes::SistemaE(std::string_view codigo) const {
  return text::Minusculas(text::Apara(glo_.Sistema)) == codigo;
}

bool Conversoes::ComponenteExiste(std::string_view componente) {
  const std::string executavel = glo_.Componente(componente);
  return !text::Apara(executavel).empty() && util_.ExisteArquivo(executavel);
}

// The program it is handed to records it; until then it is handed over again
// at every daily check.
void Conversoes::Delega(std::string_view sistema, std::string_view parametros) {
  if (lanca_) lanca_(sistema, parametros, false);
}

bool Conversoes::AbreTabela(int numero, tables::Table& tabela, const tables::TableDecl& decl,
                            const std::string& caminho) {
  if (!ControleGravavel(numero)) return false;
  tabela.Point(decl, caminho);
  for (int tentativa = 1; tentativa <= kTentativasAbrir; ++tentativa) {
    if (tabela.Open(tables::OpenMode::kShared)) break;
    if (tabela.error().number != tables::kAccessDenied) break;
    if (tentativa < kTentativasAbrir) util_.Espera(kPausaAbrir);
  }
  if (!tabela.is_open()) return FalhaTabela(numero, t::kAbrir, tabela);
  if (!tabela.BeginTransaction()) {
    FalhaTabela(numero, t::kAbrir, tabela);
    tabela.Abandon();
    return false;
  }
  return true;
}

bool Conversoes::ConfirmaTabela(int numero, tables::Table& tabela) {
  if (!tabela.Commit()) return FalhaTabela(numero, t::kConfirmar, tabela);
  tabela.Close();  // committed: closing fails only inside a read by key
  return true;
}

bool Conversoes::Percorre(int numero, tables::Table& tabela,
                          const std::function<Passo(tables::Record&)>& muda) {
  if (!tabela.SetOrder()) return FalhaTabela(numero, t::kLer, tabela);
  tables::Record registro;
  while (tabela.Next(&registro)) {
    switch (muda(registro)) {
      case Passo::kMantem:
        break;
      case Passo::kGrava:
        if (!tabela.Put(registro)) return FalhaTabela(numero, t::kGravar, tabela);
        break;
      case Passo::kFalhou:
        return false;
    }
  }
  if (tabela.error().number != tables::kRecordNotAvailable) {
    return FalhaTabela(numero, t::kLer, tabela);
  }
  return true;
}

bool Conversoes::DefineTexto(int numero, const tables::Table& tabela, tables::Record& registro,
                             std::string_view campo, std::string_view valor) {
  const tables::FieldDecl* campo_decl = tabela.decl()->FindField(std::string(campo));
  valor = text::Clip(valor);
  if (campo_decl == nullptr || tables::CountCharacters(valor) > campo_decl->size ||
      !registro.SetText(campo, valor)) {
    return FalhaTamanho(numero, campo, tabela.current_record_number(), tabela);
  }
  return true;
}

bool Conversoes::FalhaTabela(int numero, std::string_view fazendo, const tables::Table& tabela) {
  const tables::TableError& erro = tabela.error();
  std::string mensagem = t::kConversao + std::to_string(numero) + t::kNaoRealizada +
                         std::string(fazendo) + tabela.path() + t::kErro +
                         std::to_string(erro.number) + "-" + erro.text;
  if (!erro.driver_text.empty()) mensagem += " " + erro.driver_text;
  return Informa(mensagem + t::kPendente);
}

bool Conversoes::FalhaTamanho(int numero, std::string_view campo, std::int64_t registro,
                              const tables::Table& tabela) {
  return Informa(t::kConversao + std::to_string(numero) + t::kNaoRealizada + t::kNaoCabe +
                 std::string(campo) + t::kDoRegistro + std::to_string(registro) + t::kDaTabela +
                 tabela.path() + t::kPendente);
}

bool Conversoes::Informa(const std::string& mensagem) {
  if (log_ == 0) log_ = util_.RegistraLog(t::kLog);
  util_.AnotaLog(mensagem, log_);
  util_.DefineErro(mensagem);
  mensagens_.push_back(mensagem);
  return false;
}

}  // namespace installation
