#include "runtime/linha_comando.h"

#include <charconv>

#include "platform/process.h"
#include "text/case.h"
#include "text/clip.h"

namespace runtime {
namespace {

// A value in double quotes loses them; an opening quote that is never closed
// is dropped and the rest kept.
std::string SemAspas(std::string_view valor) {
  if (valor.empty() || valor.front() != '"') return std::string(valor);
  valor.remove_prefix(1);
  if (!valor.empty() && valor.back() == '"') valor.remove_suffix(1);
  return std::string(valor);
}

// "/netall" is a switch; "/tmp/nota.xml" or "/nota.xml" is a file here,
// where paths begin with "/" too.
bool EhChave(std::string_view argumento) {
  if (argumento.size() < 2 || argumento.front() != '/') return false;
  return argumento.find_first_of("/.", 1) == std::string_view::npos;
}

// "--help" or "-x": an option in the usual form, never a document (a file
// name starting with "-" still has a "." or a "/").
bool EhOpcao(std::string_view argumento) {
  return argumento.size() >= 2 && argumento.front() == '-' &&
         argumento.find_first_of("/.=") == std::string_view::npos;
}

}  // namespace

bool MenorSemCaixa::operator()(std::string_view a, std::string_view b) const {
  return text::Minusculas(a) < text::Minusculas(b);
}

std::string LinhaDeComando::Valor(std::string_view nome) const {
  const auto it = parametros.find(nome);
  return it == parametros.end() ? std::string() : it->second;
}

int LinhaDeComando::Numero(std::string_view nome) const {
  const std::string valor(text::Apara(Valor(nome)));
  int numero = 0;
  const auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), numero);
  return erro == std::errc() && fim == valor.data() + valor.size() ? numero : 0;
}

bool LinhaDeComando::Chave(std::string_view nome) const {
  for (const std::string& chave : chaves) {
    if (text::Minusculas(chave) == text::Minusculas(nome)) return true;
  }
  return false;
}

LinhaDeComando LeLinhaDeComando(const std::vector<std::string>& argumentos) {
  LinhaDeComando linha;
  linha.texto = platform::JoinCommandLine(argumentos);
  for (const std::string& argumento : argumentos) {
    if (argumento.empty()) continue;
    const std::string minusculas = text::Minusculas(argumento);
    if (minusculas == "--help" || minusculas == "-h" || minusculas == "/?") {
      linha.ajuda = true;
      continue;
    }
    if (EhOpcao(argumento)) {
      if (linha.opcao_desconhecida.empty()) linha.opcao_desconhecida = argumento;
      continue;
    }
    if (EhChave(argumento)) {
      linha.chaves.push_back(argumento.substr(1));
      continue;
    }
    const auto igual = argumento.find('=');
    if (igual != std::string::npos && igual > 0 && argumento.front() != '/') {
      linha.parametros.emplace(argumento.substr(0, igual), SemAspas(argumento.substr(igual + 1)));
    } else if (linha.documento.empty()) {
      linha.documento = SemAspas(argumento);
    }
  }
  return linha;
}

std::string ValorEntreAspas(std::string_view valor) {
  const std::string citado = platform::QuoteArgument(valor);
  if (!citado.empty() && citado.front() == '"') return citado;
  // Nothing to escape, and no blank that made QuoteArgument add the quotes.
  std::size_t barras = 0;
  while (barras < valor.size() && valor[valor.size() - 1 - barras] == '\\') ++barras;
  return "\"" + std::string(valor) + std::string(barras, '\\') + "\"";
}

}  // namespace runtime
