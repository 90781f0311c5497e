// The entry of every test executable: runs the suite named by the first argument (see
// support/Suites.h).
#include "support/Suites.h"

int main(int argc, char** argv)
{
    return testsupport::correSuiteNomeada(argc, argv);
}
