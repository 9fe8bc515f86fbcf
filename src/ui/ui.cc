/*
 * Backend-independent helpers of the Ui: splitting message and button texts, choosing the buttons
 * of a message box and its default answer, formatting byte counts, splitting CR LF text and a
 * generic wait loop. ButtonChoices decides a box's buttons and DefaultAnswer is built on it, so
 * the answer taken by default is always one of the values that box shows.
 */
#include "ui/ui.h"

#include <utility>

namespace ui {
namespace {

std::vector<std::string> SplitBars(const std::string& text) {
  std::vector<std::string> parts;
  // An empty text yields no part, while "a|" yields two, the last one empty; trailing bars are
  // kept as empty lines.
  if (text.empty()) return parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto bar = text.find('|', start);
    if (bar == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

// "&x" marks an accelerator and is shown as "x"; "&&" is a literal "&".
std::string StripAccelerators(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // A lone "&" at the end is dropped: "Sair&" gives "Sair".
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// Display order of the standard buttons.
constexpr Button kStandardOrder[] = {kButtonOk,     kButtonYes,    kButtonNo,     kButtonAbort,
                                     kButtonRetry,  kButtonIgnore, kButtonCancel, kButtonHelp};

}  // namespace

std::vector<std::string> MessageLines(const std::string& text) { return SplitBars(text); }

std::vector<std::string> ButtonTexts(const std::string& custom_buttons) {
  std::vector<std::string> texts = SplitBars(custom_buttons);
  for (auto& text : texts) text = StripAccelerators(text);
  return texts;
}

std::string StandardButtonText(Button button) {
  switch (button) {
    case kButtonOk: return "OK";
    case kButtonYes: return "Sim";
    case kButtonNo: return "Não";
    case kButtonAbort: return "Anular";
    case kButtonRetry: return "Repetir";
    case kButtonIgnore: return "Ignorar";
    case kButtonCancel: return "Cancelar";
    case kButtonHelp: return "Ajuda";
  }
  return "";
}

std::vector<ButtonChoice> ButtonChoices(const MessageBox& box) {
  std::vector<ButtonChoice> choices;
  if (!box.custom_buttons.empty()) {
    int number = 0;
    // Custom buttons get 1-based numbers in text order: "Tentar|Criar Pasta|Sair" gives 1, 2 and
    // 3, and box.buttons is not looked at.
    for (auto& text : ButtonTexts(box.custom_buttons)) choices.push_back({text, ++number});
    return choices;
  }
  // Standard buttons appear in kStandardOrder, not in bit order: buttons = kButtonYes + kButtonNo
  // + kButtonCancel (70) shows Sim, Não, Cancelar.
  for (Button button : kStandardOrder) {
    if (box.buttons & button) choices.push_back({StandardButtonText(button), button});
  }
  // A box without a button could never be answered.
  if (choices.empty()) choices.push_back({StandardButtonText(kButtonOk), kButtonOk});
  return choices;
}

WindowInfo FatalErrorWindowDesign() { return {kFatalErrorTitle, 480, 260, 3}; }

WindowInfo WaitWindowDesign() { return {kWaitTitle, 420, 240, 4}; }

std::string BytesText(std::uint64_t bytes) {
  std::string digits = std::to_string(bytes);
  // Dots go in from the right every three digits: 1234567 has 7 digits, so a dot goes at 4 and
  // then at 1, giving 1.234.567; with three digits or fewer the loop does not run.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ".");
  return digits + " bytes";
}

void RunUntil(Ui& ui, platform::Clock& clock, const std::function<bool()>& done,
              std::int64_t pause_ms) {
  while (!done()) {
    ui.Yield();
    // done is checked again after the yield so the loop does not pause once the yield has
    // completed the wait.
    if (!done()) clock.Pause(pause_ms);
  }
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // Stepping past the last character ends the loop, so "a\r\n" gives the one line "a" and ""
    // gives none.
    start = end + 1;
  }
  return lines;
}

int DefaultAnswer(const MessageBox& box) {
  const std::vector<ButtonChoice> choices = ButtonChoices(box);
  for (const auto& choice : choices) {
    // A default_button of 0 matches no value, because standard and custom values both start at 1,
    // so the first button is taken; choices always holds an entry, since ButtonChoices adds OK
    // when none is named.
    if (choice.value == box.default_button) return choice.value;
  }
  return choices.front().value;
}

}  // namespace ui
