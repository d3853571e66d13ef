#!/usr/bin/env bash
# Compiles every source of the program for Windows, syntax only, with the MinGW cross-compiler and Qt's
# own headers: code that only a Windows build sees cannot rot here unseen.
#   scripts/windows-syntax.sh [SOURCE...]    (default: every source of the program)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh g++-mingw-w64-x86-64-posix cmake qt6-base-dev nlohmann-json3-dev

# The one header the build generates, configured into a folder of its own.
generated=$(mktemp -d)
trap 'rm -rf "$generated"' EXIT
mkdir -p "$generated/app"
sed 's/@[A-Za-z_]*@//g' app/Seriais_Suporte.h.in >"$generated/app/Seriais_Suporte.h"
# The JSON reader's headers alone, not the rest of the host's include folder.
mkdir -p "$generated/json"
ln -s /usr/include/nlohmann "$generated/json/nlohmann"

if [ $# -gt 0 ]; then
    sources=("$@")
else
    mapfile -t sources < <(find app base shared logged_users update platform sample -name '*.cpp' | sort)
fi

qt=$(dirname "$(find /usr/include -path '*/qt6/QtCore/qglobal.h' -print -quit)")
qt=${qt%/QtCore}
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror -I. -I"$generated" -isystem "$generated/json"
    -DMANUTENCAO_DRIVE_ROOT='""' -DMANUTENCAO_VERSAO='"0"')
for module in "" QtCore QtGui QtWidgets QtSql QtNetwork; do
    flags+=(-isystem "$qt/$module")
done

export MINGW_FLAGS="${flags[*]}"
printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -I{} sh -c 'x86_64-w64-mingw32-g++-posix $MINGW_FLAGS "$1" || { echo "windows-syntax: $1 fails" >&2; exit 255; }' _ {}
echo "windows-syntax: ${#sources[@]} sources compile for Windows"
