public class Hello {
	public static void main(String[] args) {
		String s = "été"; int n = count;
		System.out.println(s)
	}
}
