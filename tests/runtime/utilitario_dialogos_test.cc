// Message boxes, the program's end, the fatal-error window, "|" fields and
// MD5 digests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "runtime/utilitario.h"
#include "support/fake_clock.h"
#include "support/scripted_ui.h"
#include "support/utilitario_fixture.h"
#include "text/fields.h"
#include "support/test_env.h"

namespace runtime::testing {
namespace {

using namespace test_support;

TEST_F(UtilitarioTest, MessagesAreShownOutsideServiceMode) {
  // ScriptedUi hands back this queued answer. The second call has nothing queued, so it gets its
  // default button.
  ui.QueueAnswer(ui::kButtonNo);
  EXPECT_EQ(util.MostraMensagem("Continuar?|Sim ou não", "Pergunta", ui::Icon::kQuestion,
                                ui::kButtonYes + ui::kButtonNo, ui::kButtonNo),
            ui::kButtonNo);
  EXPECT_EQ(util.MostraMensagem("Pronto", "Aviso"), ui::kButtonOk);  // nobody answered: the default

  ASSERT_EQ(ui.messages().size(), 2u);
  const ui::MessageBox& pergunta = ui.messages()[0];
  // The text reaches the UI unchanged, "|" included.
  EXPECT_EQ(pergunta.text, "Continuar?|Sim ou não");
  EXPECT_EQ(pergunta.caption, "Pergunta");
  EXPECT_EQ(pergunta.icon, ui::Icon::kQuestion);
  EXPECT_EQ(pergunta.buttons, ui::kButtonYes + ui::kButtonNo);
  EXPECT_EQ(pergunta.default_button, ui::kButtonNo);
  // When no icon or buttons are given, the message uses the exclamation icon and an Ok button.
  EXPECT_EQ(ui.messages()[1].icon, ui::Icon::kExclamation);
  EXPECT_EQ(ui.messages()[1].buttons, ui::kButtonOk);
}

TEST_F(UtilitarioTest, QuestionsWithCustomButtonsAnswerTheirNumber) {
  // Pergunta returns the number the UI answered for the custom buttons and passes on the default
  // of 1.
  ui.QueueAnswer(2);
  EXPECT_EQ(util.Pergunta("Pasta não encontrada", "Atenção", ui::Icon::kExclamation,
                          "Tentar|Criar Pasta|Sair", 1),
            2);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].custom_buttons, "Tentar|Criar Pasta|Sair");
  EXPECT_EQ(ui.messages()[0].default_button, 1);
}

TEST_F(UtilitarioTest, ServiceModeShowsNothingAndAnswersZero) {
  // In service mode nothing is shown and both calls return 0. The queued answer is never used,
  // which is why one is still pending.
  glo.ModoServico = true;
  ui.QueueAnswer(ui::kButtonYes);
  EXPECT_EQ(util.MostraMensagem("Continuar?", "Pergunta", ui::Icon::kQuestion,
                                ui::kButtonYes + ui::kButtonNo),
            0);
  EXPECT_EQ(util.Pergunta("Pasta?", "Atenção", ui::Icon::kExclamation, "Tentar|Sair"), 0);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(ui.pending_answers(), 1u);
}

struct CasoEncerra {
  bool servico;
  const char* mensagem;
  bool mostra;
};

TEST_F(UtilitarioTest, EndShowsItsMessageOnlyOutsideServiceMode) {
  // The result is always true with code 7, and a message appears only when the text is not blank
  // and the program is outside service mode.
  const CasoEncerra casos[] = {
      {false, "Falta definir|a pasta", true},
      {false, "   ", false},
      {true, "Falta definir|a pasta", false},
  };
  for (const auto& caso : casos) {
    glo.ModoServico = caso.servico;
    const std::size_t mostradas = ui.messages().size();
    const Fim fim = util.Encerra(7, caso.mensagem);
    EXPECT_TRUE(fim);
    EXPECT_EQ(fim.codigo(), 7);
    ASSERT_EQ(ui.messages().size(), mostradas + (caso.mostra ? 1 : 0)) << caso.mensagem;
    if (caso.mostra) {
      EXPECT_EQ(ui.messages().back().text, caso.mensagem);
      EXPECT_EQ(ui.messages().back().buttons, ui::kButtonOk);
    }
  }
}

// Delegates to a fake clock and reports every pause, so a test can look at
// the files while a window is open.
class RelogioEspiao final : public platform::Clock {
 public:
  explicit RelogioEspiao(platform::FakeClock& relogio) : relogio_(relogio) {}
  std::int32_t Today() override { return relogio_.Today(); }
  std::int32_t Now() override { return relogio_.Now(); }
  std::int64_t MonotonicMs() override { return relogio_.MonotonicMs(); }
  // The hook runs before the fake clock advances, so it sees the files as they are while the
  // window waits.
  void Pause(std::int64_t ms) override {
    if (ao_pausar) ao_pausar(ms);
    relogio_.Pause(ms);
  }
  std::function<void(std::int64_t)> ao_pausar;

