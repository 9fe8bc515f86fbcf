// The resources add_windows_resources gives a program, read back from this
// test program, which has them: the version and description as given (the
// accents intact), and the manifest in force (common controls 6, UTF-8 as
// the active code page).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/win32/windows_api.h"


namespace {

std::wstring OwnFile() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

TEST(Win32ResourcesTest, VersionResourceHoldsTheVersionAndDescriptionGiven) {
  const std::wstring file = OwnFile();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, data.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, (3u << 16) | 14u);
  EXPECT_EQ(fixed->dwFileVersionLS, (159u << 16) | 0u);

  struct Case {
    const wchar_t* key;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"\\StringFileInfo\\041604B0\\FileDescription", L"Testes das janelas nativas (Manuten\u00e7\u00e3o, Aten\u00e7\u00e3o)"},
      {L"\\StringFileInfo\\041604B0\\FileVersion", L"3.14.159"},
  };
  for (const Case& c : cases) {
    wchar_t* value = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), c.key, reinterpret_cast<void**>(&value), &length)) << c.key;
    EXPECT_STREQ(value, c.expected);
  }
}

TEST(Win32ResourcesTest, ManifestIsInForce) {
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  // Version 6 of the common controls is a side-by-side assembly: loaded
  // from its own folder under WinSxS, never from System32 (Wine's reports 5.80
  // as its version whichever is loaded, so the folder is what tells).
  InitCommonControls();
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(controls, path, MAX_PATH);
  CharLowerW(path);
  char shown[MAX_PATH * 3] = {};
  WideCharToMultiByte(CP_UTF8, 0, path, -1, shown, sizeof shown, nullptr, nullptr);
  EXPECT_NE(std::wstring(path).find(L"microsoft.windows.common-controls_6595b64144ccf1df_6."),
            std::wstring::npos)
      << shown;
}

}  // namespace
