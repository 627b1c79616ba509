#!/bin/sh
# `cmake --install --strip` into a scratch prefix gives a stripped program
# that runs, a man page that man renders, and the README under share/doc.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" --strip >/dev/null

program=$prefix/bin/kavrin
[ -x "$program" ] || fail "no program at $program"
version=$("$program" --version) || fail "--version failed"
echo "$version" | grep -Eq '^kavrin [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version said: $version"
if readelf -S "$program" | grep -Eq '\.symtab|\.debug_info'; then
  fail "the installed program is not stripped"
fi

page=$prefix/share/man/man1/kavrin.1
[ -f "$page" ] || fail "no man page at $page"
rendered=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "man -l failed: $rendered"
echo "$rendered" | grep -q '^SYNOPSIS' || fail "man -l rendered no SYNOPSIS: $rendered"
echo "$rendered" | grep -q 'EXIT STATUS' || fail "man -l rendered no EXIT STATUS"
# Found by name through the prefix's man directory, as `man kavrin` does.
MANPATH=$prefix/share/man man -w kavrin | grep -q "^$page" || fail "man -w kavrin does not find it"

[ -f "$prefix/share/doc/kavrin/README.md" ] || fail "no README under share/doc/kavrin"
echo "installed and checked under $prefix"
