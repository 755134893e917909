#!/bin/sh
# Loads the Neovim plugin and the Vim syntax in a headless Neovim and checks
# them on a help source: file type, highlighting, and the client that the
# plugin attaches with the server given (none: that check is skipped).
# Exits 77 (skipped) where Neovim cannot start.
# Usage: plugin_test.sh [KORU_LSP]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v nvim >/dev/null 2>&1 || ! nvim --headless -u NONE -i NONE -n -c 'qall!' </dev/null >/dev/null 2>&1; then
  echo "skipped: Neovim cannot start here"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$here/fixture.txt" "$dir/guide.txt"
printf 'Just some text\n' >"$dir/notes.txt"
KORU_LSP=${1:-} KORU_DIR=$dir KORU_EDITORS=$here/../.. XDG_STATE_HOME=$dir XDG_DATA_HOME=$dir \
  timeout 60 nvim --headless -u NONE -i NONE -n -c "luafile $here/plugin_test.lua" </dev/null
