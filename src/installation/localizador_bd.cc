#include "installation/localizador_bd.h"

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "text/clip.h"
#include "tables/owner_password.h"
#include "tables/table_error.h"

namespace installation {
namespace {

constexpr std::string_view kCampoPasta = "CONFIGBD:PASTACONFIGURACAO";
constexpr std::string_view kCampoExtra1 = "CONFIGBD:EXTRA1";
constexpr std::string_view kExtensaoCopiaAntiga = ".o01";

// Texts of the failures around the conversion, which are not the engine's.
constexpr std::string_view kTextoCopiaFalhou =
    "Não foi possível guardar a cópia do localizador da base de dados";
constexpr std::string_view kTextoExclusaoFalhou =
    "Não foi possível substituir o localizador da base de dados";

constexpr std::string_view kTextoPastaLonga = "Nome de pasta longo demais";

// Another program may hold the file for a moment (a conversion, a copy).
constexpr int kTentativasAbrir = 5;
constexpr double kPausaAbrir = 0.5;

}  // namespace

std::string MensagemErroLocalizador(const tables::TableError& erro) {
  return erro.driver_text + ": Erro " + std::to_string(erro.number) + " - " + erro.text + " " +
         erro.file;
}

LocalizadorBD::LocalizadorBD(Instalacao& instalacao, runtime::Utilitario& util)
    : instalacao_(instalacao), util_(util), tabela_(util.env().files) {}

std::string LocalizadorBD::CaminhoCopiaAntiga(std::string_view caminho_localizador) {
  return std::string(caminho_localizador) + std::string(kExtensaoCopiaAntiga);
}

runtime::Fim LocalizadorBD::Falha(const tables::TableError& erro) {
  tabela_.Close();
  return instalacao_.ParadaFatal(MensagemErroLocalizador(erro));
}

runtime::Fim LocalizadorBD::FalhaArquivo(std::string_view texto, std::string_view arquivo) {
  tabela_.Close();
  return instalacao_.ParadaFatal(std::string(texto) + ": " + util_.UltimoErro() + " " +
                          std::string(arquivo));
}

bool LocalizadorBD::AbreCompartilhado() {
  for (int tentativa = 1;; ++tentativa) {
    if (tabela_.Open(tables::OpenMode::kShared)) return true;
    if (tabela_.error().number != tables::kAccessDenied || tentativa == kTentativasAbrir) {
      return false;
    }
    util_.Espera(kPausaAbrir);
  }
}

bool LocalizadorBD::LePrimeiro(tables::Record* registro) {
  return tabela_.SetOrder() && tabela_.Next(registro);
}

runtime::Fim LocalizadorBD::Abre() {
  const auto& decl = dictionary::DeclaracaoConfigBD();
  // What a start killed while creating the locator left beside it.
  platform::RemoveStaleWorkFiles(
      platform::ParentFolder(instalacao_.CaminhoLocalizador()));
  tabela_.Point(decl, instalacao_.CaminhoLocalizador());

  if (!AbreCompartilhado()) {
    if (tabela_.error().number == tables::kFileNotFound) {
      // Another computer may create it at the same moment: its file wins.
      if (!tabela_.CreateIfAbsent() && tabela_.error().number != tables::kFileExists) {
        return Falha(tabela_.error());
      }
      if (!AbreCompartilhado()) return Falha(tabela_.error());
    } else if (tabela_.error().number == tables::kInvalidDataFile) {
      if (runtime::Fim fim = Converte()) return fim;
    } else {
      return Falha(tabela_.error());
    }
  }

  std::int64_t registros = 0;
  // A count that cannot be read is damage, never an empty table: adding a
  // record would write into a file nobody can trust.
  if (!tabela_.Records(&registros)) return Falha(tabela_.error());
  if (registros > 0) return runtime::Fim::Segue();
  const RegistroLocalizador inicial = instalacao_.RegistroLocalizadorInicial();
  tables::Record registro(decl);
  // Text fields take any text (cut to their width), so these cannot fail.
  (void)registro.SetText(kCampoPasta, inicial.PastaConfiguracao);
  (void)registro.SetText(kCampoExtra1, inicial.Extra1);
  if (!tabela_.Add(registro)) return Falha(tabela_.error());
  return runtime::Fim::Segue();
}

runtime::Fim LocalizadorBD::Converte() {
  const auto& decl = dictionary::DeclaracaoConfigBD();
  const tables::TableError erro_original = tabela_.error();
  const std::string caminho = platform::ResolvePath(tabela_.path());

  // Only a file the earlier password really opens and reads is converted; a
  // damaged file, or one of another owner, stays exactly as it is.
  tables::Record mantido(decl);
  bool tem_registro = false;
  {
    tables::Table antiga(util_.env().files);
    antiga.Point(decl, caminho);
    antiga.SetPassword(tables::EarlierOwnerPassword());
    if (!antiga.Open(tables::OpenMode::kSharedReadOnly)) return Falha(erro_original);
    std::int64_t registros = 0;
    if (!antiga.Records(&registros)) return Falha(antiga.error());
    if (registros > 0) {
      if (!antiga.SetOrder() || !antiga.Next(&mantido)) return Falha(antiga.error());
      tem_registro = true;
    }
    antiga.Close();
  }

  const std::string copia = CaminhoCopiaAntiga(caminho);
  if (!util_.CopiaArquivo(caminho, copia)) return FalhaArquivo(kTextoCopiaFalhou, copia);
  if (!util_.ExcluiArquivo(caminho)) return FalhaArquivo(kTextoExclusaoFalhou, caminho);

  tabela_.Point(decl, caminho);
  if (!tabela_.Create()) return Falha(tabela_.error());
  if (!tabela_.Open(tables::OpenMode::kShared)) return Falha(tabela_.error());
  if (tem_registro && !tabela_.Add(mantido)) return Falha(tabela_.error());
  return runtime::Fim::Segue();
}

runtime::Fim LocalizadorBD::AplicaPasta() {
  if (runtime::Fim fim = Abre()) return fim;
  tables::Record registro(dictionary::DeclaracaoConfigBD());
  if (!LePrimeiro(&registro)) return Falha(tabela_.error());
  tabela_.Close();
  instalacao_.AplicaPastaDoLocalizador(registro.Clipped(kCampoPasta));
  return runtime::Fim::Segue();
}

runtime::Fim LocalizadorBD::GravaNovaPasta(std::string_view pasta, std::string* erro) {
  erro->clear();
  if (runtime::Fim fim = Abre()) return fim;
  tables::Record registro(dictionary::DeclaracaoConfigBD());
  if (!LePrimeiro(&registro)) {
    const tables::TableError& e = tabela_.error();
    *erro = std::to_string(e.number) + " " + e.text;
    tabela_.Close();
    return runtime::Fim::Segue();
  }
  // Text fields take any text, cut to their width: a cut folder is caught
  // just below.
  (void)registro.SetText(kCampoPasta, pasta);
  (void)registro.SetText(kCampoExtra1, "");
  if (registro.Clipped(kCampoPasta) != text::Clip(pasta)) {
    // The field would keep the folder cut short: the next start would look
    // for the database in a folder nobody chose.
    *erro = std::to_string(tables::kInvalidParameter) + " " + std::string(kTextoPastaLonga);
    tabela_.Close();
    return runtime::Fim::Segue();
  }
  if (!tabela_.Put(registro)) return Falha(tabela_.error());
  tabela_.Close();
  return runtime::Fim::Segue();
}

}  // namespace installation
