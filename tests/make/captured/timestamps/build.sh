#!/bin/sh
echo "$(date -u +%H:%M:%S) compiling tick.c"
gcc -c tick.c 2>&1 | while IFS= read -r l; do echo "$(date -u +%Y-%m-%dT%H:%M:%SZ) $l"; done
date -u +%Y-%m-%dT%H:%M:%SZ
echo "[$(date -u +%H:%M:%S)] done: 1 error"
