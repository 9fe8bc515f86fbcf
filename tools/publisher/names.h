// What may be published: the label, the version numbers and the names of
// files and folders. Skyfetch puts them unescaped into addresses and into
// paths on Windows computers, and reads them back from the component list
// by plain text search, so only names that survive all three are taken.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace publisher {

// Version, release and build of a published version.
struct Version {
  int versao = 0;
  int release = 0;
  int compilacao = 0;
  // "v.r.b", the numbers written plainly.
  std::string Text() const;
};

// A label as Skyfetch keeps it (at most 21 characters) and asks for it in
// addresses: lower-case ASCII letters, digits, "-" and "_".
// kInvalidParameter with a text for people otherwise.
platform::Status CheckLabel(std::string_view label);

// "v.r.b": three numbers from 0 to 255 (Skyfetch holds each in a byte)
// written plainly, as the service only counts folders named that way.
platform::StatusOr<Version> ParseVersion(std::string_view text);

// Whether one file or folder name can be published: 1 to 200 ASCII letters,
// digits and ". _ - ( ) ~ @", not ending in "." and not a Windows device
// name (CON, NUL, COM1, LPT1, ... with or without an extension).
bool PublishableName(std::string_view name);

}  // namespace publisher
