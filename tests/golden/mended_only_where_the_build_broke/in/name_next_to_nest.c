/* old: /* x */ */
void f(char */*buf*/, int n);
