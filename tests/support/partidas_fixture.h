// The fixture program registra_linha under a family program's name, and the
// starts it recorded: for the tests of what the family's programs are
// started with.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace test_support {

// One start of the fixture: its current folder and its arguments.
struct Partida {
  std::string pasta;
  std::vector<std::string> argumentos;
};

class Partidas {
 public:
  // Starts are recorded in registro from now on.
  explicit Partidas(std::string registro) : registro_(std::move(registro)) {
    ::setenv("REGISTRA_LINHA_ARQUIVO", registro_.c_str(), 1);
    ::unsetenv("REGISTRA_LINHA_SAIDA");
  }
  ~Partidas() {
    ::unsetenv("REGISTRA_LINHA_ARQUIVO");
    ::unsetenv("REGISTRA_LINHA_SAIDA");
  }
  Partidas(const Partidas&) = delete;
  Partidas& operator=(const Partidas&) = delete;

  // The fixture as folder/nome; returns its path.
  static std::string Instala(const std::string& pasta, const std::string& nome) {
    const std::string caminho = platform::JoinPath(pasta, nome);
    EXPECT_EQ(::symlink(REGISTRA_LINHA, caminho.c_str()), 0) << caminho;
    return caminho;
  }

  // The exit code of the next starts.
  static void DefineSaida(int codigo) {
    ::setenv("REGISTRA_LINHA_SAIDA", std::to_string(codigo).c_str(), 1);
  }

  // Every start recorded so far, waiting up to 5 s for the count expected
  // (a program not waited for may still be starting).
  std::vector<Partida> Le(std::size_t esperadas) const {
    std::vector<Partida> partidas;
    for (int i = 0; i < 500; ++i) {
      partidas.clear();
      std::string texto;
      if (platform::PathExists(registro_)) (void)platform::ReadFile(registro_, &texto);
      std::size_t inicio = 0;
      for (std::size_t fim; (fim = texto.find('\n', inicio)) != std::string::npos;
           inicio = fim + 1) {
        const std::string linha = texto.substr(inicio, fim - inicio);
        std::vector<std::string> campos;
        for (std::size_t p = 0;;) {
          const std::size_t tab = linha.find('\t', p);
          campos.push_back(linha.substr(p, tab == std::string::npos ? tab : tab - p));
          if (tab == std::string::npos) break;
          p = tab + 1;
        }
        partidas.push_back({campos[0], {campos.begin() + 1, campos.end()}});
      }
      if (partidas.size() >= esperadas) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return partidas;
  }

 private:
  std::string registro_;
};

}  // namespace test_support
