fn g() {
    let unused = 1;
}
