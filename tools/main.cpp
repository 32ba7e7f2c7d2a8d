// corviel-host: the reference host program for the MatrixOperator module.
#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
    return tool::RunHost(argc, argv, std::cout, std::cerr);
}
