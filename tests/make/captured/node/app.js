"use strict";
function f(o) {
	const s = "été"; return o.name.length;
}
console.log(f({}));
