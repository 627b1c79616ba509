let unused = 1;
function f() {}
var yy = undefinedThing
