#!/usr/bin/env bash
# Installs the dependencies, builds Zorv, installs the plug-ins for this user and
# runs the installed VST3 plug-in in the test host on a short generated signal.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/deps.sh
# The three plug-in builds, the standalone application and the test host that runs the plug-in.
ZORV_BUILD_TARGETS="Zorv_VST3 Zorv_VST Zorv_AAX Zorv_Standalone zorvhost" tools/build.sh -DZORV_BUILD_BENCHMARKS=OFF

build_dir="${ZORV_BUILD_DIR:-build}"
artefacts="$build_dir/Zorv_artefacts"

mkdir -p "$HOME/.vst3" "$HOME/.vst" "$HOME/.aax"
rm -rf "$HOME/.vst3/Zorv.vst3" "$HOME/.aax/Zorv.aaxplugin"
cp -R "$artefacts/Release/VST3/Zorv.vst3" "$HOME/.vst3/"
cp "$artefacts/Release/VST/Zorv.so" "$HOME/.vst/Zorv.so"
cp -R "$artefacts/AAX/Zorv.aaxplugin" "$HOME/.aax/"
echo "Installed Zorv.vst3 to ~/.vst3, Zorv.so (VST) to ~/.vst, Zorv.aaxplugin to ~/.aax"

if [ -x tools/install-presets.sh ]; then
    tools/install-presets.sh
fi

"$build_dir/tests/host/zorvhost" --format vst3 "$HOME/.vst3/Zorv.vst3"
