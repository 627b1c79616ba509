/* The colon and digit in the file name must not be taken for a line number. */
int main(void)
{
	return "é" + x;
}
