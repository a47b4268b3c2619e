/* a /* b */ */
int x; // note \ 
int y;
