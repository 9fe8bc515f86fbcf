#include "ui/win32/message_box.h"

#include <string>
#include <vector>

#include "ui/win32/window.h"

namespace ui::win32 {
namespace {

// Ids of the buttons in the dialog: out of the range of IDOK..IDCONTINUE, so
// that IDCANCEL (Esc, the close box) is never one of them.
constexpr int kFirstButtonId = 1000;

using TaskDialogIndirectCall = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Task dialogs come with the common controls of version 6 (the programs'
// manifest asks for them); looked up, so that a program without it still
// starts and shows the plain message box.
TaskDialogIndirectCall TaskDialogCall() {
  InitControls();
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  if (!controls) return nullptr;
  return reinterpret_cast<TaskDialogIndirectCall>(
      reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

UINT PlainIcon(Icon icon) {
  switch (icon) {
    case Icon::kNone: return 0;
    case Icon::kInformation: return MB_ICONINFORMATION;
    case Icon::kExclamation: return MB_ICONWARNING;
    case Icon::kQuestion: return MB_ICONQUESTION;
    case Icon::kError: return MB_ICONERROR;
  }
  return 0;
}

std::wstring JoinedLines(const std::string& text) {
  std::wstring joined;
  const std::vector<std::string> lines = MessageLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += L"\n";
    joined += Wide(lines[i]);
  }
  return joined;
}

// Without task dialogs: Windows' own box with the nearest set of standard
// buttons; custom buttons cannot be shown there, so the default is taken.
int PlainMessageBox(const MessageBox& box, HWND owner) {
  const int answer = DefaultAnswer(box);
  if (!box.custom_buttons.empty()) return answer;
  UINT type = PlainIcon(box.icon);
  const int b = box.buttons;
  if ((b & kButtonYes) && (b & kButtonNo)) {
    type |= (b & kButtonCancel) ? MB_YESNOCANCEL : MB_YESNO;
  } else if ((b & kButtonAbort) && (b & kButtonRetry)) {
    type |= MB_ABORTRETRYIGNORE;
  } else if ((b & kButtonRetry) && (b & kButtonCancel)) {
    type |= MB_RETRYCANCEL;
  } else if ((b & kButtonOk) && (b & kButtonCancel)) {
    type |= MB_OKCANCEL;
  } else {
    type |= MB_OK;
  }
  switch (MessageBoxW(owner, JoinedLines(box.text).c_str(), Wide(box.caption).c_str(), type)) {
    case IDOK: return kButtonOk;
    case IDYES: return kButtonYes;
    case IDNO: return kButtonNo;
    case IDABORT: return kButtonAbort;
    case IDRETRY: return kButtonRetry;
    case IDIGNORE: return kButtonIgnore;
    case IDCANCEL: return (b & kButtonCancel) ? kButtonCancel : answer;
    default: return answer;
  }
}

}  // namespace

int RunMessageBox(const MessageBox& box, HWND owner) {
  const TaskDialogIndirectCall task_dialog = TaskDialogCall();
  if (!task_dialog) return PlainMessageBox(box, owner);

  std::vector<ButtonChoice> choices = ButtonChoices(box);
  if (!box.custom_buttons.empty()) {
    // Windows reads "&" as the accelerator just as the texts mean it: keep them.
    const std::vector<std::string> raw = MessageLines(box.custom_buttons);
    for (std::size_t i = 0; i < choices.size() && i < raw.size(); ++i) choices[i].text = raw[i];
  }
  const int default_answer = DefaultAnswer(box);

  std::vector<std::wstring> texts;
  for (const auto& choice : choices) texts.push_back(Wide(choice.text));
  std::vector<TASKDIALOG_BUTTON> buttons;
  int default_id = kFirstButtonId;
  int cancel_answer = 0;  // the answer of Esc and the close box; 0: refused
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const int id = kFirstButtonId + static_cast<int>(i);
    buttons.push_back({id, texts[i].c_str()});
    if (choices[i].value == default_answer) default_id = id;
    if (box.custom_buttons.empty() && choices[i].value == kButtonCancel) cancel_answer = kButtonCancel;
  }
  if (cancel_answer == 0 && choices.size() == 1) cancel_answer = choices.front().value;

  const std::wstring caption = Wide(box.caption);
  const std::wstring content = JoinedLines(box.text);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_SIZE_TO_CONTENT;
  if (cancel_answer != 0) config.dwFlags |= TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = caption.c_str();
  config.pszContent = content.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = default_id;
  switch (box.icon) {
    case Icon::kNone: break;
    case Icon::kInformation: config.pszMainIcon = TD_INFORMATION_ICON; break;
    case Icon::kExclamation: config.pszMainIcon = TD_WARNING_ICON; break;
    case Icon::kError: config.pszMainIcon = TD_ERROR_ICON; break;
    case Icon::kQuestion:
      // Task dialogs have no question icon of their own: the system's.
      config.dwFlags |= TDF_USE_HICON_MAIN;
      config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
      break;
  }

  int pressed = 0;
  if (FAILED(task_dialog(&config, &pressed, nullptr, nullptr))) return PlainMessageBox(box, owner);
  if (pressed == IDCANCEL) return cancel_answer != 0 ? cancel_answer : default_answer;
  const int index = pressed - kFirstButtonId;
  if (index >= 0 && index < static_cast<int>(choices.size())) {
    return choices[static_cast<std::size_t>(index)].value;
  }
  return default_answer;
}

}  // namespace ui::win32
