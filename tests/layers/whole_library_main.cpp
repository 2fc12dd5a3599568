// Nothing to run: the program exists to be linked with a whole library and have its imports
// read.
int main()
{
    return 0;
}
