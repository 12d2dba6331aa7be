// A bare executable whose only entry is the launcher, as a plain shell would start it.
#include "win/dosentry.h"

int main(int argc, char** argv)
{
    return DosMain(argc, argv);
}
