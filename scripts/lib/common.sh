# Shared by the project's scripts: where the build root lives and how a command runs inside it.
ROOT=/var/lib/voxtide/sid-root
CHECKOUT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

log() { echo "voxtide: $*" >&2; }
die() { log "$*"; exit 1; }

# Native when the host itself has whisper.cpp's development files (or was set up natively).
use_native() { [ -e /usr/include/whisper.h ] && [ ! -e "$ROOT/.voxtide-packages" ]; }

# Runs a command inside the build root as the account that runs this (scripts/lib/enter). The
# checkout's parent folder appears at the same path (the shared documents beside it come along).
in_root() {
    local parent dir=$PWD
    parent=$(dirname "$CHECKOUT")
    case "$dir/" in "$parent"/*) ;; *) dir=$CHECKOUT ;; esac
    "$CHECKOUT/scripts/lib/enter" "$ROOT" "$parent" "$dir" "$@"
}

# Runs a command where the project builds: natively or in the build root.
in_env() {
    if use_native; then "$@"; else in_root "$@"; fi
}
