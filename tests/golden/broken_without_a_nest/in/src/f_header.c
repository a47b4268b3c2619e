/*
 * The star-slash sits inside a header name, so it closes no comment.
 */
#include <*/x.h>
int a;
