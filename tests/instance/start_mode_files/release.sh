#!/bin/sh
# Makes a release tarball of the tree at its latest tag.
set -eu

die() {
  echo "release: $*" >&2
  exit 1
}

version=$(git describe --tags) || die "no tag"
name="greet-$version"
git archive --prefix="$name/" -o "$name.tar.gz" HEAD
echo "$name.tar.gz"
