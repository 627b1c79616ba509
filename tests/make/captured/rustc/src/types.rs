fn f() {
    let a = 1;
    let x: u8 = "no";
}
