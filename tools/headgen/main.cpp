/*
 * Passes the command line and standard streams to RunHeadgen unchanged.
 */
#include "HeadGenerator.h"

#include <iostream>

int main(int argc, char** argv)
{
    return RunHeadgen(argc, argv, std::cout, std::cerr);
}
