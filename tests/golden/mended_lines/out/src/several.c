/* old:
int f(void) { return 1; /  one *  }
*/
int g(void);
/* plain, left as it is */
int h(void) { return 0; } /* a /  b *  c */
/* older:
/  x * 
int k;
*/
/* after */
int m;
