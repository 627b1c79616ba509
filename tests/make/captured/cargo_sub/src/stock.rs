pub fn count() -> u32 {
	let s = "été"; let unused = 3;
	7
}
