/* The blank in the file name must survive parsing; the landing is y, byte 22. */
int f(void) { return y; }
