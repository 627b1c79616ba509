%token NUM
%%
exp: NUM
   | exp '+' exp
   ;
term: NUM { $$ = $1 }
	| term '*' NUM { $$ = $1 * $ }
   ;
