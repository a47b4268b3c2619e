int a;
/* disabled:
/* inner */
int b;
/* */