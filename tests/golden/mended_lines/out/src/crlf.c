int a;
/* old:
int f(void) { return 1; /  one *  }
*/

int b; /* x /  y *  z */
