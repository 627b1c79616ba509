function g() {
	let x = "é" + ;
}
