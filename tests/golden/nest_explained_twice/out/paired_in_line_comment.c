/*
int a; /  old * 
// f(); /  no longer needed * 
*/
int y;
