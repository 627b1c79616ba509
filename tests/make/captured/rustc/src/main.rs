fn main() {
    let a = 0;
    let x = y + 1;
}
