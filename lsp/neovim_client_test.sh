#!/bin/sh
# Runs neovim_client_test.lua in a headless Neovim on a copy of the guide;
# exits 77 (skipped) where Neovim cannot start.
# Usage: neovim_client_test.sh KORU_LSP GUIDE
set -eu
here=$(dirname "$0")
if ! command -v nvim >/dev/null 2>&1 || ! nvim --headless -u NONE -i NONE -n -c 'qall!' </dev/null >/dev/null 2>&1; then
  echo "skipped: Neovim cannot start here"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$2" "$dir/guide.txt"
KORU_LSP=$1 KORU_SOURCE=$dir/guide.txt XDG_STATE_HOME=$dir XDG_DATA_HOME=$dir \
  timeout 60 nvim --headless -u NONE -i NONE -n -c "luafile $here/neovim_client_test.lua" </dev/null
