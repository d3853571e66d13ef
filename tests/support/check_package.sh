#!/usr/bin/env bash
# Makes the package of a built tree with cpack, in a scratch folder, and checks what an
# administrator would unpack: one top folder named after the package, the program at its top and
# nothing else (no test, benchmark, demonstration or loader binary), and the packed program runs.
#   tests/support/check_package.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: check_package.sh BUILD_DIR}")
scratch=$(mktemp -d /tmp/manutencao-pacote.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# The tree's own install rules into a scratch prefix, then cpack with the tree's package settings
# packs that: cpack alone would first build the tree's "preinstall" target, the whole project,
# while the other tests run beside this one.
if ! cmake --install "$build" --prefix "$scratch/tree" >"$scratch/install.log" 2>&1 ||
    ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" -D CPACK_INSTALL_CMAKE_PROJECTS= \
        -D "CPACK_INSTALLED_DIRECTORIES=$scratch/tree;." >"$scratch/cpack.log" 2>&1; then
    cat "$scratch"/*.log >&2
    exit 1
fi

archives=("$scratch"/out/*.tar.gz)
if [ ${#archives[@]} -ne 1 ] || [ ! -f "${archives[0]}" ]; then
    echo "cpack made no single .tar.gz:" >&2
    ls -A "$scratch/out" >&2
    exit 1
fi
archive=${archives[0]}
top=$(basename "$archive" .tar.gz)
mapfile -t entries < <(tar -tzf "$archive")

status=0
program=false
for entry in "${entries[@]}"; do
    case "$entry" in
    "$top/") ;;
    "$top/manutencao") program=true ;;
    "$top"/*) echo "not part of the program: $entry" >&2; status=1 ;;
    *) echo "outside the top folder $top/: $entry" >&2; status=1 ;;
    esac
done
if ! $program; then
    echo "the program is not at the top of $top/; the archive holds:" >&2
    printf '  %s\n' "${entries[@]}" >&2
    status=1
fi
[ "$status" = 0 ] || exit 1

tar -xzf "$archive" -C "$scratch"
if ! "$scratch/$top/manutencao" --help >"$scratch/help.txt" 2>&1 ||
    ! head -n 1 "$scratch/help.txt" | grep -q "^Uso: manutencao"; then
    echo "the packed program does not run:" >&2
    cat "$scratch/help.txt" >&2
    exit 1
fi
echo "package: $(basename "$archive"): $top/manutencao"
