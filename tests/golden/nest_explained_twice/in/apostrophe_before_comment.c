/* disabled
/* note */
don't */ /* x
int working = 1;
// */
int after;
