#include <stdio.h>

/* Old version, kept for reference:
int add(int a, int b)
{
    /* no overflow check */
    return a + b;   /* fast */
}
*/

int add(int a, int b)
{
    return a + b;
}

int main(void)
{
    printf("%d\n", add(2, 3));  /* prints 5 */
    return 0;
}
