//****
//  x
//****
int a; /* a /* b */ c */
int b;
/* d:
/* e */
int e;
*/