 private:
  platform::FakeClock& relogio_;
};

TEST_F(UtilitarioTest, TheFatalErrorWindowIsMarkedWhileOpenAndEndsTheProgram) {
  RelogioEspiao espiao(clock);
  ui::ScriptedUi tela(espiao);
  // The window stays open until its timeout expires.
  tela.set_fatal_error_waits_for_timeout(true);  // nobody closes it
  platform::testing::TestEnv maquina{espiao};
  Utilitario fatal(glo, maquina, tela);

  const std::string crash = pasta / "tmp/crash";
  std::vector<std::string> marcadores_abertos;
  std::string descricao;
  // On each pause the hook lists the crash folder and, if it holds a single marker, reads the
  // marker's Descricao.
  espiao.ao_pausar = [&](std::int64_t) {
    marcadores_abertos = Nomes(crash);
    if (marcadores_abertos.size() == 1) {
      descricao = platform::IniRead(platform::JoinPath(crash, marcadores_abertos[0]), "Crash",
                                    "Descricao");
    }
  };
  const Fim fim = fatal.ErroFatal("Falha ao baixar|tente mais tarde", 1);
  EXPECT_TRUE(fim);
  EXPECT_EQ(fim.codigo(), 1);
  ASSERT_EQ(tela.fatal_errors().size(), 1u);
  EXPECT_EQ(tela.fatal_errors()[0].message, "Falha ao baixar|tente mais tarde");
  // The window waits 300 seconds, and the fake clock advances by exactly that.
  EXPECT_EQ(tela.fatal_errors()[0].timeout_seconds, 300);
  EXPECT_EQ(clock.paused_ms(), 300 * 1000);
  EXPECT_EQ(marcadores_abertos.size(), 1u);
  // While the window was open, the marker's Descricao held the window's title.
  EXPECT_EQ(descricao, tela.FatalErrorWindowInfo().title);
  // The marker is removed once the window closes.
  EXPECT_TRUE(Nomes(crash).empty());
  EXPECT_TRUE(tela.messages().empty());  // the end itself shows nothing more
}

TEST_F(UtilitarioTest, AFatalErrorInServiceModeEndsWithoutTheWindow) {
  glo.ModoServico = true;
  const Fim fim = util.ErroFatal("Falha", 1);
  EXPECT_TRUE(fim);
  EXPECT_EQ(fim.codigo(), 1);
  EXPECT_TRUE(ui.fatal_errors().empty());
}

struct CasoCampo {
  const char* texto;
  int n;
  const char* padrao;
  std::string esperado;
};

// Fields are numbered from 1. A blank field, or n of 0, gives the default. Leading spaces are kept
// and trailing spaces dropped.
TEST(UtilitarioCampoTest, FieldsOfPipeSeparatedTexts) {
  const CasoCampo casos[] = {
      {"a|b|c", 2, "", "b"},
      {"a|b|c", 1, "", "a"},
      {"a|b|c", 3, "", "c"},
      {"a||c", 2, "x", "x"},
      {"a|   |c", 2, "x", "x"},
      {"a", 5, "", ""},
      {"a|b", 0, "d", "d"},
      {"a| b |c", 2, "", " b"},
      {"a|b", 40, "", ""},  // beyond the 30 fields that always exist
      {"", 1, "vazio", "vazio"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(text::Campo(caso.texto, caso.n, caso.padrao), caso.esperado)
        << caso.texto << " " << caso.n;
  }
  // A field is cut to 250 characters, yet the next field is still found.
  EXPECT_EQ(text::Campo(std::string(300, 'x') + "|b", 1), std::string(250, 'x'));
  EXPECT_EQ(text::Campo(std::string(300, 'x') + "|b", 2), "b");
}

struct CasoDefineCampo {
  const char* texto;
  int n;
  const char* valor;
  const char* esperado;
};

TEST(UtilitarioCampoTest, SettingAFieldKeepsTheOthers) {
  const CasoDefineCampo casos[] = {
      {"a|b", 4, "d", "a|b||d"},
      {"a|b", 2, "", "a"},
      {"a|b|c", 2, "X  ", "a|X|c"},
      {"a|b|c", 3, "", "a|b"},
      {"", 1, "v", "v"},
      {"a|b|c  ", 1, "z", "z|b|c"},
  };
  for (const auto& caso : casos) {
    std::string texto = caso.texto;
    text::DefineCampo(texto, caso.n, caso.valor);
    EXPECT_EQ(texto, caso.esperado) << caso.texto << " " << caso.n;
  }
}

TEST_F(UtilitarioTest, Md5OfTheClippedText) {
  EXPECT_EQ(util.Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // Trailing spaces are removed before hashing, so "abc   " has the same digest as "abc".
  EXPECT_EQ(util.Md5("abc   "), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(util.Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace runtime::testing
