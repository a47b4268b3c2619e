#if 0
*/
#endif
int a;
