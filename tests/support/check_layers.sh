#!/usr/bin/env bash
# Fails when a source includes a folder above its own: platform < base < shared < update,
# logged_users < app. The two windows' folders do not include each other.
set -euo pipefail
cd "$(dirname "$0")/../.."
rank() {
    case $1 in
    platform) echo 0 ;; base) echo 1 ;; shared) echo 2 ;; update | logged_users) echo 3 ;; app) echo 4 ;; *) echo -1 ;;
    esac
}
status=0
for folder in platform base shared update logged_users app; do
    [ -d "$folder" ] || continue
    own=$(rank "$folder")
    while IFS=: read -r file line include; do
        target=${include#*\"}
        target=${target%%/*}
        theirs=$(rank "$target")
        if [ "$theirs" -gt "$own" ] || { [ "$theirs" = "$own" ] && [ "$target" != "$folder" ]; }; then
            echo "$file:$line includes $target/, a layer above or beside $folder/" >&2
            status=1
        fi
    done < <(grep -rnE '^#include "[a-z_]+/' "$folder" || true)
done
exit $status
