package main

import (
	"fmt"
	"os"
)

func main() {
	var s = "été"; x := 1
	fmt.Println(s)
}
