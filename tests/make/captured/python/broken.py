def f(x):
    s = "été"
    if x
        return s
