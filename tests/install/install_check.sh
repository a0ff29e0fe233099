#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the installation stands
# on its own: the three programs run from there, nothing in them points back
# into the build tree, and the first start of quorva fills a new per-user
# program folder from <prefix>/share/quorva and starts in German.
#   install_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }

for f in bin/quorva bin/quorva-cli bin/quorva-exporter bin/kvtsim \
         share/quorva/Deutsch.txt share/quorva/English.txt share/quorva/Language.ini \
         share/quorva/camera.txt share/applications/org.quorva.quorva.desktop \
         share/metainfo/org.quorva.quorva.metainfo.xml \
         share/icons/hicolor/16x16/apps/quorva.png share/icons/hicolor/256x256/apps/quorva.png \
         share/man/man1/quorva.1.gz share/man/man1/quorva-cli.1.gz share/man/man1/kvtsim.1.gz \
         share/man/man1/quorva-exporter.1.gz lib/systemd/system/quorva-exporter.service \
         etc/default/quorva-exporter \
         share/doc/quorva/copyright share/doc/quorva/changelog.gz; do
    [ -e "$prefix/$f" ] || fail "$f not installed"
done
for m in print svg; do
    ls "$prefix"/lib/*/quorva/libquorva-$m.so >/dev/null 2>&1 \
        || ls "$prefix"/lib/quorva/libquorva-$m.so >/dev/null 2>&1 \
        || fail "the $m module (lib/…/quorva/libquorva-$m.so) not installed"
done

# No run path into the build tree (or anywhere else) is left in the programs.
for p in quorva quorva-cli quorva-exporter kvtsim; do
    if readelf -d "$prefix/bin/$p" | grep -Eq 'R(UN)?PATH'; then
        fail "$p keeps a run path: $(readelf -d "$prefix/bin/$p" | grep -E 'R(UN)?PATH')"
    fi
done

# The programs run from the prefix, from a folder of their own, with a home
# of their own and the build and source trees out of reach by name.
home=$tmp/home
work=$tmp/work
mkdir -p "$home" "$work"
run() {
    (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" \
        XDG_RUNTIME_DIR="$tmp/runtime" "$@")
}
mkdir -p "$tmp/runtime"; chmod 700 "$tmp/runtime"

for p in quorva quorva-cli quorva-exporter kvtsim; do
    out=$(run "$prefix/bin/$p" --version) || fail "$p --version failed"
    echo "$out" | grep -Eq ' 2\.40( \(revision [^)]+\))?$' || fail "$p --version printed: $out"
done
run "$prefix/bin/quorva-cli" setup defaults "$work/d.qrs" || fail "quorva-cli setup defaults"
run "$prefix/bin/quorva-cli" setup diff "$work/d.qrs" "$work/d.qrs" || fail "quorva-cli setup diff of a file with itself"
# An SVG is written by the installed SVG module.
run "$prefix/bin/quorva-cli" setup week "$work/d.qrs" "$work/w.svg" || fail "quorva-cli setup week to SVG"
grep -q '<svg' "$work/w.svg" || fail "setup week wrote no SVG"

# Which files the installed quorva-cli opens: none below the build or source tree.
# (A sanitizer build's leak check cannot run under ptrace, so it is off here.)
if command -v strace >/dev/null; then
    run env ASAN_OPTIONS=detect_leaks=0 strace -f -e trace=open,openat,stat,newfstatat,access -o "$tmp/trace" \
        "$prefix/bin/quorva-cli" setup show "$work/d.qrs" >/dev/null || fail "quorva-cli setup show"
    if grep -E "\"($build|$src)" "$tmp/trace"; then fail "quorva-cli looked into the build tree"; fi
fi

# First start: the per-user folder is made and filled, the language is German.
out=$(run "$prefix/bin/quorva" --check-start) || fail "quorva --check-start: $out"
folder=$home/.local/share/QUORVA
echo "$out" | grep -qx "program folder: $folder" || fail "program folder: $out"
echo "$out" | grep -qx "language: $folder/Deutsch.txt" || fail "language: $out"
for f in Deutsch.txt English.txt Language.ini camera.txt; do
    cmp -s "$prefix/share/quorva/$f" "$folder/$f" || fail "$f not copied into the user's folder"
done
echo "$out" | grep -qx "first menu: Datei" || fail "not in German: $out"
# The installed program finds its print module where the installation put it.
echo "$out" | grep -qx "print module: ok" || fail "print module: $out"

# A language switch stays: the next start keeps the user's Language.ini.
printf '[Language]\r\nSpeech=English.txt' >"$folder/Language.ini"
out=$(run "$prefix/bin/quorva" --check-start) || fail "second start: $out"
echo "$out" | grep -qx "language: $folder/English.txt" || fail "user's language lost: $out"
echo "$out" | grep -qx "first menu: File" || fail "not in English: $out"
echo "install check passed"
