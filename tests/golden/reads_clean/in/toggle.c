// Calls old(), since both toggle lines are line comments that enclose nothing.
int main(void)
{
//*
    old(); /* keep */
//*/
    return 0;
}
