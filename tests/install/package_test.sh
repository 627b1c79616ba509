#!/bin/sh
# The Debian package from `cpack -G DEB`: its control data and contents, then
# installed and removed with dpkg into a scratch root (its own dpkg database,
# the maintainer scripts run against it), so that the test never touches the
# machine's packages or its editor alternative.
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/kavrin_*.deb)

info=$(dpkg-deb --info "$deb")
echo "$info" | grep -q '^ Package: kavrin$' || fail "package name: $info"
# A static program needs no library; any other program of the package at most
# the C library and terminfo's.
depends=$(dpkg-deb --field "$deb" Depends)
for dep in $(echo "$depends" | tr ',' ' ' | tr -s ' '); do
  case "$dep" in
    libc6 | libtinfo6 | "("* | *")" | ">="*) ;;
    *) fail "unexpected dependency: $depends" ;;
  esac
done
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/kavrin ./usr/share/man/man1/kavrin.1 ./usr/share/doc/kavrin/README.md; do
  echo "$contents" | grep -q " $f\$" || fail "$f not in the package: $contents"
done

dpkg-deb --control "$deb" "$work/control"
grep -q 'update-alternatives --install /usr/bin/editor editor /usr/bin/kavrin 20' \
  "$work/control/postinst" || fail "postinst registers no editor alternative"
grep -q 'update-alternatives --remove editor /usr/bin/kavrin' "$work/control/prerm" ||
  fail "prerm does not remove the alternative"

command -v dpkg >/dev/null || { echo "no dpkg: control data and contents checked only"; exit 0; }
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" \
  "$root/var/lib/dpkg/alternatives" "$root/etc/alternatives"
touch "$root/var/lib/dpkg/status"
as="--root=$root --force-script-chrootless --force-not-root --log=$work/dpkg.log"
# shellcheck disable=SC2086
dpkg $as --force-depends -i "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "dpkg -i failed"; }
[ -x "$root/usr/bin/kavrin" ] || fail "dpkg -i installed no program"
"$root/usr/bin/kavrin" --version | grep -q '^kavrin ' || fail "the installed program does not run"
[ "$(readlink "$root/etc/alternatives/editor")" = /usr/bin/kavrin ] ||
  fail "editor alternative not registered"
sed -n '/^\/usr\/bin\/kavrin$/{n;p}' "$root/var/lib/dpkg/alternatives/editor" | grep -qx 20 ||
  fail "editor alternative priority is not 20"

# shellcheck disable=SC2086
dpkg $as -r kavrin >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg -r failed"; }
left=$(find "$root" -path "$root/var" -prune -o \( -type f -o -type l \) -print)
[ -z "$left" ] || fail "files left after dpkg -r: $left"
[ ! -e "$root/var/lib/dpkg/alternatives/editor" ] || fail "editor alternative left after dpkg -r"
echo "package installed and removed cleanly"
