import helper


def main():
    return helper.ratio(3, 0)


main()
