"""Counts the words of the files named."""
import sys


def count(path):
    with open(path, encoding="utf-8") as f:
        return sum(len(line.split()) for line in f)


def main():
    total = 0
    for path in sys.argv[1:]:
        n = count(path)
        print(f"{n:8} {path}")
        total += n
    print(f"{total:8} total")


if __name__ == "__main__":
    main()
