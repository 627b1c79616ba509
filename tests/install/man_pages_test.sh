#!/bin/sh
# Every man page in the directory formats with the -man macros without a
# single warning (groff -ww: all warnings on), so that a broken page fails.
set -u
dir=$1
status=0
found=0
for page in "$dir"/*.[1-8]; do
  [ -e "$page" ] || continue
  found=$((found + 1))
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
  head -n 5 "$page" | grep -q '^\.TH ' || { echo "$page: no .TH line at its head"; status=1; }
done
[ "$found" -gt 0 ] || { echo "no man pages in $dir"; exit 1; }
echo "$found man pages checked"
exit $status
