const char *s = "•\"; int n = 1; /* •\ /* ƒ\ */ */
