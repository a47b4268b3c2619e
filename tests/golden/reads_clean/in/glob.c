/* The slash-star inside the glob string is literal text and opens no comment. */
int load(void);
void load_all(const char *glob);
int load(void) { load_all("conf.d/*.conf"); /* every file */ return 0; }
