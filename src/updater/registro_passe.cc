/*
 * Writes and reads back the record of an installing pass as escaped, tab-split text lines.
 * TextoRegistroPasse emits the header, one "guardados" line, the "versao" lines, one "copia" line
 * per copy and the end line. LeRegistroPasse accepts only that shape, wholly and exactly. Codifica
 * and Decodifica make each field round-trip, so any string, even one holding tabs or line ends,
 * comes back unchanged.
 */
#include "updater/registro_passe.h"

#include <charconv>

namespace updater {

namespace {

constexpr std::string_view kCabecalho = "skyfetch passe 1";
constexpr std::string_view kFim = "fim";

// Escapes only the four characters that would break the line and field split; "%" is escaped too,
// so a literal "%09" in a path stays text on reading.
std::string Codifica(std::string_view campo) {
  std::string out;
  out.reserve(campo.size());
  for (const char c : campo) {
    switch (c) {
      case '%': out += "%25"; break;
      case '\t': out += "%09"; break;
      case '\n': out += "%0A"; break;
      case '\r': out += "%0D"; break;
      default: out += c;
    }
  }
  return out;
}

// Takes only the four upper-case codes Codifica writes: "a%09b" gives "a\tb", while "%0a", "%41"
// or a "%" at the field's end fail the whole field.
std::optional<std::string> Decodifica(std::string_view campo) {
  std::string out;
  out.reserve(campo.size());
  for (std::size_t i = 0; i < campo.size(); ++i) {
    if (campo[i] != '%') {
      out += campo[i];
      continue;
    }
    const std::string_view codigo = campo.substr(i + 1, 2);
    if (codigo == "25") {
      out += '%';
    } else if (codigo == "09") {
      out += '\t';
    } else if (codigo == "0A") {
      out += '\n';
    } else if (codigo == "0D") {
      out += '\r';
    } else {
      return std::nullopt;
    }
    i += 2;
  }
  return out;
}

// Always gives at least one field: an empty line gives one empty field, and "a\t" gives "a" and
// "".
std::vector<std::string_view> Campos(std::string_view linha) {
  std::vector<std::string_view> campos;
  for (;;) {
    const std::size_t tab = linha.find('\t');
    campos.push_back(linha.substr(0, tab));
    if (tab == std::string_view::npos) return campos;
    linha.remove_prefix(tab + 1);
  }
}

const char* NomeAcao(AcaoPasse acao) {
  switch (acao) {
    case AcaoPasse::kSubstitui: return "substitui";
    case AcaoPasse::kNovo: return "novo";
    case AcaoPasse::kRepete: return "repete";
  }
  // Reached only for a value outside the three actions; AcaoDe never matches it.
  return "";
}

std::optional<AcaoPasse> AcaoDe(std::string_view nome) {
  for (const AcaoPasse a : {AcaoPasse::kSubstitui, AcaoPasse::kNovo, AcaoPasse::kRepete}) {
    if (nome == NomeAcao(a)) return a;
  }
  return std::nullopt;
}

// The fields of a "copia" line after its name: action, destination, source,
// kept file, size, digest, then the folders created.
std::optional<CopiaPasse> LeCopia(const std::vector<std::string_view>& campos) {
  // Field 0 is the line name "copia"; fewer than seven fields lacks the size or digest.
  if (campos.size() < 7) return std::nullopt;
  CopiaPasse copia;
  const std::optional<AcaoPasse> acao = AcaoDe(campos[1]);
  if (!acao) return std::nullopt;
  copia.acao = *acao;
  std::optional<std::string> texto[3];
  for (int i = 0; i < 3; ++i) {
    texto[i] = Decodifica(campos[2 + static_cast<std::size_t>(i)]);
    if (!texto[i]) return std::nullopt;
  }
  copia.destino = *texto[0];
  copia.fonte = *texto[1];
  copia.guardado = *texto[2];
  const std::string_view tamanho = campos[5];
  // The size must fill its whole field as unsigned digits: "12x", "", "-1" or a number too large
  // for 64 bits all fail.
  const auto [fim, erro] =
      std::from_chars(tamanho.data(), tamanho.data() + tamanho.size(), copia.tamanho);
  if (erro != std::errc() || fim != tamanho.data() + tamanho.size()) return std::nullopt;
  std::optional<std::string> sha256 = Decodifica(campos[6]);
  if (!sha256) return std::nullopt;
  copia.sha256 = std::move(*sha256);
  for (std::size_t i = 7; i < campos.size(); ++i) {
    std::optional<std::string> pasta = Decodifica(campos[i]);
    if (!pasta) return std::nullopt;
    copia.pastas_criadas.push_back(std::move(*pasta));
  }
  if (copia.destino.empty() || copia.fonte.empty()) return std::nullopt;
  // Only a replacement keeps the old file, so kept file and action must agree: a "substitui" with
  // no kept file, or a "novo" with one, is refused.
  if ((copia.acao == AcaoPasse::kSubstitui) == copia.guardado.empty()) return std::nullopt;
  return copia;
}

}  // namespace

std::string TextoRegistroPasse(const RegistroPasse& registro) {
  // The header first and the end line last; LeRegistroPasse refuses a text with either missing.
  std::string texto = std::string(kCabecalho) + "\n";
  texto += "guardados\t" + Codifica(registro.pasta_guardados) + "\n";
  for (const std::string& pasta : registro.pastas_versao) {
    texto += "versao\t" + Codifica(pasta) + "\n";
  }
  for (const CopiaPasse& c : registro.copias) {
    texto += std::string("copia\t") + NomeAcao(c.acao) + "\t" + Codifica(c.destino) + "\t" +
             Codifica(c.fonte) + "\t" + Codifica(c.guardado) + "\t" + std::to_string(c.tamanho) +
             "\t" + Codifica(c.sha256);
    for (const std::string& pasta : c.pastas_criadas) texto += "\t" + Codifica(pasta);
    texto += "\n";
  }
  texto += std::string(kFim) + "\n";
  return texto;
}

std::optional<RegistroPasse> LeRegistroPasse(std::string_view texto) {
  RegistroPasse registro;
  bool cabecalho = false;
  bool guardados = false;
  while (!texto.empty()) {
    const std::size_t fim_linha = texto.find('\n');
    // A last line without its line end was cut off.
    if (fim_linha == std::string_view::npos) return std::nullopt;
    const std::string_view linha = texto.substr(0, fim_linha);
    texto.remove_prefix(fim_linha + 1);
    if (!cabecalho) {
      // Lines are split on "\n" only, so a header ending in "\r" fails here.
      if (linha != kCabecalho) return std::nullopt;
      cabecalho = true;
      continue;
    }
    if (linha == kFim) {
      // Anything after the end line, or a record with no "guardados" line, is refused.
      if (!texto.empty() || !guardados) return std::nullopt;
      return registro;
    }
    const std::vector<std::string_view> campos = Campos(linha);
    // A repeated "guardados" line replaces the earlier one.
    if (campos[0] == "guardados" && campos.size() == 2) {
      std::optional<std::string> pasta = Decodifica(campos[1]);
      if (!pasta || pasta->empty()) return std::nullopt;
      registro.pasta_guardados = std::move(*pasta);
      guardados = true;
    } else if (campos[0] == "versao" && campos.size() == 2) {
      std::optional<std::string> pasta = Decodifica(campos[1]);
      if (!pasta) return std::nullopt;
      registro.pastas_versao.push_back(std::move(*pasta));
    } else if (campos[0] == "copia") {
      std::optional<CopiaPasse> copia = LeCopia(campos);
      if (!copia) return std::nullopt;
      registro.copias.push_back(std::move(*copia));
    } else {
      // Any other line name, or a "guardados" or "versao" line whose field count is not two,
      // rejects the record.
      return std::nullopt;
    }
  }
  // The text ran out before the end line, including an empty text.
  return std::nullopt;
}

}  // namespace updater
