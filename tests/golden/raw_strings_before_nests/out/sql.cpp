const char* sql = R"x(
  SELECT * /* all */ FROM t -- "quoted"
)x";
/* old:
int g(void) { return 2; /  two *  }
*/
