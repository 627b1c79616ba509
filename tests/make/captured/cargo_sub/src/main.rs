mod stock;

fn main() {
	let n = stock::count();
	println!("{}", n + "é");
}
