/* see /* below */
int a;
#define END */
