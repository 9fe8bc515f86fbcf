// The conversion record: which conversions are done, the marks of a new
// database and the dates carried over from the records of older releases.
#include <array>
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "installation/conversoes.h"
#include "installation/conversoes_textos.h"
#include "text/clip.h"
#include "text/limpa_texto.h"
#include "tables/field_value.h"

namespace installation {

namespace t = conversoes_textos;

namespace {

// 3, 12 and 22 are left out: a new database still needs them.
constexpr std::array<int, 22> kFeitasNaBaseNova{0,  1,  2,  4,  5,  6,  7,  8,  9,  10, 11,
                                                13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24};

// The key is the prefix followed by the decimal number, so conversion 15 and conversion 1 get
// distinct keys.
std::string Chave(int numero) { return t::kPrefixoChave + std::to_string(numero); }

// A date written dd/mm/yyyy as a day number; 0 when it is no date.
std::int32_t DiaDeData(std::string_view texto) {
  texto = text::Apara(texto);
  std::array<std::int64_t, 3> partes{};
  for (std::size_t i = 0; i < partes.size(); ++i) {
    // Only the first two parts end at a slash; the last part takes the rest of the text, so
    // "5/3/2020/1" leaves "2020/1" as the year, which fails the digit check below.
    const std::size_t barra = i + 1 < partes.size() ? texto.find('/') : std::string_view::npos;
    if (i + 1 < partes.size() && barra == std::string_view::npos) return 0;
    const std::string_view parte = texto.substr(0, barra);
    // Each part must be non-empty, unchanged by SoNumeros and parse as an integer. Tracing
    // "05/03/2020" gives parts 5, 3 and 2020.
    if (parte.empty() || text::SoNumeros(parte).size() != parte.size() ||
        !tables::ParseInteger(parte, &partes[i])) {
      return 0;
    }
    texto = barra == std::string_view::npos ? std::string_view() : texto.substr(barra + 1);
  }
  // Only the year is range-checked here (1801 to 9999). Day and month go to DayNumber as they are.
  if (partes[2] < 1801 || partes[2] > 9999) return 0;
  return platform::DayNumber(static_cast<int>(partes[2]), static_cast<int>(partes[1]),
                             static_cast<int>(partes[0]));
}

// A day number written in decimal; 0 when it is none.
std::int32_t DiaDeNumero(std::string_view texto) {
  std::int64_t valor = 0;
  // Text that does not parse, and values of zero, below zero or above INT32_MAX, all give 0. For
  // example "0", "-3" and "abc" each mean no day.
  if (!tables::ParseInteger(texto, &valor) || valor <= 0 || valor > INT32_MAX) return 0;
  return static_cast<std::int32_t>(valor);
}

}  // namespace

Conversoes::Conversoes(const runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock,
                       LancaPrograma lanca, std::string executar)
    : glo_(glo), util_(util), clock_(clock), lanca_(std::move(lanca)), executar_(std::move(executar)) {}

std::string Conversoes::ArquivoControle() const { return CaminhoDados(t::kArquivoControle); }

std::string Conversoes::CaminhoDados(std::string_view arquivo) const {
  return platform::JoinPath(glo_.PastaDados, arquivo);
}

bool Conversoes::Feita(int numero) {
  // A missing file or key reads the default "0". Any text that is not a positive day number also
  // counts as not done, so the conversion runs again.
  return DiaDeNumero(platform::IniRead(ArquivoControle(), t::kSecao, Chave(numero), "0")) > 0;
}

bool Conversoes::MarcaFeita(int numero) {
  // This overwrites whatever day the key holds. MarcaBaseNova checks Feita first, so an earlier
  // day is kept there.
  const platform::Status escrita = platform::IniWrite(
      ArquivoControle(), t::kSecao, Chave(numero), std::to_string(clock_.Today()), util_.env().files);
  if (escrita.ok()) return true;
  return Informa(t::kConversao + std::to_string(numero) + ": " + t::kRegistrar +
                 ArquivoControle() + t::kErro + escrita.ToString());
}

bool Conversoes::ControleLegivel() {
  const std::string arquivo = ArquivoControle();
  // Without a record every conversion is simply pending, as on a first start. Only a record that
  // exists but cannot be read stops the caller.
  if (!platform::PathExists(arquivo)) return true;
  std::string conteudo;
  const platform::Status leitura = platform::ReadFile(arquivo, &conteudo);
  if (leitura.ok()) return true;
  const std::string mensagem =
      t::kControleIlegivel + arquivo + t::kErro + leitura.ToString() + t::kNenhumaConversao;
  return Informa(mensagem);
}

bool Conversoes::ControleGravavel(int numero) {
  // The value it holds is written back: another computer may have made the
  // conversion meanwhile.
  const std::string valor = platform::IniRead(ArquivoControle(), t::kSecao, Chave(numero), "0");
  const platform::Status escrita =
      platform::IniWrite(ArquivoControle(), t::kSecao, Chave(numero), valor, util_.env().files);
  if (escrita.ok()) return true;
  return Informa(t::kConversao + std::to_string(numero) + t::kNaoRealizada + t::kRegistrar +
                 ArquivoControle() + t::kErro + escrita.ToString() + t::kPendente);
}

bool Conversoes::MarcaBaseNova() {
  if (!ControleLegivel()) return false;
  bool ok = true;
  for (int numero : kFeitasNaBaseNova) {
    // MarcaFeita comes first in the expression, so every listed conversion is still tried after an
    // earlier mark failed.
    if (!Feita(numero)) ok = MarcaFeita(numero) && ok;
  }
  return ok;
}

bool Conversoes::TransportaAnteriores() {
  if (!ControleLegivel()) return false;
  // Once conversion 0 is recorded, the old files are never read again.
  if (Feita(0)) return true;
  struct Anterior {
    const char* arquivo;
    const char* chave;
    bool data;  // dd/mm/yyyy; else a day number
    int numero;
  };
  static constexpr std::array<Anterior, 4> kAnteriores{{
      {t::kArquivoAntigo0, t::kChaveAntiga0, true, 0},
      {t::kArquivoAntigo1, t::kChaveAntiga1, true, 1},
      {t::kArquivoAntigo2, t::kChaveAntiga2, true, 2},
      {t::kArquivoAntigo4, t::kChaveAntiga4, false, 4},
  }};
  bool ok = true;
  for (const Anterior& anterior : kAnteriores) {
    const std::string arquivo = CaminhoDados(anterior.arquivo);
    // A missing old file, or a non-regular path of that name, carries nothing over.
    if (!platform::IsRegularFile(arquivo)) continue;
    const std::string valor = platform::IniRead(arquivo, t::kSecaoAntiga, anterior.chave);
    // An old file whose key is missing or blank counts as made today. A non-blank value that does
    // not parse gives 0 and is skipped.
    std::int32_t dia = clock_.Today();
    if (!text::Apara(valor).empty()) dia = anterior.data ? DiaDeData(valor) : DiaDeNumero(valor);
    // Writing 0 would only turn a conversion made since back into a pending one.
    if (dia <= 0 || Feita(anterior.numero)) continue;
    const platform::Status escrita = platform::IniWrite(
        ArquivoControle(), t::kSecao, Chave(anterior.numero), std::to_string(dia), util_.env().files);
    // A failed write is reported and the loop goes on with the next old file. Only the result
    // becomes false.
    if (!escrita.ok()) {
      ok = Informa(t::kConversao + std::to_string(anterior.numero) + ": " + t::kRegistrar +
                   ArquivoControle() + t::kErro + escrita.ToString());
    }
  }
  return ok;
}

}  // namespace installation
