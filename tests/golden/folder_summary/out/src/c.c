int a; /* clean */
