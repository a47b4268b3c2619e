int a;

// f("/*");
int b; /* x /* y */ */
