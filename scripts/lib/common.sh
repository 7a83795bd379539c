# Shared by the project's scripts: where the build root lives and how a command runs inside it.
ROOT=/var/lib/voxtide/sid-root
CHECKOUT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

log() { echo "voxtide: $*" >&2; }
die() { log "$*"; exit 1; }

# Native when the host itself has whisper.cpp's development files (or was set up natively).
use_native() { [ -e /usr/include/whisper.h ] && [ ! -e "$ROOT/.voxtide-packages" ]; }

# Runs a command inside the build root in a private mount namespace, so no mount outlives it. The
# checkout's parent folder appears at the same path (the shared documents beside it come along).
in_root() {
    local parent dir=$PWD
    parent=$(dirname "$CHECKOUT")
    case "$dir/" in "$parent"/*) ;; *) dir=$CHECKOUT ;; esac
    unshare --mount --propagation private -- /bin/bash -c '
        set -e
        root=$1 parent=$2 dir=$3; shift 3
        mount -t proc proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount --rbind /dev "$root/dev"
        mkdir -p "$root$parent"
        mount --bind "$parent" "$root$parent"
        # The desktop the program talks to: X sockets, the runtime folder (sound server, session
        # bus) and the home folder with the settings and models.
        for shared in /tmp/.X11-unix "${XDG_RUNTIME_DIR:-}" "${HOME:-}"; do
            case "$shared" in ""|/) continue ;; esac
            [ -d "$shared" ] || continue
            mkdir -p "$root$shared"
            mount --rbind "$shared" "$root$shared"
        done
        exec chroot "$root" /usr/bin/env -C "$dir" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
    ' in_root "$ROOT" "$parent" "$dir" "$@"
}

# Runs a command where the project builds: natively or in the build root.
in_env() {
    if use_native; then "$@"; else in_root "$@"; fi
}
