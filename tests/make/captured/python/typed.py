def f(x: int) -> str:
    s = "été"; return x


y: int = f(2)
