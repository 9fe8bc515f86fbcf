/*
 * Parses the tool's command lines in two styles. LeOpcoesReparo reads the repair's slash options,
 * and SeparaArquivoSenha splits each of its file names into path and password. LeOpcoesComando
 * reads a sub-command's arguments into positional arguments, name/value pairs and switches, which
 * Valor and TemChave query afterwards. LeInteiro checks a numeric option value against a range.
 * Each parser stops at its first fault with a message in *erro, and the output struct keeps
 * whatever was filled in before that.
 */
#include "tpsfix/linha_comando.h"

#include <algorithm>

#include "text/case.h"
#include "text/clip.h"
#include "tables/field_value.h"
#include "tables/owner_password.h"

namespace tpsfix {
namespace {

using text::Maiusculas;

bool Contem(const std::vector<std::string>& nomes, std::string_view nome) {
  return std::find(nomes.begin(), nomes.end(), nome) != nomes.end();
}

}  // namespace

ArquivoSenha SeparaArquivoSenha(std::string_view argumento) {
  // Only the first "?" splits, so "a?b?c" gives the path "a" and the password "b?c".
  const std::size_t interrogacao = argumento.find('?');
  if (interrogacao == std::string_view::npos) {
    return {std::string(argumento), tables::CurrentOwnerPassword()};
  }
  return {std::string(argumento.substr(0, interrogacao)),
          std::string(argumento.substr(interrogacao + 1))};
}

bool LeOpcoesReparo(const std::vector<std::string>& argumentos, OpcoesReparo* opcoes,
                    std::string* erro) {
  std::vector<std::string> arquivos;
  bool tem_exemplo = false;
  for (const std::string& argumento : argumentos) {
    // An argument shorter than two characters, or one not starting with "/", is a file name.
    if (argumento.size() < 2 || argumento[0] != '/') {
      arquivos.push_back(argumento);
      continue;
    }
    // Uppercasing the first three characters lets "/e:x" match "/E:".
    const std::string opcao = Maiusculas(argumento.substr(0, 3));
    if (Maiusculas(argumento) == "/K") {
      opcoes->reconstroi_chaves = true;
    } else if (Maiusculas(argumento) == "/A") {
      opcoes->automatico = true;
    } else if (opcao == "/E:" && argumento.size() > 3) {
      opcoes->exemplo = SeparaArquivoSenha(std::string_view(argumento).substr(3));
      tem_exemplo = true;
    } else if (argumento.size() == 2 || (argumento.size() > 2 && argumento[2] == ':')) {
      *erro = "opção desconhecida: " + argumento;
      return false;
    } else {
      // An absolute path ("/dados/NFe.tps"), not an option.
      arquivos.push_back(argumento);
    }
  }
  // The first file name is origem and the second destino, with options allowed anywhere among
  // them; a repeated /E: keeps the last one.
  if (arquivos.size() != 2) {
    *erro = arquivos.size() < 2 ? "faltam os arquivos de origem e de destino"
                                : "arquivos demais: " + arquivos[2];
    return false;
  }
  if (!tem_exemplo) {
    *erro = "falta o arquivo de exemplo (/E:EXEMPLO?SENHA)";
    return false;
  }
  opcoes->origem = SeparaArquivoSenha(arquivos[0]);
  opcoes->destino = SeparaArquivoSenha(arquivos[1]);
  return true;
}

bool LeOpcoesComando(const std::vector<std::string>& argumentos,
                     const std::vector<std::string>& com_valor,
                     const std::vector<std::string>& sem_valor, OpcoesComando* opcoes,
                     std::string* erro) {
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const std::string& argumento = argumentos[i];
    // Only arguments starting with "--" are options, so "-x" and "-" are positional.
    if (argumento.rfind("--", 0) != 0) {
      opcoes->posicionais.push_back(argumento);
      continue;
    }
    std::string nome = argumento;
    std::string valor;
    bool valor_junto = false;
    const std::size_t igual = argumento.find('=');
    // The split is at the first "=", so the value itself may hold "=".
    if (igual != std::string::npos) {
      nome = argumento.substr(0, igual);
      valor = argumento.substr(igual + 1);
      valor_junto = true;
    }
    if (Contem(com_valor, nome)) {
      if (!valor_junto) {
        if (i + 1 >= argumentos.size()) {
          *erro = "falta o valor da opção " + nome;
          return false;
        }
        // Without "=", the next argument is taken as the value even when it starts with "--".
        valor = argumentos[++i];
      }
      opcoes->valores.emplace_back(nome, valor);
    } else if (Contem(sem_valor, nome) && !valor_junto) {
      opcoes->chaves.push_back(nome);
    } else {
      *erro = "opção desconhecida: " + argumento;
      return false;
    }
  }
  return true;
}

std::string Valor(const OpcoesComando& opcoes, std::string_view nome, std::string_view padrao) {
  // The last one given wins, as on most command lines.
  for (auto it = opcoes.valores.rbegin(); it != opcoes.valores.rend(); ++it) {
    if (it->first == nome) return it->second;
  }
  // With the default padrao, a missing option gives an empty string.
  return std::string(padrao);
}

bool TemChave(const OpcoesComando& opcoes, std::string_view nome) {
  return Contem(opcoes.chaves, nome);
}

bool LeInteiro(std::string_view texto, std::string_view opcao, long min, long max, long* valor,
               std::string* erro) {
  std::int64_t numero = 0;
  // Text that does not parse, or falls outside min..max, is refused: with min 1 and max 10, both
  // "0" and "11" fail.
  if (!tables::ParseInteger(texto, &numero) || numero < min || numero > max) {
    *erro = "valor inválido para " + std::string(opcao) + ": " + text::Quoted(texto) +
            " (de " + std::to_string(min) + " a " + std::to_string(max) + ")";
    return false;
  }
  *valor = static_cast<long>(numero);
  return true;
}

}  // namespace tpsfix
