int a; /* see /* below */
int b;
