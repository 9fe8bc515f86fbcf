// An installation in a fresh folder for the tests of the start-up code: a
// system folder "sys", the program's identity, a fake clock on 18 December
// 2019 and a scripted UI.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"
#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace test_support {

// Sets an environment variable for one test (nullptr: unsets it) and puts
// the old value back.
class VariavelAmbiente {
 public:
  VariavelAmbiente(const char* nome, const char* valor) : nome_(nome) {
    if (const char* antigo = ::getenv(nome)) antigo_ = antigo;
    Define(nome, valor);
  }
  ~VariavelAmbiente() { Define(nome_, antigo_ ? antigo_->c_str() : nullptr); }
  VariavelAmbiente(const VariavelAmbiente&) = delete;
  VariavelAmbiente& operator=(const VariavelAmbiente&) = delete;

 private:
  static void Define(const char* nome, const char* valor) {
#ifdef _WIN32
    ::_putenv_s(nome, valor ? valor : "");  // the empty value removes it
#else
    if (valor) ::setenv(nome, valor, 1); else ::unsetenv(nome);
#endif
  }

  const char* nome_;
  std::optional<std::string> antigo_;
};

// Makes every missing level of a folder path.
inline void CriaPastas(const std::string& caminho) {
  for (std::size_t i = 1; i <= caminho.size(); ++i) {
    if (i == caminho.size() || caminho[i] == '/') {
      const std::string parcial = caminho.substr(0, i);
      if (!platform::PathExists(parcial)) {
        ASSERT_TRUE(platform::MakeDirectory(parcial).ok()) << parcial;
      }
    }
  }
}

inline void CriaArquivo(const std::string& caminho, const std::string& conteudo = "x") {
  ASSERT_TRUE(platform::WriteFile(caminho, conteudo).ok()) << caminho;
}

inline std::string LeArquivo(const std::string& caminho) {
  std::string conteudo;
  (void)platform::ReadFile(caminho, &conteudo);
  return conteudo;
}

class InstalacaoFixture : public ::testing::Test {
 protected:
  InstalacaoFixture()
      : clock_(platform::DayNumber(2019, 12, 18), platform::TimeValue(10, 0, 0)),
        ui_(clock_),
        maquina_(clock_),
        util_(glo_, maquina_, ui_) {
    glo_.Sistema = "Tabwarden Files";
    glo_.Versao = 1;
    glo_.Release = 1;
    glo_.Compilacao = 3;
    sistema_ = tmp_ / "sys";
    glo_.CaminhoPrograma = platform::JoinPath(sistema_, "tabwarden.exe");
    CriaPastas(sistema_);
  }
  ~InstalacaoFixture() override { (void)platform::SetCurrentDirectory(cwd_); }

  // The exit code of the end a step returned, or nullopt when the program
  // goes on.
  static std::optional<int> CodigoDeSaida(const runtime::Fim& fim) {
    if (fim) return fim.codigo();
    return std::nullopt;
  }

  // Today's "Sistema" log under a folder.
  static std::string LogSistema(const std::string& pasta) {
    return LeArquivo(platform::JoinPath(pasta, "tmp/log-sistema_2019-12-18.log"));
  }

  std::string cwd_ = platform::CurrentDirectory();
  platform::testing::TempFolder tmp_;
  VariavelAmbiente program_data_{"ProgramData", nullptr};
  platform::FakeClock clock_;
  ui::ScriptedUi ui_;
  runtime::Globais glo_;
  platform::testing::TestEnv maquina_;
  runtime::Utilitario util_;
  std::string sistema_;
};

}  // namespace test_support
