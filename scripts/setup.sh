#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, then configures and builds.
#   scripts/setup.sh [BUILD_DIR] [--target NAME]... [extra cmake options...]
# Without --target everything is built, the tests included.
set -euo pipefail
cd "$(dirname "$0")/.."

# fonts-liberation2: Liberation Sans, whose letters are as wide as Arial's, which the update window
# asks for; fontconfig then gives it for Arial. libxcb1-dev: a test reads the window from the X
# server.
scripts/install-packages.sh cmake g++ make qt6-base-dev libqt6sql6-psql libgtest-dev postgresql xvfb xauth \
    x11-utils nlohmann-json3-dev locales libc-l10n fontconfig fonts-liberation2 libxcb1-dev
# The locale of the installations' servers, which the sample and the terminal tests run under: its
# numbers read 2.984, and the system's own messages are Portuguese.
if ! locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'; then
    sudo_cmd=""
    [ "$(id -u)" = 0 ] || sudo_cmd=sudo
    $sudo_cmd localedef -i pt_BR -c -f UTF-8 pt_BR.UTF-8
fi

build=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    build=$1
    shift
fi
targets=()
options=()
while [ $# -gt 0 ]; do
    if [ "$1" = --target ]; then
        targets+=("${2:?--target needs a name}")
        shift 2
    else
        options+=("$1")
        shift
    fi
done
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug "${options[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
else
    cmake --build "$build" -j"$(nproc)"
fi
