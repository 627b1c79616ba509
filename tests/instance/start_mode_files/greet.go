package main

import (
	"fmt"
	"os"
)

func main() {
	if len(os.Args) < 2 {
		fmt.Fprintln(os.Stderr, "usage: greet NAME")
		os.Exit(2)
	}
	for _, name := range os.Args[1:] {
		fmt.Printf("hello, %s\n", name)
	}
}
