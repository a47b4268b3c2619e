int a;
/*
  /  old * 
  int b; /  note * 
*/
/* /  after ctrl-z *  */
