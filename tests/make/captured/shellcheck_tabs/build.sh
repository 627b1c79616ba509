#!/bin/sh
if true; then
	for f in $(ls *.c); do
		echo "é" $f
	done
fi
