/*
 * Tests the message box helpers. MessageLines splits text into lines on bars, ButtonTexts builds
 * button texts from a custom button string with its accelerator ampersands removed, ButtonChoices
 * and DefaultAnswer pick the buttons and the default answer of a MessageBox, and BytesText prints
 * a byte count with dots between thousands. ButtonChoices and DefaultAnswer share one rule: a
 * non-empty custom_buttons replaces the standard button flags, and its buttons take the values 1,
 * 2, 3 in order.
 */
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
namespace {

using Lines = std::vector<std::string>;

TEST(MessageLinesTest, SplitsOnBars) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"uma linha", {"uma linha"}},
      {"a|b|c", {"a", "b", "c"}},
      {"a||c", {"a", "", "c"}},
      {"|a|", {"", "a", ""}},
  };
  // Empty text gives no lines, but empty pieces between or around bars are kept, so "|a|" gives
  // three lines.
  for (const auto& c : cases) EXPECT_EQ(MessageLines(c.text), c.lines) << c.text;
}

TEST(ButtonTextsTest, StripsAcceleratorsKeepsPositions) {
  struct Case {
    std::string custom;
    Lines texts;
  };
  const Case cases[] = {
      {"", {}},
      {"&Tentar|Criar &Pasta|&Sair", {"Tentar", "Criar Pasta", "Sair"}},
      {"Salvar && Sair|E&xecutar", {"Salvar & Sair", "Executar"}},
      {"a&&&b", {"a&b"}},
      {"fim&", {"fim"}},
      {"a||c", {"a", "", "c"}},
  };
  // A doubled ampersand stays as one and a single one is dropped: in "a&&&b" the first two give
  // "&" and the third, before b, is removed, and a trailing "&" simply vanishes.
  for (const auto& c : cases) EXPECT_EQ(ButtonTexts(c.custom), c.texts) << c.custom;
}

TEST(ButtonChoicesTest, CustomButtonsNumberedFromOne) {
  MessageBox box;
  box.buttons = kButtonYes | kButtonNo;  // ignored with custom buttons
  box.custom_buttons = "&Tentar|Criar Pasta|Sair";
  const auto choices = ButtonChoices(box);
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].text, "Tentar");
  EXPECT_EQ(choices[0].value, 1);
  EXPECT_EQ(choices[2].text, "Sair");
  EXPECT_EQ(choices[2].value, 3);
}

TEST(ButtonChoicesTest, StandardButtonsInDisplayOrder) {
  MessageBox box;
  box.buttons = kButtonCancel | kButtonNo | kButtonYes;
  // The choices come in the display order Yes, No, Cancel, whichever flags are set.
  const auto choices = ButtonChoices(box);
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].value, kButtonYes);
  EXPECT_EQ(choices[0].text, "Sim");
  EXPECT_EQ(choices[1].value, kButtonNo);
  EXPECT_EQ(choices[1].text, "Não");
  EXPECT_EQ(choices[2].value, kButtonCancel);

  box.buttons = 0;  // no button would leave the box unanswerable
  const auto ok_only = ButtonChoices(box);
  ASSERT_EQ(ok_only.size(), 1u);
  EXPECT_EQ(ok_only[0].value, kButtonOk);
}

TEST(DefaultAnswerTest, DefaultButtonWhenItExistsElseFirst) {
  struct Case {
    int buttons;
    std::string custom;
    int default_button;
    int expected;
  };
  const Case cases[] = {
      {kButtonOk, "", 0, kButtonOk},
      {kButtonYes | kButtonNo, "", 0, kButtonYes},
      {kButtonYes | kButtonNo, "", kButtonNo, kButtonNo},
      {kButtonYes | kButtonNo, "", kButtonCancel, kButtonYes},  // not on the box
      {kButtonOk, "a|b|c", 0, 1},
      {kButtonOk, "a|b|c", 3, 3},
      {kButtonOk, "a|b|c", 4, 1},
  };
  // The default counts only when the box has that button: kButtonCancel on a Yes/No box and 4 on a
  // box of three custom buttons both fall back to the first button, and so does 0.
  for (const auto& c : cases) {
    MessageBox box;
    box.buttons = c.buttons;
    box.custom_buttons = c.custom;
    box.default_button = c.default_button;
    EXPECT_EQ(DefaultAnswer(box), c.expected)
        << c.buttons << " '" << c.custom << "' default " << c.default_button;
  }
}

TEST(BytesTextTest, ThousandsSeparatedByDots) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } casos[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1000, "1.000 bytes"},
      {123456, "123.456 bytes"},
      {1234567, "1.234.567 bytes"},
      {18446744073709551615ull, "18.446.744.073.709.551.615 bytes"},
  };
  // The largest 64-bit value checks that grouping holds across all twenty digits.
  for (const auto& caso : casos) EXPECT_EQ(BytesText(caso.bytes), caso.text) << caso.bytes;
}

}  // namespace
}  // namespace ui
