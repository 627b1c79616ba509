import os


def f(x):
    if x:
    	return x+1
    s = "été"; t=1
    return s


def g(y):
	z=y
	return z
