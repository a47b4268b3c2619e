p = "conf.d/*.conf";
/* a /  b *  c */
