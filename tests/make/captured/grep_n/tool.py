import os
def f( x ):
    return x+1
print(undefined_name)
