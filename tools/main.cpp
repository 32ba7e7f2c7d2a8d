// corviel-host: the reference host program for the MatrixOperator module.
#include <csignal>
#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
    // Under a file-size limit a write past it then fails with EFBIG, which the save reports
    // and cleans up after, instead of the signal killing the program with a temporary file
    // left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    return tool::RunHost(argc, argv, std::cout, std::cerr);
}
