int plain; /* fine */
