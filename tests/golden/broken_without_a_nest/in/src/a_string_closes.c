/*
puts("*/");
/* a note */
*/
