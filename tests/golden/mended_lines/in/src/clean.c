int c; /* clean */
