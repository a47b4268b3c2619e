/* Don't /* x */ it's */
int y;
