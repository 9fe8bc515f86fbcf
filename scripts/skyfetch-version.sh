#!/bin/sh
# Prints Skyfetch's own version as its source holds it ("1.7.11"), the
# numbers the program reports of itself.
cd "$(dirname "$0")/.."
for k in kVersao kRelease kCompilacao; do
  sed -n "s/.*constexpr int $k = \([0-9]*\);.*/\1/p" src/updater/atualizacao_textos.h
done | paste -sd .
