/* see /* below */
int a = 2, b = a *// note
3;
