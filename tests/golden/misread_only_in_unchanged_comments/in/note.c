int f(void); // f(); /* note */
const char *s = "/*-x-*/";
/* old:
int g(void) { return f(); /* call */ }
*/
