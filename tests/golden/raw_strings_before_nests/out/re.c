const char* re = R"(say "/*" here)";
/* old:
int f(void) { return 1; /  one *  }
*/
