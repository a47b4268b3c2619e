/* see /* below */
int keep;
/*
// end */
/* note */
*/
