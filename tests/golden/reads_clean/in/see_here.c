/* see /* here */
char *e = "*/";
