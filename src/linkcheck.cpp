// The link checks' program (src/CMakeLists.txt): it does nothing; linking it
// with all of one layer's objects is the check.
int main()
{
    return 0;
}
