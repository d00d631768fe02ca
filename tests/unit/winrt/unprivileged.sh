#!/bin/sh
# Runs a test program as an unprivileged user: file permissions do not bind the superuser, so a
# test of refused access would otherwise have nothing to check when the tests run as root. The
# program is copied to a folder of its own first, since the build tree may lie where that user
# cannot reach.
set -eu
if [ "$(id -u)" != 0 ]; then
    exec "$@"
fi
program=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$program" "$dir/"
chmod 755 "$dir" "$dir/$(basename "$program")"
setpriv --reuid=65534 --regid=65534 --clear-groups -- "$dir/$(basename "$program")" "$@"
