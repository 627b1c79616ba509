program hello;
var
  s: string;
begin
	wrte(s);
  writeln('été', t);
end.
