// Command lines by the Windows rules, the same on every system.
#include "platform/process.h"

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

#include "platform/process_detail.h"

namespace platform {

// Splits a command line by the Microsoft C runtime rules, so a line from JoinCommandLine reads
// back as its arguments.
std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  // The argument rules of the Microsoft C runtime (since 2008).
  std::vector<std::string> args;
  size_t p = 0;
  const size_t n = command_line.size();
  auto at = [&](size_t i) -> char { return i < n ? command_line[i] : '\0'; };
  // Quote state carries across the pieces of one argument; an argument ends only outside quotes,
  // so the state is false again at each new argument.
  bool in_quotes = false;
  for (;;) {
    while (at(p) == ' ' || at(p) == '\t') ++p;
    if (p >= n) break;
    std::string arg;
    for (;;) {
      bool copy = true;
      size_t backslashes = 0;
      while (at(p) == '\\') {
        ++p;
        ++backslashes;
      }
      if (p < n && at(p) == '"') {
        // 2n backslashes before a quote give n backslashes and toggle quoting; 2n+1 give n and a
        // literal quote. For example, a\\"b c" gives a\b c.
        if (backslashes % 2 == 0) {
          if (in_quotes && at(p + 1) == '"') {
            ++p;  // "" inside quotes: one literal quote
          } else {
            copy = false;
            in_quotes = !in_quotes;
          }
        }
        backslashes /= 2;
      }
      arg.append(backslashes, '\\');
      // Backslashes are written before this check, so those at the very end are kept. Just ""
      // gives one empty argument.
      if (p >= n || (!in_quotes && (at(p) == ' ' || at(p) == '\t'))) break;
      if (copy) arg += at(p);
      ++p;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::string QuoteArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Each backslash before a quote is doubled, and one more backslash escapes the quote itself.
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  // Backslashes before the closing quote are doubled so they stay literal.
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

// Wraps text in POSIX shell single quotes; a quote inside becomes '\'' (close, escaped quote,
// reopen), so it's gives 'it'\''s'.
std::string ShellWord(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& a : arguments) {
    if (!out.empty()) out += ' ';
    out += QuoteArgument(a);
  }
  return out;
}

namespace detail {

void EndedChildren::Note(int pid, int exit_code) {
  // When full, the oldest entry (the front) is dropped, so at most kKept are kept.
  if (ended_.size() >= kKept) ended_.erase(ended_.begin());
  ended_.push_back(Ended{pid, exit_code});
}

void EndedChildren::Forget(int pid) {
  // Removes every entry for pid, since Note never removes duplicates.
  ended_.erase(std::remove_if(ended_.begin(), ended_.end(), [pid](const Ended& e) { return e.pid == pid; }),
               ended_.end());
}

// Returns the oldest entry for pid; exit_code may be null when only the presence matters.
bool EndedChildren::Find(int pid, int* exit_code) const {
  for (const Ended& e : ended_) {
    if (e.pid == pid) {
      if (exit_code) *exit_code = e.exit_code;
      return true;
    }
  }
  return false;
}

}  // namespace detail

}  // namespace platform
