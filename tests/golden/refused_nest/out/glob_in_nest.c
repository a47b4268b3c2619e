int load(void);
/* disabled for now:
load_all("conf.d/*.conf");
*/
int x; /* a /* b */ */
