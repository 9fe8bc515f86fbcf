// The end of the program that a step asks for. A step that may end the
// program returns a Fim up to the program's main, which returns its exit
// code; the step has already said why (its log lines, its message box or
// fatal-error window). Nothing below main ends the process itself.
#pragma once

namespace runtime {

class [[nodiscard]] Fim {
 public:
  // The program goes on.
  Fim() = default;
  static Fim Segue() { return Fim(); }
  // The program ends with this exit code.
  static Fim ComCodigo(int codigo) { return Fim(true, codigo); }

  // Whether the program ends: `if (runtime::Fim fim = Passo()) return fim;`
  explicit operator bool() const { return encerra_; }
  int codigo() const { return codigo_; }  // 0 when the program goes on

 private:
  Fim(bool encerra, int codigo) : encerra_(encerra), codigo_(codigo) {}

  bool encerra_ = false;
  int codigo_ = 0;
};

}  // namespace runtime
