/* old:
int f(void) { return 1; /  one *  }
*/
