def ratio(a, b):
    total = a
    return total / b
