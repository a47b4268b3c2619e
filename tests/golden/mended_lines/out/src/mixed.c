int a;
/* a/  b * 
*/

int b; /* c /  d *  */