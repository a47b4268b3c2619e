int load(void);
/* old:
//****
f(); /* x */
*/
