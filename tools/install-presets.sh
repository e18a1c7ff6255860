#!/bin/sh
# Installs the factory presets for all users:
#   <all-users application data>/Tarsik/Zorv/Presets
# The all-users folder is $TARSIK_COMMON_APPDATA when set, else /opt (what the plug-in
# reads on Linux). A first argument replaces that folder.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir="$here/../assets/presets"
base=${1:-${TARSIK_COMMON_APPDATA:-/opt}}

case "$base" in
    /*) ;;
    *) echo "install-presets: the folder must be an absolute path: $base" >&2; exit 1 ;;
esac
if [ "$base" = "/" ]; then
    echo "install-presets: refusing to install into the filesystem root" >&2
    exit 1
fi

target="$base/Tarsik/Zorv/Presets"

# The all-users folder usually belongs to root: go through sudo when we may not write it.
run=""
probe="$base"
while [ ! -e "$probe" ]; do probe=$(dirname "$probe"); done
if [ ! -w "$probe" ] && [ "$(id -u)" != 0 ] && command -v sudo > /dev/null; then
    run=sudo
fi

$run mkdir -p "$target"
# Copy the contents, keeping the sub-folders; other files in the folder are left alone.
$run cp -R "$source_dir/." "$target/"
echo "Factory presets installed in $target"
