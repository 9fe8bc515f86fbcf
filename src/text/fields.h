// Texts that hold several values separated by "|", as the settings records
// keep them, and text replacement.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The n-th field (from 1) of a "|"-separated text, without trailing blanks
// and at most 250 characters; def when that field is blank or missing.
std::string Campo(std::string_view text, int n, std::string_view def = {});
// Sets the n-th field, adding empty fields up to it; trailing empty fields
// and blanks are dropped.
void DefineCampo(std::string& text, int n, std::string_view value);
// text with every old_text replaced by new_text (text itself when old_text
// is empty).
std::string Substitui(std::string_view text, std::string_view old_text, std::string_view new_text);

}  // namespace text
