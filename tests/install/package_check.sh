#!/usr/bin/env bash
# Makes the Debian package from a build tree and has lintian, Debian's own
# package checker, look at it the way a packager would: any error, any warning
# or any hardening tag (lintian -I shows those) fails. The changelog inside must
# also name the version the package carries, or the next release would ship
# with the previous one's entry on top.
#   package_check.sh BUILD_DIR FORTIFIED
# FORTIFIED is 1 when the build compiles with _FORTIFY_SOURCE; an unoptimised
# build cannot, so there (and only there) lintian's hardening-no-fortify-functions
# is expected and let through.
set -euo pipefail
build=$1
fortified=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 \
    || { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/out/quorva_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { cat "$tmp/cpack.log"; fail "no single quorva_*.deb made"; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# lintian's own exit status only says whether it ran; the verdict is ours.
lintian -I --fail-on none "$deb" >"$tmp/lintian.log" 2>"$tmp/lintian.err" \
    || { cat "$tmp/lintian.log" "$tmp/lintian.err"; fail "lintian did not run"; }
cat "$tmp/lintian.log"
allowed='^$'
if [ "$fortified" != 1 ]; then
    allowed=' hardening-no-fortify-functions '
    echo "(an unoptimised build: hardening-no-fortify-functions is expected here)"
fi
bad=$(grep -E '^[EW]: | hardening-' "$tmp/lintian.log" | grep -Ev -- "$allowed" || true)
[ -z "$bad" ] || fail "lintian found:
$bad"

# The changelog's newest entry is for the version the package carries.
dpkg-deb -x "$deb" "$tmp/root"
version=$(dpkg-deb -f "$deb" Version)
gzip -dc "$tmp/root/usr/share/doc/quorva/changelog.gz" >"$tmp/changelog" \
    || fail "no usr/share/doc/quorva/changelog.gz"
logged=$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)
[ "$logged" = "$version" ] || fail "package version $version, newest changelog entry $logged"

# Bound at start and with a read-only relocation table, as lintian expects;
# checked here too so that a lintian that stopped looking cannot hide it.
modules=()
for m in print svg; do
    module=$(ls "$tmp"/root/usr/lib/*/quorva/libquorva-$m.so 2>/dev/null | head -n 1)
    [ -n "$module" ] || fail "no usr/lib/<arch>/quorva/libquorva-$m.so in the package"
    modules+=("$module")
done
for f in "$tmp"/root/usr/bin/quorva "$tmp"/root/usr/bin/quorva-cli \
         "$tmp"/root/usr/bin/quorva-exporter "$tmp"/root/usr/bin/kvtsim "${modules[@]}"; do
    p=$(basename "$f")
    dyn=$(readelf -d "$f")
    echo "$dyn" | grep -q 'BIND_NOW' || fail "$p is not linked with -z now"
    readelf -lW "$f" | grep -q 'GNU_RELRO' || fail "$p has no RELRO segment"
done
# The print module's library is among the dependencies dpkg-shlibdeps found.
dpkg-deb -f "$deb" Depends | grep -q 'libqt6printsupport6' \
    || fail "Depends lacks libqt6printsupport6: $(dpkg-deb -f "$deb" Depends)"

echo "package check passed"
